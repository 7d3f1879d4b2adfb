/*
 * Drives the pad code one game frame at a time: a made-up host sample is fed to port 0, ReadPads
 * turns it into the state in g_Pads, and the tests read that state. The vibration tests run the
 * other way, from patterns and levels to actuator bytes and the rumble value of the port. Both the
 * game's pad state and the port state are global, so the fixture resets them around each test and
 * connects fresh packet buffers. Edge and repeat results depend on the frames before, so the order
 * of the calls matters.
 */
#include "game/base/Pads.h"

#include "core/console/PadPorts.h"
#include "core/host/PadButtons.h"
#include "game/session/GameServices.h"
#include "support/HostTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace OV::Game {
namespace {

using Core::HostPadState;
namespace PadButton = Core::PadButton;
using OV::Test::LogRecorder;

class PadTest : public ::testing::Test {
protected:
    // The ports are initialised after both resets, since a reset that came later could undo the
    // buffer registration.
    void SetUp() override {
        ResetAllGameState();
        Core::ResetPadPortsState();
        Core::InitPadPorts(buffers_[0], buffers_[1]);
    }
    void TearDown() override {
        ResetAllGameState();
        Core::ResetPadPortsState();
    }

    // One game frame with this sample on port 0.
    void Frame(uint32_t buttons, std::array<uint8_t, 4> analog = {128, 128, 128, 128}, bool analogPad = true) {
        HostPadState pad;
        pad.buttons = buttons;
        pad.analog = analog;
        pad.analogConnected = analogPad;
        Core::FeedPadPort(0, pad, true);
        ReadPads();
    }

