/*
 * Keeps one owner number per VRAM slot, 0 meaning free, and lends out runs within slots 25..31.
 * Both calls check the whole run before writing, so a refused call changes nothing.
 */
#include "game/field/ModelTexturesStandIn.h"

#include <array>

namespace OV::Game {

namespace {
std::array<int32_t, 32> g_VramSlotOwnersStandIn{};
}

int32_t ReserveVramSlots(int32_t first, int32_t count, int32_t owner) {
    // An accepted first is at least 25, so a returned 0 can only mean refusal.
    if (first < 25 || count < 0 || first + count > 32) return 0;
    for (int32_t i = first; i < first + count; ++i)
        if (g_VramSlotOwnersStandIn[i] != 0) return 0;
    for (int32_t i = first; i < first + count; ++i) g_VramSlotOwnersStandIn[i] = owner;
    return first;
}

int32_t ReleaseVramSlots(int32_t first, int32_t count, int32_t owner) {
    if (first < 25 || count < 0 || first + count > 32) return 0;
    for (int32_t i = first; i < first + count; ++i)
        if (g_VramSlotOwnersStandIn[i] != owner) return 0;
    for (int32_t i = first; i < first + count; ++i) g_VramSlotOwnersStandIn[i] = 0;
    return 1;
}

void ResetModelTexturesStandInState() { g_VramSlotOwnersStandIn = {}; }

}  // namespace OV::Game
