#pragma once
// Fixed-step accumulator: real time in, whole steps of 1001/60000 s out.

#include <cstdint>

namespace OV::Core {

// One vertical blank of the console: 1001/60000 s.
inline constexpr double kFrameStepSeconds = 1001.0 / 60000.0;
inline constexpr uint32_t kMaxStepsPerPass = 4;

struct FramePacer {
    uint64_t totalSteps = 0;
    double accumulated = 0.0;

    // Adds the elapsed time and takes up to maxSteps whole steps; a backlog left
    // after maxSteps is dropped rather than run later.
    uint32_t Advance(double elapsedSeconds, uint32_t maxSteps);
};

}  // namespace OV::Core
