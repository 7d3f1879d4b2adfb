/*
 * Satisfies the screen-effect calls with one record that counts updates and holds the token,
 * without drawing or reporting errors.
 */
#include "game/effects/ScreenEffectStandIn.h"

namespace OV::Game {

ScreenEffectStandIn g_ScreenEffectStandIn;

void UpdateScreenEffect() { ++g_ScreenEffectStandIn.updates; }

int32_t ClaimScreenEffectOwner(int32_t id) {
    // A repeated claim by the current holder fails too.
    if (g_ScreenEffectStandIn.owner != 0) return 0;
    g_ScreenEffectStandIn.owner = static_cast<uint8_t>(id);
    return 1;
}

int32_t ReleaseScreenEffectOwner(int32_t id) {
    if (g_ScreenEffectStandIn.owner != id) return 0;
    g_ScreenEffectStandIn.owner = 0;
    return 1;
}

void ResetScreenEffectStandInState() { g_ScreenEffectStandIn = ScreenEffectStandIn{}; }

}  // namespace OV::Game
