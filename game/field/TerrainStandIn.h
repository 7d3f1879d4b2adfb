#pragma once
// Stand-in for the room terrain and environment until they land: a flat floor at
// height 0 and a room cache that keeps nothing of a released actor.

#include <cstdint>

namespace OV::Game {

struct TerrainStandIn {
    int32_t supportHeight = 0;
    int32_t detachedActors = 0;
};
extern TerrainStandIn g_TerrainStandIn;

// The height an actor standing at (x, z) rests on.
int32_t GetSupportHeight(int32_t x, int32_t z);
// Keeps an actor's state in the room cache before its slot is released.
void DetachActorFromAiGroups(int32_t slot, int32_t value);

void ResetTerrainStandInState();

}  // namespace OV::Game
