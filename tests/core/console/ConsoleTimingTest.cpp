/*
 * Drives the root counter, the vertical-blank wait and the frame clock with fixed amounts of
 * console time and compares exact counts. Time moves in two ways: through a game host whose entry
 * function waits for vertical blanks, one per tick, or through direct WaitVBlank calls on the main
 * thread. The counter, its event handler and the blank count are process-wide, so the fixture
 * resets them before and after each test. A handler runs only once its event is opened and enabled
 * and the counter started.
 */
#include "core/console/ConsoleTiming.h"

#include "core/console/UnportedRegistry.h"
#include "support/HostTestSupport.h"

#include <gtest/gtest.h>

using namespace OV::Core;

namespace {

class HostTimingTest : public ::testing::Test {
protected:
    void SetUp() override { OV::Test::ResetHostGlobals(); }
    void TearDown() override {
        // Also runs after tests that never created a host, so it must accept a default GameHost.
        // The host goes before the globals are reset.
        DestroyGameHost(host_);
        OV::Test::ResetHostGlobals();
    }
    GameHost host_;
};

int g_HandlerCalls = 0;
void CountHandler() { ++g_HandlerCalls; }

// The sound driver's use of the counter: target 17640, event on, counter started.
void SoundTimerEntry() {
    SetRootCounter(kRootCounter2, 17640, 0x1000);
    const int32_t id = OpenRootCounterEvent(kRootCounter2, 2, 0x1000, CountHandler);
    EnableRootCounterEvent(id);
    StartRootCounter(kRootCounter2);
    for (;;) WaitVBlank(0);
}

TEST_F(HostTimingTest, SixtyVerticalBlanksTickTheSoundHandler240Times) {
    g_HandlerCalls = 0;
    CreateGameHost(host_, {.game = OV::Test::TestGame(SoundTimerEntry)});
    GameHostTick(host_, {}, true);  // runs up to the first wait
    EXPECT_EQ(g_HandlerCalls, 0);
    // One blank is 70630.56 counter ticks, which holds the target of 17640 four times, so 60
    // blanks give 240 calls. The remainder of 36000 stands for 0.6 tick, so it counts in 60000ths.
    for (int i = 0; i < 60; ++i) GameHostTick(host_, {}, true);
    EXPECT_EQ(g_HandlerCalls, 240);
    const RootCounterState& counter = GetRootCounterState();
    EXPECT_EQ(counter.vblankCount, 60u);
    // 4237833.6 counter ticks: 240 targets, 4233 ticks and 0.6 of one left.
    EXPECT_EQ(counter.count, 4237833u - 240u * 17640u);
    EXPECT_EQ(counter.remainder, 36000u);
}

TEST_F(HostTimingTest, WaitVBlankArguments) {
    // On the main thread the wait does not yield, so it can be driven directly.
    EXPECT_EQ(WaitVBlank(0), 0);
    EXPECT_EQ(WaitVBlank(-1), 1);
    // An argument of 1 returns 263 without waiting: the blank count read next is still 1. Waiting
    // for 3 then brings it to 4, and any negative argument just reads it.
    EXPECT_EQ(WaitVBlank(1), 263);
    EXPECT_EQ(WaitVBlank(-1), 1);
    EXPECT_EQ(WaitVBlank(3), 0);
    EXPECT_EQ(WaitVBlank(-5), 4);

    static int callbacks = 0;
    callbacks = 0;
    SetVBlankCallback([] { ++callbacks; });
    WaitVBlank(2);
    EXPECT_EQ(callbacks, 2);
}

TEST_F(HostTimingTest, RootCounterRegistersAndEvents) {
    OV::Test::LogRecorder log;
    SetRootCounter(kRootCounter2, 0, 0);
    EXPECT_EQ(GetRootCounterState().target, 0x10000u);
    SetRootCounter(0xF2000001u, 100, 0);
    EXPECT_EQ(GetRootCounterState().target, 0x10000u);

    EXPECT_EQ(OpenRootCounterEvent(kRootCounter2, 2, 0x1000, CountHandler), 1);
    // The one event is taken, hence -1. A wrong event kind or a null handler gives 0 even while it
    // is taken.
    EXPECT_EQ(OpenRootCounterEvent(kRootCounter2, 2, 0x1000, CountHandler), -1);
    EXPECT_EQ(OpenRootCounterEvent(kRootCounter2, 1, 0x1000, CountHandler), 0);
    EXPECT_EQ(OpenRootCounterEvent(kRootCounter2, 2, 0x1000, nullptr), 0);
    CloseRootCounterEvent(1);
    EnableRootCounterEvent(1);
    EXPECT_FALSE(GetRootCounterState().eventEnabled);  // no handler to enable

    // A handler that stops the counter ends the loop of its vertical blank.
    g_HandlerCalls = 0;
    // With a target of 1000 a whole blank would call the handler about 70 times.
    SetRootCounter(kRootCounter2, 1000, 0);
    EXPECT_EQ(OpenRootCounterEvent(kRootCounter2, 2, 0x1000, [] {
                  ++g_HandlerCalls;
                  StopRootCounter(kRootCounter2);
              }),
              1);
    EnableRootCounterEvent(1);
    StartRootCounter(kRootCounter2);
    WaitVBlank(0);
    EXPECT_EQ(g_HandlerCalls, 1);
    EXPECT_EQ(AdvanceRootCounter(5000), 1000u);  // stopped: nothing more
    EXPECT_EQ(g_HandlerCalls, 1);

    EXPECT_LT(GetRCnt(kRootCounter2), 0x10000u);
    EXPECT_EQ(GetRCnt(0xF2000000u), 0u);
    bool reported = false;
    for (const auto& [name, count] : SnapshotUnportedCalls())
        if (name == "libetc:GetRCnt (counter other than 2)") reported = count >= 1;
    EXPECT_TRUE(reported);
}

TEST_F(HostTimingTest, FrameWorkClockInHorizontalBlanks) {
    EXPECT_EQ(HblankUnitsFromNs(0), 0);
    EXPECT_EQ(HblankUnitsFromNs(1000000000), 15734);
    EXPECT_EQ(HblankUnitsFromNs(2500000000), 39335);
    // 78670 - 65536 leaves 13134.
    EXPECT_EQ(HblankUnitsFromNs(5000000000), static_cast<uint16_t>(78670));  // truncated to 16 bits
    StampFrameStart();
    EXPECT_LT(FrameWorkElapsed(), 15734);
    EXPECT_DEATH(HblankUnitsFromNs(-1), "");
}

}  // namespace
