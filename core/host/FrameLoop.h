#pragma once
// The main thread's loop: events, real time turned into fixed steps, and per tick
// the input sample and one run of the game fiber; the display image of a pass's last
// tick (and of every captured tick) is composed, and once per pass the last image
// (or black) is presented. Everything the game sees
// depends only on the tick number and each tick's input.

#include "core/host/FramePacer.h"
#include "core/host/GameHost.h"
#include "core/host/HostInput.h"
#include "core/host/HostServices.h"
#include "core/host/RunSettings.h"

#include <cstdint>

namespace OV::Core {

struct HangWatchdog;

inline constexpr float kDisplayAspect = 4.0f / 3.0f;

struct FrameLoopState {
    FramePacer pacer;
    HostImage image;
    bool presented = false;
    uint64_t passes = 0;
    // The run's gameplay trace (the game's), or null: with one, every tick's
    // observation is recorded after the tick.
    void* gameplayTrace = nullptr;
};

// The OR of the buttons of every press held at the tick (each is held for its
// tick and the two after it).
uint32_t ScriptedMaskAt(const std::vector<ScriptedPress>& presses, uint64_t tick);

// Runs until a quit request, a window close request or the tick limit.
void RunFrameLoop(const RunSettings& settings, GameHost& host, HostInput& input, HangWatchdog* watchdog,
                  const HostServices& services, FrameLoopState& state);

}  // namespace OV::Core
