/*
 * Feeds a fake keyboard, fake gamepads and a hand-moved clock to the host input code and checks
 * the pad state and rumble calls that come out. The fixture fills a device table with lambdas that
 * answer from its fields and record what was called, so a test sets keyboard_, pads_, actuators_
 * or nowMs_ and then calls SamplePad. That one call both merges the input and decides whether a
 * rumble is sent. Pad ports are global state, so the fixture resets the globals before and after
 * each test.
 */
#include "core/host/HostInput.h"

#include "core/host/PadButtons.h"
#include "support/HostTestSupport.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace OV::Core;
using OV::Test::LogRecorder;

namespace {

struct RumbleCall {
    uint16_t low, high;
    uint32_t ms;
    uint64_t at;
    bool operator==(const RumbleCall&) const = default;
};

// One keyboard and up to two controllers (device indexes 0 and 1, instance ids 10 and 11).
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        OV::Test::ResetHostGlobals();
        InputDevices devices = OV::Test::QuietDevices();
        devices.keyboardButtons = [this] {
            ++keyboardReads_;
            return keyboard_;
        };
        // The handle is the address of the pads_ element, which lets Index get the device index
        // back by subtraction; an index other than 0 or 1 has no element.
        devices.openGamepad = [this](int32_t index) -> GamepadHandle {
            opened_.push_back(index);
            return &pads_[index];
        };
        devices.closeGamepad = [this](GamepadHandle handle) { closed_.push_back(Index(handle)); };
        devices.instanceId = [this](GamepadHandle handle) { return 10 + Index(handle); };
        devices.name = [this](GamepadHandle handle) { return Index(handle) == 0 ? "Pad A" : "Pad B"; };
        devices.read = [this](GamepadHandle handle) { return pads_[Index(handle)]; };
        devices.rumble = [this](GamepadHandle, uint16_t low, uint16_t high, uint32_t ms) {
            rumbles_.push_back({low, high, ms, nowMs_});
            return rumbleWorks_;
        };
        devices.lastError = [] { return std::string("device busy"); };
        devices.ticksMs = [this] { return nowMs_; };
        devices.platformWarning = [this](const std::string& text) { warnings_.push_back(text); };
        PrepareHostInput(input_, devices, true);
    }
    void TearDown() override { OV::Test::ResetHostGlobals(); }

    int32_t Index(GamepadHandle handle) const { return static_cast<int32_t>(static_cast<GamepadReading*>(handle) - pads_); }
    // Added carries a device index but Removed an instance id: the first pad is plugged with 0 and
    // unplugged with 10.
    void Plug(int32_t index) { HandleGamepadEvent(input_, GamepadEvent{GamepadEvent::Kind::Added, index}); }
    void Unplug(int32_t instance) { HandleGamepadEvent(input_, GamepadEvent{GamepadEvent::Kind::Removed, instance}); }

    // Port 0 as the game leaves it for a vibrating pad: analog, aligned, two actuator bytes.
    void VibratingPort() {
        HostPadState analog;
        analog.analogConnected = true;
        FeedPadPort(0, analog, true);
        // The port reads this array later on, so a test changes the motor bytes by writing
        // actuators_ before the next SamplePad.
        SetPadActuatorBuffer(0, actuators_, 2);
        static const uint8_t kAlignment[6] = {0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF};
        SetPadActuatorAlignment(0, kAlignment);
    }

    HostInput input_;
    GamepadReading pads_[2];
    uint32_t keyboard_ = 0;
    int keyboardReads_ = 0;
    std::vector<int32_t> opened_, closed_;
    std::vector<RumbleCall> rumbles_;
    std::vector<std::string> warnings_;
    uint64_t nowMs_ = 1000;
    bool rumbleWorks_ = true;
    uint8_t actuators_[2] = {0, 0};
};