    uint8_t buffers_[2][Core::kPadPacketBytes] = {};
};

TEST_F(PadTest, ReadPadsMasksSticksAndRepeat) {
    PadGlobals& pads = g_Pads;
    ReadPads();  // no pad data yet
    EXPECT_EQ(pads.raw, 0u);
    EXPECT_EQ(pads.records[0].leftX, 128);

    struct Row {
        std::array<uint8_t, 4> analog;  // left X, left Y, right X, right Y
        uint32_t raw;
    };
    // The rows sit on both sides of the thresholds. A left axis counts as a direction above 240 or
    // below 16, while the right stick reports R3 above 224 or below 32, so 240, 16, 224 and 32
    // themselves add nothing.
    for (const Row& row : {Row{{241, 128, 128, 128}, PadButton::Right}, Row{{240, 128, 128, 128}, 0},
                           Row{{15, 16, 128, 128}, PadButton::Left}, Row{{128, 241, 31, 128}, PadButton::Down | PadButton::R3},
                           Row{{128, 128, 128, 225}, PadButton::R3}, Row{{128, 128, 224, 32}, 0}}) {
        Frame(PadButton::Circle, row.analog);
        EXPECT_EQ(pads.raw, PadButton::Circle | row.raw) << int(row.analog[0]) << " " << int(row.analog[2]);
        // The stored order differs from the sample's: the right stick comes first, then the left.
        EXPECT_EQ(pads.sticks, (std::array<int32_t, 4>{row.analog[2], row.analog[3], row.analog[0], row.analog[1]}));
    }
    EXPECT_EQ(pads.records[0].buttonsLow, PadButton::Circle);

    // A digital pad: no stick mapping, sticks at rest.
    Frame(PadButton::Square, {0, 0, 0, 0}, false);
    EXPECT_EQ(pads.raw, PadButton::Square);
    EXPECT_EQ(pads.sticks, (std::array<int32_t, 4>{128, 128, 128, 128}));
    EXPECT_EQ(pads.pressed, PadButton::Square);
    // The last row above added no stick bits, so Circle is the only button that was held and is
    // now let go.
    EXPECT_EQ(pads.released, PadButton::Circle);

    // Held counters grow by the frame pacing (2): a repeat at counters 20, 24, ...
    std::vector<int> repeats;
    // Starts at 2 because the Square press above was frame 1. With 2 added per frame the counter
    // reaches 20 in frame 10, then 24 and 28 in frames 12 and 14.
    for (int frame = 2; frame <= 14; ++frame) {
        Frame(PadButton::Square, {128, 128, 128, 128}, false);
        if ((pads.repeat & PadButton::Square) != 0) repeats.push_back(frame);
    }
    EXPECT_EQ(repeats, (std::vector<int>{10, 12, 14}));
}

int g_SoftResets = 0;

TEST_F(PadTest, SoftResetOnTheSixButtonCombination) {
    g_SoftResets = 0;
    SetSoftResetHandler([] { ++g_SoftResets; });
    PadGlobals& pads = g_Pads;
    const uint32_t five = PadButton::L2 | PadButton::R2 | PadButton::L1 | PadButton::R1 | PadButton::Select;
    const uint32_t six = five | PadButton::Start;

    SetSoftResetEnabled(false);
    Frame(six);
    EXPECT_EQ(g_SoftResets, 0);
    // Lets go of the buttons, so that the combination below counts as a new press.
    Frame(0);

    SetSoftResetEnabled(true);
    // Both options are set away from the values expected after the reset, so the checks below show
    // that the reset itself restores them.
    pads.monoSoundOption = 1;
    Core::g_PadPorts.vibrationOption = 0;
    Frame(five);
    EXPECT_EQ(g_SoftResets, 0);
    Frame(six);
    EXPECT_EQ(g_SoftResets, 1);
    EXPECT_EQ(pads.monoSoundOption, 0);
    EXPECT_EQ(Core::g_PadPorts.vibrationOption, 1);
    Frame(six);  // still held: no second reset
    EXPECT_EQ(g_SoftResets, 1);
}

TEST_F(PadTest, ActuatorSetupAndRumbleStrengths) {
    LogRecorder log;
    PadGlobals& pads = g_Pads;
    HostPadState analog;
    analog.analogConnected = true;
    Core::FeedPadPort(0, analog, true);
    SetupPadActuators(0);
    const PadRecord& record = pads.records[0];
    EXPECT_EQ(record.vibrationCapable, 7);
    EXPECT_EQ(record.capableMark, 2);
    EXPECT_EQ(record.setupDone, 1);
    EXPECT_EQ(Core::g_PadPorts.ports[0].actuatorBytes, 2);
    EXPECT_TRUE(Core::g_PadPorts.ports[0].aligned);

    SetActuatorLevel(0, 0, 1);
    SetActuatorLevel(0, 1, 2);
    EXPECT_EQ(GetActuatorLevel(0, 1), 2);
    // The small motor is either off or full, so level 1 fills the upper half with 0xFFFF. The
    // large motor's byte is spread over 16 bits by 257: 2 becomes 514, and 255 would become 65535.
    EXPECT_EQ(Core::GetPadRumble(0), 0xFFFF0000u | 2 * 257);
    Core::g_PadPorts.vibrationOption = 0;
    EXPECT_EQ(Core::GetPadRumble(0), 0u);
    Core::g_PadPorts.vibrationOption = 1;

    uint8_t one[1] = {1};
    Core::SetPadActuatorBuffer(0, one, 1);
    // A one-byte buffer holds the small motor only, so the lower half reads as zero.
    EXPECT_EQ(Core::GetPadRumble(0), 0xFFFF0000u);
    Core::SetPadActuatorBuffer(0, one, 3);
    // A bad length does not keep the earlier buffer; the port is left with none and its rumble
    // drops to zero.
    EXPECT_EQ(Core::g_PadPorts.ports[0].actuators, nullptr);
    EXPECT_EQ(Core::GetPadRumble(0), 0u);
    EXPECT_EQ(log.Count("input", "invalid actuator buffer length 3 for port 0"), 1u);

    const uint8_t other[] = {1, 0};
    EXPECT_EQ(Core::SetPadActuatorAlignment(0, other), 0);
    EXPECT_EQ(Core::SetPadActuatorAlignment(40, kActuatorAlignment), 0);
    EXPECT_EQ(Core::GetPadRumble(2), 0u);
    Core::SetPadActuatorBuffer(33, one, 1);
    EXPECT_EQ(log.Count("input", "unsupported actuator alignment for port 0"), 1u);
    EXPECT_EQ(log.Count("input", "invalid actuator alignment for port 40"), 1u);
    EXPECT_EQ(log.Count("input", "invalid actuator port index 2"), 1u);
    EXPECT_EQ(log.Count("input", "invalid actuator registration port 33"), 1u);
}

TEST_F(PadTest, PresetVibrationEnvelope) {
    PadGlobals& pads = g_Pads;
    // Set by hand in place of the actuator setup. Without it UpdateVibration would write the fixed
    // value for pads that can't vibrate, as the end of the next test shows.
    pads.records[0].vibrationCapable = 7;
    EXPECT_EQ(StartVibrationPreset(1), 1);  // out of range: the count
    EXPECT_EQ(StartVibrationPreset(0), 1);
    std::vector<int> small, large;
    // Levels keep a fraction between frames and are cut to whole numbers on output. The rise from
    // 2 to 255 adds 31.625 per frame, so 33.625 shows as 33 and 65.25 as 65; the fall takes off
    // 42.5 per frame, giving 212, 170, 127.
    for (int frame = 1; frame <= 16; ++frame) {
        UpdateVibration();
        small.push_back(pads.records[0].actuator[0]);
        large.push_back(pads.records[0].actuator[1]);
    }
    EXPECT_EQ(small, (std::vector<int>{0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0}));
    // 17 -> 2 in one frame, 2 -> 255 in eight, 255 -> 0 in six.
    EXPECT_EQ(large, (std::vector<int>{2, 33, 65, 96, 128, 160, 191, 223, 255, 212, 170, 127, 85, 42, 0, 0}));
    EXPECT_EQ(pads.vibration[0].active, 0);
    EXPECT_EQ(pads.vibration[0].pattern, nullptr);
}

TEST_F(PadTest, VibrationSlotsMixAndClamp) {
    PadGlobals& pads = g_Pads;
    pads.records[0].vibrationCapable = 7;
    static const uint8_t full[] = {3, 50, 255, 50, 255, 0, 0};
    // The result is the number of the slot taken, counted from 1, or 0 if nothing was started. The
    // last argument is the value by which StopVibration finds the slot further down.
    EXPECT_EQ(StartVibration(full, 255, 5), 1);
    EXPECT_EQ(StartVibration(full, 255, 6), 2);
    EXPECT_EQ(StartVibration(full, 255, 7), 0);  // both busy
    EXPECT_EQ(StartVibration(full, 3, 7), 0);
    EXPECT_EQ(StartVibration(nullptr, 255, 7), 0);
    UpdateVibration();
    EXPECT_EQ(pads.records[0].actuator[0], 255);  // 2 x 65280, clamped
    EXPECT_EQ(pads.records[0].actuator[1], 255);

    // The other slot adds 65280 to each motor, so -200000 takes both sums well below zero. They
    // must stop at 0 and not wrap round when stored in a byte.
    pads.vibration[1].b.step = -200000;  // a sum below zero
    pads.vibration[1].a.level = -200000;
    UpdateVibration();
    EXPECT_EQ(pads.records[0].actuator[0], 0);
    EXPECT_EQ(pads.records[0].actuator[1], 0);

    // Option off: the actuator bytes stay as they are.
    Core::g_PadPorts.vibrationOption = 0;
    // 9 is a value the running slots would not produce here, so any write by the update would
    // show.
    pads.records[0].actuator = {9, 9};
    UpdateVibration();
    EXPECT_EQ(pads.records[0].actuator, (std::array<uint8_t, 2>{9, 9}));

    // With 0 as the first argument only the slot started with 6 stops, and slot 0, started with 5,
    // runs on. With 1 the second argument need not match: 0 still ends slot 0.
    EXPECT_EQ(StopVibration(0, 6), 1);
    EXPECT_EQ(pads.vibration[1].active, 0);
    EXPECT_EQ(pads.vibration[0].active, 1);
    EXPECT_EQ(StopVibration(4, 0), 0);
    EXPECT_EQ(StopVibration(1, 0), 1);
    EXPECT_EQ(pads.vibration[0].active, 0);

    // A pad without vibration gets 64 in its small motor.
    Core::g_PadPorts.vibrationOption = 1;
    pads.records[0].vibrationCapable = 0;
    UpdateVibration();
    EXPECT_EQ(pads.records[0].actuator[0], 64);
}

}  // namespace
}  // namespace OV::Game
