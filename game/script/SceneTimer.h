#pragma once
// The script timer: a countdown or clock that event scripts start, pause and read.

#include <array>
#include <cstddef>
#include <cstdint>

namespace OV::Game {

struct SceneTimer {
    uint8_t mode;
    uint8_t pausedMode;
    uint16_t resetScope;
    int8_t frames;
    int8_t seconds;
    int8_t minutes;
    int8_t hours;
};

// Layout checks: sizes and offsets are part of the record's contract.
static_assert(sizeof(SceneTimer) == 8);

}  // namespace OV::Game
