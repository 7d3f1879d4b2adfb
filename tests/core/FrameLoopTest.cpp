#include "core/host/FrameLoop.h"

#include "core/host/FramePacer.h"
#include "core/host/PadButtons.h"
#include "support/HostTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace OV::Core;
using OV::Test::LogRecorder;

namespace {

TEST(FramePacerTest, StepsBacklogAndTotals) {
    struct Row {
        std::vector<double> elapsed;  // one Advance each
        std::vector<uint32_t> steps;
        double leftAfter;
        uint64_t total;
    };
    const double step = kFrameStepSeconds;
    const std::vector<Row> rows = {
        {{step}, {1}, 0.0, 1},
        {{0.03}, {1}, 0.03 - step, 1},
        {{1.0}, {4}, 0.0, 4},
        {{1.0, step}, {4, 1}, 0.0, 5},
        {{0.01, 0.01}, {0, 1}, 0.02 - step, 1},
        {{0.0}, {0}, 0.0, 0},
        {{step * 4}, {4}, 0.0, 4},  // exactly four steps leave nothing to drop
    };
    EXPECT_EQ(step, 0.016683333333333335);
    for (const Row& row : rows) {
        FramePacer pacer;
        for (size_t i = 0; i < row.elapsed.size(); ++i) EXPECT_EQ(pacer.Advance(row.elapsed[i], 4), row.steps[i]);
        EXPECT_NEAR(pacer.accumulated, row.leftAfter, 1e-12);
        EXPECT_EQ(pacer.totalSteps, row.total);
    }
}

// The game side of the tests: reads port 0's packet once per vertical blank and
// notes the buttons it saw at each tick.
std::map<uint64_t, uint32_t> g_Seen;
uint8_t g_Buffer0[kPadPacketBytes], g_Buffer1[kPadPacketBytes];

void PadReadingEntry() {
    InitPadPorts(g_Buffer0, g_Buffer1);
    for (;;) {
        const uint32_t pressedBits = ~(uint32_t{g_Buffer0[2]} << 8 | g_Buffer0[3]) & 0xFFFF;
        g_Seen[GetLogTick()] = g_Buffer0[0] == 0 ? pressedBits : 0;
        WaitVBlank(0);
    }
}

class FrameLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        OV::Test::ResetHostGlobals();
        g_Seen.clear();
        services_ = DefaultHostServices();
        services_.now = [this] { return clock_.Read(); };
        services_.sleepUntil = [this](double until) {
            sleptUntil_.push_back(until);
            clock_.SleepUntil(until);
        };
        services_.pumpEvents = [this](const EventHandler&) {
            ++pumps_;
            return quitAtPump_ == 0 || pumps_ < quitAtPump_;
        };
        services_.composeDisplayImage = [this](HostImage& image) {
            ++composes_;
            image.pixels.assign(4, 0xFF336699u);
            image.width = image.height = 2;
            return displayOn_;
        };
        services_.presentImage = [this](const HostImage&, float aspect) {
            ++presents_;
            EXPECT_FLOAT_EQ(aspect, 4.0f / 3.0f);
        };
        services_.presentBlank = [this](const float colour[4]) {
            ++blanks_;
            EXPECT_EQ(colour[3], 1.0f);
        };
        services_.traceFrameBegin = [this](uint64_t tick) { traced_.push_back(tick); };
    }
    void TearDown() override { OV::Test::ResetHostGlobals(); }

    void Run(GameEntry entry = PadReadingEntry) {
        GameHost host;
        CreateGameHost(host, {.game = OV::Test::TestGame(entry)});
        HostInput input;
        PrepareHostInput(input, OV::Test::QuietDevices(), settings_.useKeyboardAndGamepad);
        RunFrameLoop(settings_, host, input, nullptr, services_, state_);
        ticks_ = host.ticks;
        DestroyGameHost(host);
    }

    HostServices services_;
    RunSettings settings_;
    FrameLoopState state_;
    OV::Test::SteppingClock clock_;
    int pumps_ = 0, quitAtPump_ = 0, composes_ = 0, presents_ = 0, blanks_ = 0;
    bool displayOn_ = true;
    std::vector<uint64_t> traced_;
    std::vector<double> sleptUntil_;
    uint64_t ticks_ = 0;
};

