#pragma once
// The in-game modes: one handler per frame chosen by g_InGameMode, the phases of the
// action mode, and the steps of the modes free movement starts (examining, doors,
// containers and switches, tile events, the attack and the stance toggle).

#include "game/base/InGameState.h"

#include <cstdint>

namespace OV::Game {

extern int32_t g_MenuOpenPending;
// Set only in the frame in which free movement starts the player's attack.
extern int32_t g_ActionBegun;

// Runs the handler of the current mode (none in mode 0).
void RunInGameModeHandler();
// The combat phase of the current sub-mode of the action mode.
void RunActionPhase();

void BeginStanceToggle();
void EndStanceToggle();
void EnterDoorMode();
void LeaveDoorMode();
// The container mode's step 2: the lock's message, or the container's menu.
void OpenContainerContents();

void ResetInGameModesState();

}  // namespace OV::Game
