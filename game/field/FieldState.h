#pragma once
// The field subsystem's test reset.

namespace OV::Game {

// File-load slots, disc requests, the game heap, the field-frame mark, the
// disc-read seams, random numbers, map progress and the in-game frame (view
// context, transitions, modes, loop) back to their start-up state.
void ResetFieldState();

}  // namespace OV::Game
