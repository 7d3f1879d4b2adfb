#pragma once
// The main executable's frame wait: the vertical-blank wait, then the per-frame
// disc-load service and the play-time clock.

#include "game/base/InGameState.h"

#include <cstdint>

namespace OV::Game {

// WaitVBlank(n), then the file-load slots' service and the play time advanced by
// the vertical blanks of one game frame; the clock stops at 100 hours.
int32_t WaitFrame(int32_t n);

void ResetFrameWaitState();

}  // namespace OV::Game