TEST_F(InputTest, KeyboardGamepadAndSticksMergeIntoOneMask) {
    Plug(0);
    keyboard_ = PadButton::Cross;
    pads_[0].buttons = PadButton::Cross | PadButton::L2;
    pads_[0].analog = {10, 128, 7, 250};
    HostPadState pad = SamplePad(input_, 1);
    // Cross is down on both devices and counts once. Left comes from the left stick's x of 10.
    EXPECT_EQ(pad.buttons, PadButton::Cross | PadButton::L2 | PadButton::Left);
    EXPECT_EQ(pad.pressed, pad.buttons);
    EXPECT_TRUE(pad.analogConnected);
    EXPECT_EQ(pad.analog, (std::array<uint8_t, 4>{10, 128, 7, 250}));  // the right stick adds nothing here

    struct Row {
        uint8_t x, y;
        uint32_t added;
    };
    // The rows sit on both sides of the limits: 16 to 240 is neutral, 15 and below gives Left or
    // Up, 241 and above Right or Down. In {240, 15} x adds nothing and y gives Up.
    for (const Row& row : {Row{16, 128, 0}, Row{241, 128, PadButton::Right}, Row{240, 15, PadButton::Up},
                           Row{128, 241, PadButton::Down}, Row{15, 240, PadButton::Left}}) {
        pads_[0].buttons = 0;
        keyboard_ = 0;
        pads_[0].analog = {row.x, row.y, 128, 128};
        EXPECT_EQ(SamplePad(input_, 1).buttons, row.added) << int(row.x) << "," << int(row.y);
    }
}

TEST_F(InputTest, PressesReleasesAndAutoRepeat) {
    keyboard_ = PadButton::Start;
    std::vector<int> repeatedAt;
    for (int tick = 1; tick <= 30; ++tick) {
        const HostPadState pad = SamplePad(input_, 1);
        EXPECT_EQ(pad.pressed, tick == 1 ? PadButton::Start : 0u);
        if ((pad.repeated & PadButton::Start) != 0) repeatedAt.push_back(tick);
    }
    // The press itself counts as the first repeat, the next comes 19 samples later and then one
    // every 4 samples; 32 would follow, but the loop ends at 30.
    EXPECT_EQ(repeatedAt, (std::vector<int>{1, 20, 24, 28}));
    keyboard_ = 0;
    const HostPadState released = SamplePad(input_, 1);
    EXPECT_EQ(released.released, PadButton::Start);
    EXPECT_EQ(released.buttons, 0u);
}

TEST_F(InputTest, ScriptedRunReadsNeitherKeyboardNorGamepad) {
    PrepareHostInput(input_, input_.devices, false);
    Plug(0);
    keyboard_ = PadButton::Cross;
    pads_[0].buttons = PadButton::Circle;
    pads_[0].analog = {0, 0, 0, 0};
    input_.scriptedMask = PadButton::Triangle;
    const HostPadState pad = SamplePad(input_, 1);
    EXPECT_EQ(pad.buttons, PadButton::Triangle);
    // The pad's 0, 0 would mean Left and Up; centred bytes and the lone Triangle show that it was
    // not looked at.
    EXPECT_EQ(pad.analog, (std::array<uint8_t, 4>{128, 128, 128, 128}));
    EXPECT_FALSE(pad.analogConnected);
    EXPECT_EQ(keyboardReads_, 0);
}

TEST_F(InputTest, ButtonNames) {
    EXPECT_EQ(FormatPadButtons(PadButton::Start | PadButton::Cross), "Cross+Start");
    EXPECT_EQ(FormatPadButtons(0), "-");
    EXPECT_EQ(FormatPadButtons(0xFFFF), "Up+Down+Left+Right+Cross+Circle+Square+Triangle+L1+R1+L2+R2+L3+R3+Start+Select");
    EXPECT_EQ(ParsePadButtons("L1+R1"), 0xCu);
    // Names are matched with their case, and an empty or unknown part is skipped without spoiling
    // the rest, so Select alone is left.
    EXPECT_EQ(ParsePadButtons("cross+Select++Nope"), PadButton::Select);
    EXPECT_EQ(ParsePadButtons(""), 0u);
    EXPECT_EQ(AnalogByteFromAxis(-32768), 0);
    EXPECT_EQ(AnalogByteFromAxis(0), 128);
    EXPECT_EQ(AnalogByteFromAxis(32767), 255);
}

