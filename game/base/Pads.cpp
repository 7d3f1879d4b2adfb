/*
 * Turns both ports' raw packets into one button mask, and plays vibration patterns into port 0's
 * actuator bytes. The two halves share g_Pads: ReadPads decodes each port, gives unfinished
 * actuator setup another try, folds port 0's sticks into the mask, then derives edges, repeats and
 * the soft reset from it. StartVibration merely fills a slot; UpdateVibration has to be called
 * every frame to step the slots, mix them and write the result. Setup also determines
 * vibrationCapable, which decides what the first actuator byte may hold.
 */
#include "game/base/Pads.h"

#include "game/base/ViewContext.h"

#include <algorithm>

namespace OV::Game {

const uint8_t kActuatorAlignment[6] = {0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF};

// One preset: count, 32-bit offsets, the pattern at offset 8. Channel A: 6 frames
// off, 4 on, end off; channel B: 17 to 2 in 1 frame, 2 to 255 in 8, 255 to 0 in 6,
// end 0 (the last level byte follows the pattern).
const uint8_t kVibrationPresetTable[24] = {
    0x01, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00,                                            //
    0x07, 0x06, 0x00, 0x04, 0x01, 0x00, 0x00, 0x01, 0x11, 0x08, 0x02, 0x06, 0xFF, 0x00, 0x00,  //
    0x00,
};

PadGlobals g_Pads;

namespace {

SoftResetHandler g_SoftReset = nullptr;

constexpr int32_t kConnectedState = 6;
// 255 in 8.8 fixed point, so a clamped level shifted right by 8 fits an actuator byte.
constexpr int32_t kMaxLevel = 65280;
// All these bits lie in the low half of the mask, so buttons on port 1, held 16 bits higher, do
// not count.
constexpr uint32_t kSoftResetButtons = 0x90F;  // L2, R2, L1, R1, Start, Select
constexpr uint16_t kPresetId = 128;

// Bit 4 of the code selects the port: 0 gives record 0, 16 gives record 1.
PadRecord& RecordOfCode(int32_t code) { return g_Pads.records[static_cast<size_t>((code >> 4) & 1)]; }

// The levels must be zeroed along with the flags, because UpdateVibration also adds the levels of
// inactive slots. The id is kept.
void StopSlot(VibrationSlot& slot) {
    slot.a.level = slot.b.level = 0;
    slot.a.active = slot.b.active = 0;
    slot.pattern = nullptr;
    slot.active = 0;
}

// A channel is a run of (duration, level) byte pairs ended by duration 0. The step is applied in
// the same call that loads a pair: in the preset's channel B, pair (8, 2) followed by level 255
// loads 512 with step 8096, so the first frame gives 8608 and the eighth exactly 65280.
void StepChannel(VibrationChannel& channel, const uint8_t* pattern, bool ramp) {
    if (channel.active == 0) return;
    if (channel.counter == 0) {
        const uint8_t duration = pattern[channel.position];
        channel.level = int32_t{pattern[channel.position + 1]} * 256;
        // The end pair's level stays in the channel, and so in the mix, until the slot is stopped
        // or restarted.
        if (duration == 0) {
            channel.active = 0;
            channel.step = 0;
            return;
        }
        channel.counter = duration;
        channel.position += 2;
        channel.target = int32_t{pattern[channel.position + 1]} * 256;
        // The truncating division can leave a ramp slightly short of its target, but the error
        // does not build up: the next pair sets the level afresh.
        channel.step = ramp ? (channel.target - channel.level) / duration : 0;
    }
    channel.level += channel.step;
    channel.counter -= 1;
}

int32_t ClampLevel(int32_t level) { return std::clamp(level, 0, kMaxLevel); }

// The actuator bytes of a vibration-capable pad for the mixed levels.
void WriteActuators(int32_t levelA, int32_t levelB) {
    PadRecord& record = g_Pads.records[0];
    record.actuator[0] = record.vibrationCapable != 0 ? static_cast<uint8_t>(levelA >> 8) : 64;
    record.actuator[1] = static_cast<uint8_t>(levelB >> 8);
}

}  // namespace

void ResetPadsState() {
    // The handler lives outside g_Pads and is dropped too, so it has to be registered again after
    // a reset.
    g_Pads = PadGlobals{};
    g_SoftReset = nullptr;
}

void SetSoftResetHandler(SoftResetHandler handler) { g_SoftReset = handler; }

uint32_t ReadPadPort(int32_t code, const uint8_t* packet) {
    PadRecord& record = RecordOfCode(code);
    // Without a usable packet the port reads as centred sticks and no buttons, while deviceType
    // keeps its last value.
    if (packet == nullptr || packet[0] != 0) {
        record.leftX = record.leftY = record.rightX = record.rightY = 128;
        return 0;
    }
    record.deviceType = static_cast<uint8_t>(Core::GetPadPortInfo(code, 1));
    const uint8_t type = record.deviceType;
    uint32_t mask = 0;
    // A pressed button is a 0 bit in the packet, hence the inversion: bytes 0xFF and 0xBF give
    // 0x0040, Cross.
    if (type != 1 && type != 2 && type != 3 && type != 6) mask = ~(uint32_t{packet[2]} << 8 | packet[3]) & 0xFFFF;
    if (type == 5 || type == 7) {
        record.rightX = packet[4];
        record.rightY = packet[5];
        record.leftX = packet[6];
        record.leftY = packet[7];
    } else {
        record.leftX = record.leftY = record.rightX = record.rightY = 128;
    }
    record.buttonsLow = static_cast<uint8_t>(mask);
    return mask;
}

int32_t ReadPads() {
    const uint32_t port0 = ReadPadPort(0, Core::g_PadPorts.ports[0].receive);
    const uint32_t port1 = ReadPadPort(16, Core::g_PadPorts.ports[1].receive);
    uint32_t raw = port0 | port1 << 16;
    SetupPadActuators(0);
    SetupPadActuators(16);

    const PadRecord& record = g_Pads.records[0];
    if (record.deviceType == 7) {
        g_Pads.sticks = {record.rightX, record.rightY, record.leftX, record.leftY};
        // Stick directions join the mask before the edges are taken, so they produce presses,
        // releases and repeats like real buttons. A left X of 15 counts as Left, 16 does not.
        if (record.leftX < 16) raw |= 0x8000;
        if (record.leftX > 240) raw |= 0x2000;
        if (record.leftY < 16) raw |= 0x1000;
        if (record.leftY > 240) raw |= 0x4000;
        const bool rightPushed = record.rightX < 32 || record.rightX > 224 || record.rightY < 32 || record.rightY > 224;
        if (rightPushed) raw |= 0x400;
    } else {
        g_Pads.sticks = {128, 128, 128, 128};
    }
    g_Pads.raw = raw;

    // Both edges compare against the previous call's mask, so held may be replaced only after
    // them.
    g_Pads.pressed = raw & ~g_Pads.held;
    g_Pads.released = g_Pads.held & ~raw;
    g_Pads.held = raw;

    const uint32_t pacing = static_cast<uint32_t>(g_FramePacing);
    g_Pads.repeat = g_Pads.pressed;
    for (uint32_t bit = 0; bit < 32; ++bit) {
        uint32_t& counter = g_Pads.holdCounters[bit];
        if ((raw >> bit & 1) == 0) {
            counter = 0;
            continue;
        }
        counter += pacing;
        // Counters grow by the frame pacing, not by 1. With pacing 2 a held button repeats from
        // its 10th frame on every second frame; with pacing 3 the count first meets both
        // conditions at 24, then at 36.
        if (counter >= 20 && counter % 4 == 0) g_Pads.repeat |= 1u << bit;
    }

    // Requiring a fresh press among the held buttons fires the reset once per combination instead
    // of on every frame it is held.
    if (g_Pads.softResetEnabled && (g_Pads.held & kSoftResetButtons) == kSoftResetButtons &&
        (g_Pads.pressed & kSoftResetButtons) != 0) {
        g_Pads.monoSoundOption = 0;
        Core::g_PadPorts.vibrationOption = 1;
        if (g_SoftReset != nullptr) g_SoftReset();
    }
    return 1;
}

namespace {

// The shared steps of SetupPadActuators and SetupPortActuator.
void ConfigureActuators(int32_t code, PadRecord& record, bool markDone) {
    // State 1 only registers the buffer and leaves setup open. State 2 goes straight on, while the
    // connected state must first accept the alignment; otherwise setupDone stays as it was.
    const int32_t state = Core::GetPadPortState(code);
    if (state == 1) {
        record.setupDone = 0;
        Core::SetPadActuatorBuffer(code, record.actuator.data(), 2);
        return;
    }
    Core::SetPadActuatorBuffer(code, record.actuator.data(), 2);
    if (state == 2 || (state == kConnectedState && Core::SetPadActuatorAlignment(code, kActuatorAlignment) == 1)) {
        record.vibrationCapable = static_cast<uint8_t>(Core::GetPadPortInfo(code, 2));
        if (record.vibrationCapable != 0) {
            record.capableMark = 2;
            record.actuator = {0, 0};
            Core::SetPadModeStub();
        } else {
            record.actuator = {64, 0};
        }
        Core::SetPadActuatorBuffer(code, record.actuator.data(), 2);
        Core::SetPadActuatorAlignment(code, kActuatorAlignment);
        if (markDone) record.setupDone = 1;
    }
}

}  // namespace

void SetupPadActuators(int32_t code) {
    PadRecord& record = RecordOfCode(code);
    // ReadPads calls this on every read, so a port that is not ready is retried until its setup
    // completes.
    if (record.setupDone != 0) return;
    ConfigureActuators(code, record, true);
}

// Runs even when setup is already done and never marks it done, so it does not replace the setup
// made by ReadPads.
void SetupPortActuator(int32_t code) { ConfigureActuators(code, RecordOfCode(code), false); }

void InitPadActuators() {
    g_Pads.records[0].setupDone = g_Pads.records[1].setupDone = 0;
    if (g_Pads.records[0].vibrationCapable != 0) Core::SetPadModeStub();
}

void ResetActuatorAlignment() { g_Pads.records[0].setupDone = g_Pads.records[1].setupDone = 0; }

// Writes the byte directly; for port 0 the next UpdateVibration overwrites it while the vibration
// option is on.
void SetActuatorLevel(int32_t port, int32_t motor, int32_t level) {
    PadRecord& record = g_Pads.records[static_cast<size_t>(port & 1)];
    if (motor == 1) record.actuator[1] = static_cast<uint8_t>(level);
    if (motor == 0) record.actuator[0] = record.vibrationCapable != 0 ? static_cast<uint8_t>(level) : 64;
}

int32_t GetActuatorLevel(int32_t port, int32_t motor) {
    return g_Pads.records[static_cast<size_t>(port & 1)].actuator[static_cast<size_t>(motor & 1)];
}

void SetSoftResetEnabled(bool enabled) { g_Pads.softResetEnabled = enabled; }

// The ends are not symmetric: 0 gives -64 and 63 gives -1, but 192 still gives 0 and 255 gives 63.
int32_t ApplyStickDeadZone(uint8_t axis) {
    if (axis < 64) return axis - 64;
    if (axis < 192) return 0;
    return axis - 192;
}

// Slot 255 takes the first free slot and returns 0 when both are busy; naming slot 1 or 2 replaces
// whatever plays there. Only the pointer is stored, so the pattern must outlive its playback.
int32_t StartVibration(const uint8_t* pattern, int32_t slot, int32_t id) {
    if (pattern == nullptr) return 0;
    if (slot == 255) {
        if (g_Pads.vibration[0].active == 0)
            slot = 1;
        else if (g_Pads.vibration[1].active == 0)
            slot = 2;
        else
            return 0;
    }
    if (slot != 1 && slot != 2) return 0;
    VibrationSlot& target = g_Pads.vibration[static_cast<size_t>(slot - 1)];
    target = VibrationSlot{};
    target.pattern = pattern;
    target.a.position = 1;
    // Byte 0 of a pattern is the index of channel B's first pair; channel A starts at byte 1.
    target.b.position = pattern[0];
    target.a.active = target.b.active = 1;
    target.active = 1;
    target.id = static_cast<uint16_t>(id);
    return slot;
}

int32_t StartVibrationPreset(int32_t index) {
    const int32_t count = kVibrationPresetTable[0];
    // An index out of range starts nothing and returns the preset count.
    if (index < 0 || index >= count) return count;
    const size_t at = 4 + static_cast<size_t>(index) * 4;
    const uint32_t offset = uint32_t{kVibrationPresetTable[at]} | uint32_t{kVibrationPresetTable[at + 1]} << 8 |
                            uint32_t{kVibrationPresetTable[at + 2]} << 16 | uint32_t{kVibrationPresetTable[at + 3]} << 24;
    return StartVibration(kVibrationPresetTable + offset, 255, kPresetId);
}

int32_t StopVibration(int32_t slot, int32_t id) {
    if (slot == 1 || slot == 2) {
        StopSlot(g_Pads.vibration[static_cast<size_t>(slot - 1)]);
        return slot;
    }
    if (slot != 0) return 0;
    // With slot 0 the id chooses: 0 stops both slots, another value stops those started with it.
    // The result is 1 even when none matched.
    if (id == 0) {
        StopSlot(g_Pads.vibration[0]);
        StopSlot(g_Pads.vibration[1]);
        return 1;
    }
    for (VibrationSlot& each : g_Pads.vibration)
        if (each.id == id) StopSlot(each);
    return 1;
}

void ResetVibration() {
    StopSlot(g_Pads.vibration[0]);
    StopSlot(g_Pads.vibration[1]);
    g_Pads.vibration[0].id = g_Pads.vibration[1].id = 0;
}

void UpdateVibration() {
    int32_t levelA = 0, levelB = 0;
    for (size_t index = 0; index < g_Pads.vibration.size(); ++index) {
        VibrationSlot& slot = g_Pads.vibration[index];
        if (slot.active != 0 && slot.pattern != nullptr) {
            StepChannel(slot.a, slot.pattern, false);
            StepChannel(slot.b, slot.pattern, true);
            if (slot.a.active == 0 && slot.b.active == 0) {
                slot.active = 0;
                slot.pattern = nullptr;
            }
        }
        // Slot 1 alone, then slot 2 added to it; each result kept in range.
        levelA = ClampLevel(levelA + slot.a.level);
        levelB = ClampLevel(levelB + slot.b.level);
    }
    // Patterns advance even with the option off, so they still end on time; only the write is held
    // back.
    if (Core::g_PadPorts.vibrationOption != 0) WriteActuators(levelA, levelB);
}

}  // namespace OV::Game
