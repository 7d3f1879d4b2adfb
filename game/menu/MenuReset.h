#pragma once
// The menu subsystem's test reset: every menu record back to its start-up state.

namespace OV::Game {

void ResetMenuState();

}  // namespace OV::Game
