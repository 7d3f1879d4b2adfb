/*
 * Only counts secondary-effect launches and returns the running count, 1 for the first after a
 * reset.
 */
#include "game/effects/EffectsStandIn.h"

namespace OV::Game {

EffectsStandIn g_EffectsStandIn;

int32_t SpawnSecondaryEffect(int32_t, uint32_t, uint32_t) { return ++g_EffectsStandIn.secondaryEffects; }

void ResetEffectsStandInState() { g_EffectsStandIn = EffectsStandIn{}; }

}  // namespace OV::Game
