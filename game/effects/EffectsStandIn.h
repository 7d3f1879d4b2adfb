#pragma once
// Stand-in for what the effect side does not build yet: combat's secondary-effect
// launch by kind, flags and target.

#include <cstdint>

namespace OV::Game {

struct EffectsStandIn {
    int32_t secondaryEffects = 0;
};
extern EffectsStandIn g_EffectsStandIn;

int32_t SpawnSecondaryEffect(int32_t kind, uint32_t flags, uint32_t target);

void ResetEffectsStandInState();

}  // namespace OV::Game
