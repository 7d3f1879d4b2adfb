#pragma once

namespace OV::Game {

// Every record of the effect runtime back to its start, with the stand-ins it keeps
// for its neighbours; nothing is freed (the game heap is reset on its own).
void ResetEffectsState();

}  // namespace OV::Game
