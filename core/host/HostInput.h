#pragma once
// The PC's keyboard and one game controller turned into one console pad sample per
// tick, with the scripted presses, presses and releases, auto-repeat, and the
// controller's rumble driven by the vibration bytes of pad port 0.

#include "core/host/HostPadState.h"
#include "core/platform/InputDevices.h"

#include <array>
#include <cstdint>
#include <string>

union SDL_Event;

namespace OV::Core {

inline constexpr uint32_t kRumbleRefreshMs = 100;
inline constexpr uint32_t kRumbleDurationMs = 250;

struct HostInput {
    InputDevices devices;
    GamepadHandle gamepad = nullptr;
    HostPadState state;
    std::array<uint32_t, 32> holdCounters{};
    uint32_t scriptedMask = 0;
    bool useKeyboardAndGamepad = true;
    // Rumble: the strengths last sent, the time of the last attempt, a failure.
    uint16_t rumbleLow = 0;
    uint16_t rumbleHigh = 0;
    uint64_t rumbleAttemptMs = 0;
    bool rumbleFailed = false;
};

// No controller yet, sticks centred.
void PrepareHostInput(HostInput& input, InputDevices devices, bool useKeyboardAndGamepad);

HostPadState SamplePad(HostInput& input, uint32_t step);
void HandleGamepadEvent(HostInput& input, const GamepadEvent& event);
void HandleGamepadEvent(HostInput& input, const SDL_Event& event);
void UpdateGamepadRumble(HostInput& input);
void CloseGamepads(HostInput& input);
std::string GamepadName(const HostInput& input);

}  // namespace OV::Core
