#include "core/host/GameFiber.h"

#include "core/host/GameHost.h"
#include "core/host/Sessions.h"
#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace OV::Core;
using OV::Test::LogRecorder;

namespace {

class FiberTest : public ::testing::Test {
protected:
    void SetUp() override { OV::Test::ResetHostGlobals(); }
    void TearDown() override {
        DestroyGameHost(host_);
        OV::Test::ResetHostGlobals();
    }
    void Start(GameEntry entry) { CreateGameHost(host_, {.entry = entry}); }
    void Tick(int times = 1) {
        for (int i = 0; i < times; ++i) GameHostTick(host_, HostPadState{}, true);
    }
    GameHost host_;
};

int gResumes = 0;

void ReturningEntry() { ++gResumes; }

TEST_F(FiberTest, ReturningEntryIsReportedOnce) {
    LogRecorder log;
    gResumes = 0;
    Start(ReturningEntry);
    Tick(3);
    EXPECT_EQ(gResumes, 1);
    EXPECT_EQ(host_.ticks, 3u);
    EXPECT_TRUE(GameFinished(host_));
    EXPECT_EQ(log.Count("fiber", "game entry returned"), 1u);
    EXPECT_EQ(log.Count("boot", "the game's main loop returned"), 1u);
    for (const OV::Test::LoggedLine& line : log.Lines()) {
        if (line.channel == "boot") {
            EXPECT_EQ(line.level, LogLevel::Warn);
        }
    }
}

std::vector<std::string> gTrail;

void YieldingEntry() {
    for (int i = 0;; ++i) {
        gTrail.push_back("run " + std::to_string(i) + (IsOnGameFiber() ? " on fiber" : " elsewhere"));
        YieldToHost();
    }
}

TEST_F(FiberTest, EachTickRunsTheGameToItsNextYield) {
    gTrail.clear();
    YieldToHost();  // outside a tick: nothing happens
    EXPECT_FALSE(IsOnGameFiber());
    Start(YieldingEntry);
    Tick(3);
    EXPECT_EQ(gTrail, (std::vector<std::string>{"run 0 on fiber", "run 1 on fiber", "run 2 on fiber"}));
    EXPECT_FALSE(GameFinished(host_));
    EXPECT_EQ(CurrentGameFiber(), nullptr);
}

void DeepEntry() {
    // Far more than a thread's usual 8 MiB of stack.
    volatile char block[12 << 20];
    for (size_t i = 0; i < sizeof block; i += 4096) block[i] = static_cast<char>(i);
    gResumes = block[4096 * 7];
    for (;;) YieldToHost();
}

TEST_F(FiberTest, StackHoldsSixteenMebibytes) {
    Start(DeepEntry);
    Tick();
    EXPECT_EQ(gResumes, static_cast<char>(4096 * 7));
}

void ThrowingEntry() {
    YieldToHost();
    throw std::runtime_error("broken invariant");
}

TEST_F(FiberTest, ExceptionReachesTheHostOnItsOwnStack) {
    Start(ThrowingEntry);
    Tick();
    EXPECT_THROW(
        {
            try {
                Tick();
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "broken invariant");
                throw;
            }
        },
        std::runtime_error);
    EXPECT_TRUE(GameFinished(host_));
    Tick();  // a finished game is not resumed again
}

TEST(FiberDeathTest, GuardPageStopsAStackOverflow) {
    GameFiber fiber;
    CreateGameFiber(fiber, ReturningEntry, 64 << 10);
    ASSERT_TRUE(fiber.created);
    EXPECT_DEATH(static_cast<volatile char*>(fiber.mapping)[100] = 1, "");
    DestroyGameFiber(fiber);
}

// ---- Sessions ---------------------------------------------------------------

struct Counted {
    ~Counted() { ++destroyed; }
    static inline int destroyed = 0;
};

int gTitleRuns = 0, gBattleRuns = 0, gClears = 0, gCancels = 0;
uint32_t gNestedResult = 0;

uint32_t TitleSession() {
    Counted alive;
    ++gTitleRuns;
    gNestedResult = RunSessions(TitleSession, TitleSession);
    WaitVBlank(0);
    if (gTitleRuns == 1) TransitionToBattle();
    WaitVBlank(0);
    return 7;  // the second title session ends the runner
}

uint32_t BattleSession() {
    Counted alive;
    ++gBattleRuns;
    WaitVBlank(2);
    TransitionToTitle();
}

uint32_t gRunnerResult = 0;

void SessionEntry() {
    gRunnerResult = RunSessions(TitleSession, BattleSession);
    for (;;) WaitVBlank(0);
}

TEST_F(FiberTest, SessionsMoveByNonLocalReturnAndKeepGlobals) {
    LogRecorder log;
    gTitleRuns = gBattleRuns = gClears = gCancels = 0;
    gNestedResult = 0;
    Counted::destroyed = 0;
    GetNeighbourServices().clearSessionTransitionState = [] { ++gClears; };
    GetNeighbourServices().cancelStagedResume = [] { ++gCancels; };

    Start(SessionEntry);
    Tick();  // title: first wait
    EXPECT_EQ(gNestedResult, kSessionRefused);
    EXPECT_TRUE(SessionRunning());
    Tick();  // title -> battle, battle's first wait
    EXPECT_EQ(gBattleRuns, 1);
    EXPECT_EQ(Counted::destroyed, 0);  // the title's frame was abandoned, not unwound
    Tick(2);  // battle -> title, second title's first wait
    EXPECT_EQ(gTitleRuns, 2);
    EXPECT_EQ(log.Count("boot", "native session transition: battle"), 1u);
    EXPECT_EQ(log.Count("boot", "native session transition: title"), 1u);
    EXPECT_EQ(gCancels, 1);  // only the way to the title drops a staged resume
    Tick(2);  // the second title session returns
    EXPECT_EQ(gRunnerResult, 7u);
    EXPECT_FALSE(SessionRunning());
    EXPECT_EQ(Counted::destroyed, 1);  // only the session that returned normally
    EXPECT_EQ(gCancels, 2);
    EXPECT_EQ(gClears, 4);  // start, two transitions, end
    EXPECT_FALSE(GameFinished(host_));
}

TEST(SessionDeathTest, TransitionWithoutRunnerAborts) {
    ResetSessionRunner();
    EXPECT_EQ(RunSessions(nullptr, BattleSession), kSessionRefused);
    EXPECT_DEATH(TransitionToTitle(), "");
    EXPECT_DEATH(TransitionToBattle(), "");
}

}  // namespace
