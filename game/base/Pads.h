#pragma once
// The main executable's pad layer, called by the game each frame: reading both
// ports of the pad library into records and button masks, the stick-to-d-pad
// mapping, the soft-reset combination, and vibration patterns whose levels are
// written into port 0's actuator bytes, from which the host's rumble is taken.

#include "core/console/PadPorts.h"

#include <array>
#include <cstdint>

namespace OV::Game {

// The main executable's 11-byte record of one port.
struct PadRecord {
    uint8_t deviceType = 0;  // 4 digital, 7 analog
    uint8_t vibrationCapable = 0;  // 7 or 0
    uint8_t buttonsLow = 0;
    uint8_t leftX = 0, leftY = 0, rightX = 0, rightY = 0;
    uint8_t capableMark = 0;  // 2 for a vibration-capable pad
    std::array<uint8_t, 2> actuator{};  // small motor (bit 0), large motor 0-255
    uint8_t setupDone = 0;
};

struct VibrationChannel {
    int32_t active = 0;
    int32_t level = 0;  // 8.8
    int32_t step = 0;
    int32_t target = 0;
    int32_t position = 0;
    int32_t counter = 0;
};

struct VibrationSlot {
    uint16_t active = 0;
    uint16_t id = 0;
    const uint8_t* pattern = nullptr;
    VibrationChannel a, b;
};

struct PadGlobals {
    std::array<PadRecord, 2> records{};
    uint32_t raw = 0, held = 0, pressed = 0, released = 0, repeat = 0;
    std::array<uint32_t, 32> holdCounters{};
    // Right X, right Y, left X, left Y.
    std::array<int32_t, 4> sticks{128, 128, 128, 128};
    std::array<VibrationSlot, 2> vibration{};
    uint8_t monoSoundOption = 0;  // the vibration option is the pad library's

    bool softResetEnabled = false;
};

extern PadGlobals g_Pads;

// Records, masks, vibration and the soft-reset handler back to their start-up state.
void ResetPadsState();

// Called by ReadPads on the soft-reset combination (ReturnToTitle, a session request).
using SoftResetHandler = void (*)();
void SetSoftResetHandler(SoftResetHandler handler);

int32_t ReadPads();
uint32_t ReadPadPort(int32_t code, const uint8_t* packet);
void SetupPadActuators(int32_t code);
void SetupPortActuator(int32_t code);
void InitPadActuators();
void ResetActuatorAlignment();
void SetActuatorLevel(int32_t port, int32_t motor, int32_t level);
int32_t GetActuatorLevel(int32_t port, int32_t motor);
void SetSoftResetEnabled(bool enabled);
// An analog stick axis (0..255) as an offset from the centre, 0 inside the dead zone
// 64..191.
int32_t ApplyStickDeadZone(uint8_t axis);

int32_t StartVibration(const uint8_t* pattern, int32_t slot, int32_t id);
int32_t StartVibrationPreset(int32_t index);
int32_t StopVibration(int32_t slot, int32_t id);
void ResetVibration();
void UpdateVibration();

// The actuator alignment table the game registers, and its vibration presets.
extern const uint8_t kActuatorAlignment[6];
extern const uint8_t kVibrationPresetTable[24];

}  // namespace OV::Game
