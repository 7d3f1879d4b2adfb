/*
 * Tallies calls in one shared record, with a counter for each routine.
 */
#include "game/field/PlayerMotionsStandIn.h"

namespace OV::Game {

PlayerMotionsStandIn g_PlayerMotionsStandIn{};

void QueueWeaponCategoryMotions(int32_t category) {
    g_PlayerMotionsStandIn.queuedCategory = category;
    ++g_PlayerMotionsStandIn.categoryQueues;
}
void ResetPlayerStance() { ++g_PlayerMotionsStandIn.stanceResets; }
void FreePlayerMotionBuffers() { ++g_PlayerMotionsStandIn.bufferFrees; }
void ReloadPlayerMotions(int32_t) { ++g_PlayerMotionsStandIn.reloads; }
void ResetPlayerMotionState() { ++g_PlayerMotionsStandIn.stateResets; }

// Assigning {} restores the default member values, so queuedCategory goes back to -1 rather than
// 0.
void ResetPlayerMotionsStandInState() { g_PlayerMotionsStandIn = {}; }

}  // namespace OV::Game
