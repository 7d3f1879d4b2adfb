#pragma once
// The field camera: pitch, distance, modes and the points it tracks.

#include <array>
#include <cstddef>
#include <cstdint>

namespace OV::Game {

struct FieldCamera {
    int32_t pitch;
    int32_t distance;
    int32_t mode;
    int32_t rotationStep;
    int32_t zoomMode;
    int32_t zoomVelocity;
    int32_t trackingSpeed;
    std::array<int32_t, 3> lookAt;
    std::array<int32_t, 3> viewAngles;
};

// Layout checks: sizes and offsets are part of the record's contract.
static_assert(sizeof(FieldCamera) == 52);

}  // namespace OV::Game
