#pragma once
// Stand-in for the player's motion routines that an equipment change needs until the
// actor code that owns them lands: each records its call and changes nothing else.

#include <cstdint>

namespace OV::Game {

struct PlayerMotionsStandIn {
    int32_t queuedCategory = -1;  // the last QueueWeaponCategoryMotions
    int32_t categoryQueues = 0, stanceResets = 0, bufferFrees = 0, reloads = 0, stateResets = 0;
};
extern PlayerMotionsStandIn g_PlayerMotionsStandIn;

void QueueWeaponCategoryMotions(int32_t category);
void ResetPlayerStance();
void FreePlayerMotionBuffers();
void ReloadPlayerMotions(int32_t actor);
void ResetPlayerMotionState();

void ResetPlayerMotionsStandInState();

}  // namespace OV::Game
