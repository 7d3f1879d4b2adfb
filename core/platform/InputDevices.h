#pragma once
// The keyboard and SDL game controllers as the host's input sees them: the
// keyboard state and one controller's buttons and axes in console-pad form, its
// rumble, and the hot-plug events. A test puts its own functions in their place.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

union SDL_Event;

namespace OV::Core {

using GamepadHandle = void*;

struct GamepadReading {
    uint32_t buttons = 0;  // console mask
    std::array<uint8_t, 4> analog{128, 128, 128, 128};  // left X, left Y, right X, right Y
};

struct InputDevices {
    std::function<uint32_t()> keyboardButtons;
    // Opens the controller at a device index; null on failure.
    std::function<GamepadHandle(int32_t deviceIndex)> openGamepad;
    std::function<void(GamepadHandle)> closeGamepad;
    std::function<int32_t(GamepadHandle)> instanceId;
    std::function<std::string(GamepadHandle)> name;
    std::function<GamepadReading(GamepadHandle)> read;
    // Both motors for a duration (0 ms: off); false on failure.
    std::function<bool(GamepadHandle, uint16_t low, uint16_t high, uint32_t milliseconds)> rumble;
    std::function<std::string()> lastError;
    std::function<uint64_t()> ticksMs;
    // A warning through the platform's own log.
    std::function<void(const std::string&)> platformWarning;
};

// The keyboard and controllers through SDL.
InputDevices SdlInputDevices();

struct GamepadEvent {
    enum class Kind { None, Added, Removed } kind = Kind::None;
    int32_t which = 0;  // device index when added, instance id when removed
};

GamepadEvent ClassifyGamepadEvent(const SDL_Event& event);

// The analog byte of an axis value: (value >> 8) + 128.
uint8_t AnalogByteFromAxis(int16_t value);

}  // namespace OV::Core
