#pragma once
// The main executable's frame wait: the vertical-blank wait, then the per-frame
// disc-load service and the play-time clock.

#include <cstdint>

namespace OV::Game {

struct PlayTimeClock {
    uint8_t frames = 0, seconds = 0, minutes = 0, hours = 0;
};

extern PlayTimeClock g_PlayTime;

// WaitVBlank(n), then the file-load slots' service and the play time advanced by
// the vertical blanks of one game frame; the clock stops at 100 hours.
int32_t WaitFrame(int32_t n);

void ResetFrameWaitState();

}  // namespace OV::Game
