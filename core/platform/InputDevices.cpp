#include "core/platform/InputDevices.h"

#include "core/host/PadButtons.h"

#include <SDL.h>

#include <utility>

namespace OV::Core {
namespace {

constexpr std::pair<SDL_Scancode, uint32_t> kKeys[] = {
    {SDL_SCANCODE_UP, PadButton::Up},         {SDL_SCANCODE_DOWN, PadButton::Down},
    {SDL_SCANCODE_LEFT, PadButton::Left},     {SDL_SCANCODE_RIGHT, PadButton::Right},
    {SDL_SCANCODE_X, PadButton::Cross},       {SDL_SCANCODE_C, PadButton::Circle},
    {SDL_SCANCODE_Z, PadButton::Square},      {SDL_SCANCODE_S, PadButton::Triangle},
    {SDL_SCANCODE_Q, PadButton::L1},          {SDL_SCANCODE_E, PadButton::R1},
    {SDL_SCANCODE_1, PadButton::L2},          {SDL_SCANCODE_3, PadButton::R2},
    {SDL_SCANCODE_RETURN, PadButton::Start},  {SDL_SCANCODE_BACKSPACE, PadButton::Select},
};

constexpr std::pair<SDL_GameControllerButton, uint32_t> kButtons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::Up},       {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::Down},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::Left},   {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::Right},
    {SDL_CONTROLLER_BUTTON_A, PadButton::Cross},          {SDL_CONTROLLER_BUTTON_B, PadButton::Circle},
    {SDL_CONTROLLER_BUTTON_X, PadButton::Square},         {SDL_CONTROLLER_BUTTON_Y, PadButton::Triangle},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadButton::L1},  {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadButton::R1},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, PadButton::L3},     {SDL_CONTROLLER_BUTTON_RIGHTSTICK, PadButton::R3},
    {SDL_CONTROLLER_BUTTON_START, PadButton::Start},      {SDL_CONTROLLER_BUTTON_BACK, PadButton::Select},
};

constexpr int16_t kTriggerThreshold = 0x4000;

SDL_GameController* Controller(GamepadHandle handle) { return static_cast<SDL_GameController*>(handle); }

uint32_t KeyboardButtons() {
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    uint32_t mask = 0;
    if (keys == nullptr) return mask;
    for (const auto& [code, bit] : kKeys)
        if (code < count && keys[code] != 0) mask |= bit;
    return mask;
}

GamepadReading ReadController(GamepadHandle handle) {
    SDL_GameController* pad = Controller(handle);
    GamepadReading reading;
    for (const auto& [button, bit] : kButtons)
        if (SDL_GameControllerGetButton(pad, button) != 0) reading.buttons |= bit;
    if (SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > kTriggerThreshold)
        reading.buttons |= PadButton::L2;
    if (SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > kTriggerThreshold)
        reading.buttons |= PadButton::R2;
    constexpr SDL_GameControllerAxis kAxes[] = {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY,
                                                SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY};
    for (size_t i = 0; i < 4; ++i) reading.analog[i] = AnalogByteFromAxis(SDL_GameControllerGetAxis(pad, kAxes[i]));
    return reading;
}

}  // namespace

uint8_t AnalogByteFromAxis(int16_t value) { return static_cast<uint8_t>((value >> 8) + 128); }

InputDevices SdlInputDevices() {
    InputDevices devices;
    devices.keyboardButtons = KeyboardButtons;
    devices.openGamepad = [](int32_t index) -> GamepadHandle { return SDL_GameControllerOpen(index); };
    devices.closeGamepad = [](GamepadHandle handle) { SDL_GameControllerClose(Controller(handle)); };
    devices.instanceId = [](GamepadHandle handle) -> int32_t {
        return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(Controller(handle)));
    };
    devices.name = [](GamepadHandle handle) -> std::string {
        const char* name = SDL_GameControllerName(Controller(handle));
        return name != nullptr ? name : "gamepad";
    };
    devices.read = ReadController;
    devices.rumble = [](GamepadHandle handle, uint16_t low, uint16_t high, uint32_t ms) {
        return SDL_GameControllerRumble(Controller(handle), low, high, ms) == 0;
    };
    devices.lastError = [] { return std::string(SDL_GetError()); };
    devices.ticksMs = [] { return static_cast<uint64_t>(SDL_GetTicks64()); };
    devices.platformWarning = [](const std::string& text) { SDL_LogWarn(SDL_LOG_CATEGORY_INPUT, "%s", text.c_str()); };
    return devices;
}

GamepadEvent ClassifyGamepadEvent(const SDL_Event& event) {
    if (event.type == SDL_CONTROLLERDEVICEADDED) return {GamepadEvent::Kind::Added, event.cdevice.which};
    if (event.type == SDL_CONTROLLERDEVICEREMOVED) return {GamepadEvent::Kind::Removed, event.cdevice.which};
    return {};
}

}  // namespace OV::Core
