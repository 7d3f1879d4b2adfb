/*
 * Keeps the latest arguments of each scene call in g_SceneCallsStandIn, where a later call
 * overwrites them and the reset restores the defaults.
 */
#include "game/field/SceneCallsStandIn.h"

namespace OV::Game {

SceneCallsStandIn g_SceneCallsStandIn;

void SetMapProgressValue(int32_t value, int32_t index) {
    g_SceneCallsStandIn.mapProgress[0] = value;
    g_SceneCallsStandIn.mapProgress[1] = index;
}
void SetModelLoadOption(int32_t option) { g_SceneCallsStandIn.modelLoadOption = option; }
void SetRoomSubdivisionDepth(int32_t depth) { g_SceneCallsStandIn.subdivisionDepth = depth; }
void SetEnvironmentFlag(int32_t flag) { g_SceneCallsStandIn.environmentFlag = flag; }
void SetBackgroundPictureOffset(int32_t x, int32_t y) {
    g_SceneCallsStandIn.backgroundOffset[0] = x;
    g_SceneCallsStandIn.backgroundOffset[1] = y;
}
void SetZoneMusicReload(int32_t reload) { g_SceneCallsStandIn.zoneMusicReload = reload; }

void SetActorDisplayBits(int32_t id, uint32_t bits, bool on) {
    // Ids 0 to 16 fit the 17 words; others are dropped silently.
    if (id < 0 || id > 16) return;
    uint32_t& word = g_SceneCallsStandIn.displayBits[id];
    // From 0x5, bits 0x4 leave 0x5 when on and 0x1 when off.
    word = on ? word | bits : word & ~bits;
}

void ResetSceneCallsStandInState() { g_SceneCallsStandIn = SceneCallsStandIn{}; }

}  // namespace OV::Game
