#pragma once
// The field subsystem's test reset.

namespace OV::Game {

// File-load slots, disc requests, the game heap, the field-frame mark and the
// disc-read seams back to their start-up state.
void ResetFieldState();

}  // namespace OV::Game
