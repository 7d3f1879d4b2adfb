#pragma once
// Stand-in for the limb trail effect until it lands: trails are counted, none drawn.

#include <cstdint>

namespace OV::Game {

struct LimbTrailStandIn {
    int32_t spawned = 0, stops = 0;
};
extern LimbTrailStandIn g_LimbTrailStandIn;

void SpawnLimbTrail(int32_t anchor, int32_t limb, int32_t colour, int32_t width);
void StopLimbTrails();

void ResetLimbTrailStandInState();

}  // namespace OV::Game