TEST_F(FrameLoopTest, TickLimitRunsExactlyThatManyTicks) {
    LogRecorder log;
    clock_.step = 0.1;  // four steps each pass
    settings_.tickLimit = 10;
    Run();
    EXPECT_EQ(ticks_, 10u);
    EXPECT_EQ(state_.passes, 3u);  // 4 + 4 + 2
    EXPECT_EQ(presents_, 3);
    EXPECT_EQ(traced_, (std::vector<uint64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(log.TicksOf("boot", "stopping after 10 ticks (--frames)"), std::vector<uint64_t>{10});
    EXPECT_EQ(log.Count("frame", "begin tick"), 10u);
    EXPECT_EQ(log.Count("frame", "end tick; presented=true, image=2x2"), 10u);
}

TEST_F(FrameLoopTest, SpeedMultipliesStepsAndPumpsBeforeEachLaterTick) {
    clock_.step = 2 * kFrameStepSeconds + 0.001;  // two steps each pass
    settings_.speed = 3;
    settings_.tickLimit = 6;
    Run();
    EXPECT_EQ(ticks_, 6u);
    EXPECT_EQ(state_.passes, 1u);
    EXPECT_EQ(pumps_, 6);
}

// At --speed 4 a pass of two steps runs eight ticks and presents once: the display is
// composed for the presented picture and for each captured tick, not for every tick.
TEST_F(FrameLoopTest, SpeedComposesThePresentedAndTheCapturedTicksOnly) {
    OV::Test::TempDir folder;
    clock_.step = 2 * kFrameStepSeconds + 0.001;  // two steps each pass
    settings_.speed = 4;
    settings_.tickLimit = 16;
    settings_.capture.folder = folder.Path();
    settings_.capture.ticks = {3};
    Run();
    EXPECT_EQ(ticks_, 16u);
    EXPECT_EQ(state_.passes, 2u);
    EXPECT_EQ(presents_, 2);
    EXPECT_EQ(composes_, 3);  // ticks 3, 8 and 16
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "frame_3.bmp"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "frame_8.bmp"));
}

TEST_F(FrameLoopTest, SpeedTimesStepsDoesNotWrap) {
    clock_.step = 1.0;  // four steps: 4 x 2^30 is 2^32
    settings_.speed = 1u << 30;
    settings_.tickLimit = 3;
    quitAtPump_ = 10;  // a wrapped count (0 ticks a pass) ends by this quit instead of looping for ever
    Run();
    EXPECT_EQ(ticks_, 3u);
    EXPECT_EQ(state_.passes, 1u);
}

TEST_F(FrameLoopTest, ScriptedPressIsHeldForThreeTicksAndLoggedOnce) {
    LogRecorder log;
    clock_.step = kFrameStepSeconds;
    settings_.tickLimit = 9;
    settings_.presses = {{5, PadButton::Cross}, {6, PadButton::Up}};
    Run();
    for (uint64_t tick = 2; tick <= 9; ++tick) {
        const uint32_t expected = (tick >= 5 && tick <= 7 ? PadButton::Cross : 0) |
                                  (tick >= 6 && tick <= 8 ? PadButton::Up : 0);
        EXPECT_EQ(g_Seen[tick], expected) << "tick " << tick;
    }
    EXPECT_EQ(log.TicksOf("input", "pressed Cross"), std::vector<uint64_t>{5});
    EXPECT_EQ(log.TicksOf("input", "pressed Up"), std::vector<uint64_t>{6});
    EXPECT_EQ(ScriptedMaskAt(settings_.presses, 8), PadButton::Up);
}

TEST_F(FrameLoopTest, QuitBetweenTicksEndsAfterPresenting) {
    clock_.step = 1.0;
    quitAtPump_ = 3;  // the second pump inside the first pass
    Run();
    EXPECT_EQ(ticks_, 2u);
    EXPECT_EQ(presents_, 1);
}

