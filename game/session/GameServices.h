#pragma once
// The game's side of the seam with the host: the interface through which the host
// reaches the game, with every entry filled, and the game-wide test reset.

#include "core/host/GameInterface.h"

namespace OV::Game {

// The disc's catalogue name.
inline constexpr const char* kDiscName = "SLUS-07713";

// Connects the game core (disc reads wait through the game's frame wait) and
// returns the game's interface.
Core::GameInterface InstallGameCore();

// The boot subsystem's records, stand-ins and session flow back to their start-up state.
void ResetBootState();
// Every game subsystem back to its start-up state (test fixtures).
void ResetAllGameState();

}  // namespace OV::Game
