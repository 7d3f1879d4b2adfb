#include "core/host/FramePacer.h"

namespace OV::Core {

uint32_t FramePacer::Advance(double elapsedSeconds, uint32_t maxSteps) {
    accumulated += elapsedSeconds;
    uint32_t steps = 0;
    // Subtracted step by step, never divided, so rounding is the same on every run.
    while (accumulated >= kFrameStepSeconds && steps < maxSteps) {
        accumulated -= kFrameStepSeconds;
        ++steps;
    }
    if (steps == maxSteps && accumulated >= kFrameStepSeconds) accumulated = 0.0;
    totalSteps += steps;
    return steps;
}

}  // namespace OV::Core
