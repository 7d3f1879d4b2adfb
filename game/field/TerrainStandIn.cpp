/*
 * Answers support heights from one shared record and counts detach calls in it; resetting restores
 * its defaults.
 */
#include "game/field/TerrainStandIn.h"

namespace OV::Game {

TerrainStandIn g_TerrainStandIn;

int32_t GetSupportHeight(int32_t, int32_t) { return g_TerrainStandIn.supportHeight; }
void DetachActorFromAiGroups(int32_t, int32_t) { ++g_TerrainStandIn.detachedActors; }

void ResetTerrainStandInState() { g_TerrainStandIn = TerrainStandIn{}; }

}  // namespace OV::Game
