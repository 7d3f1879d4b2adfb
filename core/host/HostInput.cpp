#include "core/host/HostInput.h"

#include "core/Log.h"
#include "core/host/PadButtons.h"
#include "core/console/PadPorts.h"

namespace OV::Core {
namespace {

void ClearRumbleState(HostInput& input) {
    input.rumbleLow = input.rumbleHigh = 0;
    input.rumbleAttemptMs = 0;
    input.rumbleFailed = false;
}

// Stops a running rumble and closes the controller.
void ReleaseGamepad(HostInput& input) {
    if (input.rumbleLow != 0 || input.rumbleHigh != 0) {
        if (!input.devices.rumble(input.gamepad, 0, 0, 0))
            input.devices.platformWarning("stopping gamepad rumble: " + input.devices.lastError());
    }
    input.devices.closeGamepad(input.gamepad);
    input.gamepad = nullptr;
    ClearRumbleState(input);
}

}  // namespace

void PrepareHostInput(HostInput& input, InputDevices devices, bool useKeyboardAndGamepad) {
    input = HostInput{};
    input.devices = std::move(devices);
    input.useKeyboardAndGamepad = useKeyboardAndGamepad;
    if (!useKeyboardAndGamepad) LogFormatPlain(LogLevel::Info, "input", "--scripted: keyboard and gamepad ignored");
}

HostPadState SamplePad(HostInput& input, uint32_t step) {
    UpdateGamepadRumble(input);
    const uint32_t previous = input.state.buttons;
    HostPadState pad;
    if (input.useKeyboardAndGamepad) {
        if (input.gamepad != nullptr) {
            const GamepadReading reading = input.devices.read(input.gamepad);
            pad.buttons = reading.buttons;
            pad.analog = reading.analog;
        }
        pad.buttons |= input.devices.keyboardButtons();
        pad.analogConnected = input.gamepad != nullptr;
    }
    pad.buttons |= input.scriptedMask;
    if (pad.analogConnected) {
        if (pad.analog[0] < 16) pad.buttons |= PadButton::Left;
        if (pad.analog[0] > 240) pad.buttons |= PadButton::Right;
        if (pad.analog[1] < 16) pad.buttons |= PadButton::Up;
        if (pad.analog[1] > 240) pad.buttons |= PadButton::Down;
    }
    pad.pressed = pad.buttons & ~previous;
    pad.released = previous & ~pad.buttons;
    pad.repeated = pad.pressed;
    for (uint32_t bit = 0; bit < 32; ++bit) {
        uint32_t& counter = input.holdCounters[bit];
        if ((pad.buttons >> bit & 1) == 0) {
            counter = 0;
            continue;
        }
        counter += step;
        if (counter >= 20 && counter % 4 == 0) pad.repeated |= 1u << bit;
    }
    input.state = pad;
    return pad;
}

void HandleGamepadEvent(HostInput& input, const GamepadEvent& event) {
    if (event.kind == GamepadEvent::Kind::Added && input.gamepad == nullptr) {
        input.gamepad = input.devices.openGamepad(event.which);
        if (input.gamepad != nullptr) LogFormat(LogLevel::Info, "input", "gamepad connected: {}", GamepadName(input));
    } else if (event.kind == GamepadEvent::Kind::Removed && input.gamepad != nullptr &&
               input.devices.instanceId(input.gamepad) == event.which) {
        LogFormat(LogLevel::Info, "input", "gamepad disconnected: {}", GamepadName(input));
        ReleaseGamepad(input);
    }
}

void HandleGamepadEvent(HostInput& input, const SDL_Event& event) {
    const GamepadEvent gamepadEvent = ClassifyGamepadEvent(event);
    if (gamepadEvent.kind != GamepadEvent::Kind::None) HandleGamepadEvent(input, gamepadEvent);
}

void UpdateGamepadRumble(HostInput& input) {
    if (input.gamepad == nullptr) return;
    uint16_t low = 0, high = 0;
    if (input.useKeyboardAndGamepad) {
        const uint32_t strengths = GetPadRumble(0);
        low = static_cast<uint16_t>(strengths);
        high = static_cast<uint16_t>(strengths >> 16);
    }
    const uint64_t now = input.devices.ticksMs();
    const bool zero = low == 0 && high == 0;
    const bool recent = now - input.rumbleAttemptMs < kRumbleRefreshMs;
    const bool unchanged = low == input.rumbleLow && high == input.rumbleHigh;
    if (unchanged && (zero || recent)) return;
    if (input.rumbleFailed && recent) return;

    input.rumbleAttemptMs = now;
    if (input.devices.rumble(input.gamepad, low, high, zero ? 0 : kRumbleDurationMs)) {
        input.rumbleLow = low;
        input.rumbleHigh = high;
        input.rumbleFailed = false;
        return;
    }
    if (!input.rumbleFailed)
        LogFormat(LogLevel::Warn, "input", "gamepad rumble on {}: {}", GamepadName(input), input.devices.lastError());
    input.rumbleFailed = true;
}

void CloseGamepads(HostInput& input) {
    if (input.gamepad != nullptr) ReleaseGamepad(input);
    ClearRumbleState(input);
}

std::string GamepadName(const HostInput& input) {
    return input.gamepad != nullptr ? input.devices.name(input.gamepad) : std::string("none");
}

}  // namespace OV::Core
