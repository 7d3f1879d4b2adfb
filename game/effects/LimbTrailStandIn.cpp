/*
 * Counts spawn and stop calls in one shared struct, which the reset function sets back to zero.
 */
#include "game/effects/LimbTrailStandIn.h"

namespace OV::Game {

LimbTrailStandIn g_LimbTrailStandIn;

void SpawnLimbTrail(int32_t, int32_t, int32_t, int32_t) { ++g_LimbTrailStandIn.spawned; }
void StopLimbTrails() { ++g_LimbTrailStandIn.stops; }

void ResetLimbTrailStandInState() { g_LimbTrailStandIn = LimbTrailStandIn{}; }

}  // namespace OV::Game
