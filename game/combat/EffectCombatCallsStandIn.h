#pragma once
// Stand-in for the combat-flow call an effect timeline makes at the hit frame until
// it lands: the chain window is counted and not opened.

#include <cstdint>

namespace OV::Game {

struct EffectCombatCallsStandIn {
    int32_t chainWindows = 0;
    int32_t lastSlot = -1;
};
extern EffectCombatCallsStandIn g_EffectCombatCallsStandIn;

void OpenChainWindowOnHit(int32_t slot);

void ResetEffectCombatCallsStandInState();

}  // namespace OV::Game