TEST_F(FrameLoopTest, IdlePassPresentsThenEveryPassSleepsUntilTheNextTickIsDue) {
    // A clock that stands still unless the loop sleeps: the first pass has no tick
    // and still presents; every pass then waits for the next step and runs one tick.
    clock_.step = 0.0;
    settings_.tickLimit = 3;
    Run();
    const double step = kFrameStepSeconds;
    EXPECT_EQ(ticks_, 3u);
    EXPECT_EQ(state_.passes, 4u);
    EXPECT_EQ(composes_, 4);
    EXPECT_EQ(presents_, 4);
    ASSERT_EQ(sleptUntil_.size(), 3u);  // none after the last tick
    for (size_t i = 0; i < sleptUntil_.size(); ++i) EXPECT_NEAR(sleptUntil_[i], step * double(i + 1), 1e-12);
}

TEST_F(FrameLoopTest, SleepWaitsOnlyForWhatIsLeftOfTheStep) {
    clock_.step = 0.01;  // each pass: one step, 0.00332 s short of the next
    settings_.tickLimit = 4;
    Run();
    EXPECT_EQ(ticks_, 4u);
    ASSERT_GE(sleptUntil_.size(), 2u);
    // The first pass reads 0.01: no step. It sleeps until 0.01 + (step - 0.01).
    EXPECT_NEAR(sleptUntil_[0], kFrameStepSeconds, 1e-12);
}

TEST_F(FrameLoopTest, DisplayOffPresentsBlackAndCapturesBlack) {
    OV::Test::TempDir folder;
    displayOn_ = false;
    clock_.step = kFrameStepSeconds;
    settings_.tickLimit = 3;
    settings_.capture.folder = folder.Path();
    settings_.capture.ticks = {2};
    Run();
    EXPECT_EQ(blanks_, 3);
    EXPECT_EQ(presents_, 0);
    const std::string bmp = OV::Test::ReadFile(folder / "frame_2.bmp");
    ASSERT_GT(bmp.size(), 26u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    auto le32 = [&](size_t at) {
        return uint32_t(uint8_t(bmp[at])) | uint32_t(uint8_t(bmp[at + 1])) << 8 |
               uint32_t(uint8_t(bmp[at + 2])) << 16 | uint32_t(uint8_t(bmp[at + 3])) << 24;
    };
    EXPECT_EQ(le32(18), 320u);
    EXPECT_EQ(le32(22), 240u);
    EXPECT_FALSE(std::filesystem::exists(folder / "frame_1.bmp"));
    EXPECT_FALSE(std::filesystem::exists(folder / "frame_3.bmp"));
}

}  // namespace

namespace {

std::vector<uint64_t> g_ObservedTicks;
uint64_t g_FailFromTick = 0;

bool RecordObservedTick(void* trace, uint64_t tick, const HostPadState&) {
    EXPECT_EQ(trace, &g_ObservedTicks);
    g_ObservedTicks.push_back(tick);
    return g_FailFromTick == 0 || tick < g_FailFromTick;
}

TEST_F(FrameLoopTest, ATraceIsGivenEveryTickAndAFailedOneStopsTheLoop) {
    g_ObservedTicks.clear();
    g_FailFromTick = 0;
    clock_.step = 0.1;
    settings_.tickLimit = 6;
    GameHost host;
    GameInterface game = OV::Test::TestGame(PadReadingEntry);
    game.observeTick = RecordObservedTick;
    CreateGameHost(host, {.game = game});
    HostInput input;
    PrepareHostInput(input, OV::Test::QuietDevices(), settings_.useKeyboardAndGamepad);
    RunFrameLoop(settings_, host, input, nullptr, services_, state_);
    EXPECT_TRUE(g_ObservedTicks.empty());  // no trace: never called

    state_ = {};
    state_.gameplayTrace = &g_ObservedTicks;
    settings_.tickLimit = 12;
    RunFrameLoop(settings_, host, input, nullptr, services_, state_);
    EXPECT_EQ(g_ObservedTicks, (std::vector<uint64_t>{7, 8, 9, 10, 11, 12}));

    g_ObservedTicks.clear();
    g_FailFromTick = 14;
    settings_.tickLimit = 20;
    try {
        RunFrameLoop(settings_, host, input, nullptr, services_, state_);
        ADD_FAILURE() << "the loop went on after the trace failed";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "detailed gameplay trace failed");
    }
    EXPECT_EQ(g_ObservedTicks, (std::vector<uint64_t>{13, 14}));
    DestroyGameHost(host);
}

}  // namespace
