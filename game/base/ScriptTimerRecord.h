#pragma once
// The script timer: a countdown or stopwatch that event scripts start, pause and
// reset. A save carries the 8-byte block whole (its "scene_timer" object).

#include <cstddef>
#include <cstdint>

namespace OV::Game {

struct ScriptTimer {
    uint8_t mode;         // 0 off, 1 count up, any other value count down
    uint8_t pausedMode;   // the mode a pause saved
    uint16_t resetScope;  // the script's value: which room or zone change resets the timer
    int8_t frames;
    int8_t seconds;
    int8_t minutes;
    int8_t hours;
};
static_assert(sizeof(ScriptTimer) == 8 && offsetof(ScriptTimer, resetScope) == 2 &&
              offsetof(ScriptTimer, frames) == 4 && offsetof(ScriptTimer, hours) == 7);

extern ScriptTimer g_ScriptTimer;

}  // namespace OV::Game