TEST_F(InputTest, HotPlugKeepsTheFirstGamepad) {
    LogRecorder log;
    EXPECT_EQ(GamepadName(input_), "none");
    Plug(0);
    Plug(1);  // ignored while one is open
    EXPECT_EQ(opened_, std::vector<int32_t>{0});
    EXPECT_EQ(GamepadName(input_), "Pad A");
    Unplug(11);  // not the open one
    EXPECT_TRUE(closed_.empty());

    VibratingPort();
    actuators_[1] = 255;
    SamplePad(input_, 1);  // starts a rumble
    Unplug(10);
    EXPECT_EQ(closed_, std::vector<int32_t>{0});
    EXPECT_EQ(rumbles_.back(), (RumbleCall{0, 0, 0, nowMs_}));
    // Pad B was announced earlier but is not taken over when Pad A goes; it needs a new Added
    // event.
    EXPECT_EQ(GamepadName(input_), "none");
    EXPECT_EQ(log.Count("input", "gamepad connected: Pad A"), 1u);
    EXPECT_EQ(log.Count("input", "gamepad disconnected: Pad A"), 1u);
    Plug(1);
    EXPECT_EQ(GamepadName(input_), "Pad B");
}

TEST_F(InputTest, RumbleIsRefreshedEvery100MsAndStopped) {
    Plug(0);
    VibratingPort();
    actuators_[0] = 1;
    actuators_[1] = 200;
    // The large motor's byte is multiplied by 257, so 255 would become 65535 and 200 becomes
    // 51400. The small motor's 1 becomes full strength.
    const uint16_t low = 200 * 257;
    struct Step {
        uint64_t advanceMs;
        uint8_t small, large;
    };
    // The clock reads 1000, 1050, 1099, 1100, 1110, 1140, 1150 and 1650 at the eight samples.
    // Unchanged values at 1050 and 1099 are too early for a refresh, and after the stop at 1140
    // there is nothing to refresh. The 250 ms duration outlasts the 100 ms interval, so the motors
    // do not pause in between.
    for (const Step& step : {Step{0, 1, 200}, Step{50, 1, 200}, Step{49, 1, 200}, Step{1, 1, 200},
                             Step{10, 0, 200}, Step{30, 0, 0}, Step{10, 0, 0}, Step{500, 0, 0}}) {
        nowMs_ += step.advanceMs;
        actuators_[0] = step.small;
        actuators_[1] = step.large;
        SamplePad(input_, 1);
    }
    EXPECT_EQ(rumbles_, (std::vector<RumbleCall>{
                            {low, 0xFFFF, 250, 1000},  // first sample
                            {low, 0xFFFF, 250, 1100},  // refresh after 100 ms
                            {low, 0, 250, 1110},       // a change goes out at once
                            {0, 0, 0, 1140},           // off, once
                        }));

    // With the vibration option off the game's bytes give no rumble.
    rumbles_.clear();
    actuators_[1] = 90;
    g_PadPorts.vibrationOption = 0;
    // A second is well past the refresh interval, so the silence that follows comes from the
    // option.
    nowMs_ += 1000;
    SamplePad(input_, 1);
    EXPECT_TRUE(rumbles_.empty());
}

TEST_F(InputTest, RumbleFailureIsLoggedOnceAndRetriedAfter100Ms) {
    LogRecorder log;
    Plug(0);
    VibratingPort();
    actuators_[1] = 50;
    rumbleWorks_ = false;
    // The samples fall at 0, 60, 100 and 200 ms. The one at 60 sends nothing, because a failed
    // call holds back the next try just as a good one does.
    for (uint64_t advance : {0, 60, 40, 100}) {
        nowMs_ += advance;
        SamplePad(input_, 1);
    }
    EXPECT_EQ(rumbles_.size(), 3u);  // at 0, 100 and 200 ms
    EXPECT_EQ(log.Count("input", "gamepad rumble on Pad A: device busy"), 1u);

    // Closing with a rumble thought running stops it; a failure goes to the platform log.
    rumbleWorks_ = true;
    nowMs_ += 100;
    // This call succeeds, so the rumble counts as running and CloseGamepads has something to stop.
    SamplePad(input_, 1);
    rumbleWorks_ = false;
    CloseGamepads(input_);
    EXPECT_EQ(rumbles_.back().ms, 0u);
    EXPECT_EQ(warnings_, std::vector<std::string>{"stopping gamepad rumble: device busy"});
    EXPECT_EQ(closed_, std::vector<int32_t>{0});
}

}  // namespace
