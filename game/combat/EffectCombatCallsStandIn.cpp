/*
 * Records calls in one shared global: the count grows and the last slot is overwritten until the
 * reset restores 0 and -1.
 */
#include "game/combat/EffectCombatCallsStandIn.h"

namespace OV::Game {

EffectCombatCallsStandIn g_EffectCombatCallsStandIn;

void OpenChainWindowOnHit(int32_t slot) {
    ++g_EffectCombatCallsStandIn.chainWindows;
    g_EffectCombatCallsStandIn.lastSlot = slot;
}

void ResetEffectCombatCallsStandInState() { g_EffectCombatCallsStandIn = EffectCombatCallsStandIn{}; }

}  // namespace OV::Game
