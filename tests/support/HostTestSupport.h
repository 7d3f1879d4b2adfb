#pragma once
// Shared pieces of the host tests: a log recorder, a scripted clock and event
// pump, fake input devices, a complete game interface around a test entry, and a
// reset of every host global.

#include "core/Log.h"
#include "core/console/ConsoleTiming.h"
#include "core/console/PadPorts.h"
#include "core/host/GameHost.h"
#include "core/host/GameInterface.h"
#include "core/host/HostServices.h"
#include "core/host/Sessions.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace OV::Test {

using LoggedLine = CapturedRecord;

// Records every log record from trace up, on every channel, while it lives.
class LogRecorder : public LogCapture {
public:
    LogRecorder() : LogCapture(Core::LogLevel::Trace, "*") {}

    // The ticks at which the message was logged on the channel.
    std::vector<uint64_t> TicksOf(const std::string& channel, const std::string& message) const {
        std::vector<uint64_t> ticks;
        for (const LoggedLine& line : Lines())
            if (line.channel == channel && line.message == message) ticks.push_back(line.tick);
        return ticks;
    }
    size_t Count(const std::string& channel, const std::string& message) const {
        return TicksOf(channel, message).size();
    }
};

inline void ResetHostGlobals() {
    Core::ResetConsoleTimingState();
    Core::ResetPadPortsState();
    Core::ResetSessionRunnerState();
    Core::ResetGameHostState();
    Core::SetLogTick(0);
}

// A game whose fiber runs entry, whose sessions are the given ones (by default
// sessions that return at once) and whose other entries do nothing.
inline Core::GameInterface TestGame(Core::GameEntry entry, Core::SessionEntry title = nullptr,
                                    Core::SessionEntry battle = nullptr) {
    const Core::SessionEntry returning = [] { return uint32_t{0}; };
    return Core::GameInterface{
        .discName = "TEST-00000",
        .entry = entry,
        .titleSession = title != nullptr ? title : returning,
        .battleSession = battle != nullptr ? battle : returning,
        .initModuleData = [] { return OV::Core::Status{}; },
        .setSaveDirectory = [](const std::filesystem::path&) {},
        .shutdownSaves = [] {},
        .cancelStagedResume = [] {},
        .clearSessionTransitionState = [] {},
        .clearFieldFrameActive = [] {},
        .observeTick = [](void*, uint64_t, const Core::HostPadState&) { return true; },
    };
}

// A clock that moves by a fixed amount at every reading.
struct SteppingClock {
    double now = 0.0;
    double step = 0.0;
    double Read() {
        const double reading = now;
        now += step;
        return reading;
    }
    // The frame loop's idle wait: the clock moves on to the time asked for.
    void SleepUntil(double until) {
        if (until > now) now = until;
    }
};

// Input devices with no keyboard and no controller.
inline Core::InputDevices QuietDevices() {
    Core::InputDevices devices;
    devices.keyboardButtons = [] { return uint32_t{0}; };
    devices.openGamepad = [](int32_t) -> Core::GamepadHandle { return nullptr; };
    devices.closeGamepad = [](Core::GamepadHandle) {};
    devices.instanceId = [](Core::GamepadHandle) { return int32_t{0}; };
    devices.name = [](Core::GamepadHandle) { return std::string("pad"); };
    devices.read = [](Core::GamepadHandle) { return Core::GamepadReading{}; };
    devices.rumble = [](Core::GamepadHandle, uint16_t, uint16_t, uint32_t) { return true; };
    devices.lastError = [] { return std::string("no error"); };
    devices.ticksMs = [] { return uint64_t{0}; };
    devices.platformWarning = [](const std::string&) {};
    return devices;
}

}  // namespace OV::Test
