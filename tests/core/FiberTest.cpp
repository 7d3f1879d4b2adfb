#include "core/host/GameFiber.h"

#include "core/host/GameHost.h"
#include "core/host/Sessions.h"
#include "support/HostTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace OV::Core;
using OV::Test::LogRecorder;

namespace {

int g_Clears = 0, g_Cancels = 0;

class FiberTest : public ::testing::Test {
protected:
    void SetUp() override { OV::Test::ResetHostGlobals(); }
    void TearDown() override {
        DestroyGameHost(host_);
        OV::Test::ResetHostGlobals();
    }
    void Start(GameEntry entry, SessionEntry title = nullptr, SessionEntry battle = nullptr) {
        GameInterface game = OV::Test::TestGame(entry, title, battle);
        game.clearSessionTransitionState = [] { ++g_Clears; };
        game.cancelStagedResume = [] { ++g_Cancels; };
        CreateGameHost(host_, {.game = game});
    }
    void Tick(int times = 1) {
        for (int i = 0; i < times; ++i) GameHostTick(host_, HostPadState{}, true);
    }
    GameHost host_;
};

int g_Resumes = 0;

void ReturningEntry() { ++g_Resumes; }

// Bytes between a frame of the fiber and the top of its stack.
size_t DepthOnFiber() {
    const GameFiber& fiber = *CurrentGameFiber();
    const char* top = static_cast<const char*>(fiber.mapping) + fiber.mappingBytes;
    return static_cast<size_t>(top - static_cast<const char*>(__builtin_frame_address(0)));
}

TEST_F(FiberTest, ReturningEntryIsReportedOnce) {
    LogRecorder log;
    g_Resumes = 0;
    Start(ReturningEntry);
    Tick(3);
    EXPECT_EQ(g_Resumes, 1);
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

std::vector<std::string> g_Trail;

void YieldingEntry() {
    for (int i = 0;; ++i) {
        g_Trail.push_back("run " + std::to_string(i) + (IsOnGameFiber() ? " on fiber" : " elsewhere"));
        YieldToHost();
    }
}

TEST_F(FiberTest, EachTickRunsTheGameToItsNextYield) {
    g_Trail.clear();
    YieldToHost();  // outside a tick: nothing happens
    EXPECT_FALSE(IsOnGameFiber());
    Start(YieldingEntry);
    Tick(3);
    EXPECT_EQ(g_Trail, (std::vector<std::string>{"run 0 on fiber", "run 1 on fiber", "run 2 on fiber"}));
    EXPECT_FALSE(GameFinished(host_));
    EXPECT_EQ(CurrentGameFiber(), nullptr);
}

void DeepEntry() {
    // Far more than a thread's usual 8 MiB of stack.
    volatile char block[12 << 20];
    for (size_t i = 0; i < sizeof block; i += 4096) block[i] = static_cast<char>(i);
    g_Resumes = block[4096 * 7];
    for (;;) YieldToHost();
}

TEST_F(FiberTest, StackHoldsSixteenMebibytes) {
    Start(DeepEntry);
    Tick();
    EXPECT_EQ(g_Resumes, static_cast<char>(4096 * 7));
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

size_t g_RestartDepth = 0;
int g_Restarts = 0;

void RestartedEntry() {
    ++g_Restarts;
    g_RestartDepth = DepthOnFiber();
    for (;;) YieldToHost();
}

void Deep(int levels) {
    volatile char pad[512];
    pad[0] = static_cast<char>(levels);
    if (levels < 0) return;  // (never: the restart leaves the stack)
    if (levels > 0)
        Deep(levels - 1);
    else
        RestartGameFiber(RestartedEntry);
    pad[1] = pad[0];  // keeps the call from becoming a jump
}

void DeepRestartingEntry() {
    YieldToHost();
    Deep(1000);  // about 0.5 MiB down the stack
}

TEST_F(FiberTest, RestartStartsTheEntryOnAFreshStackInTheSameTick) {
    g_Restarts = 0;
    g_RestartDepth = 0;
    Start(DeepRestartingEntry);
    Tick();
    EXPECT_EQ(g_Restarts, 0);
    Tick();
    EXPECT_EQ(g_Restarts, 1);  // within the tick that left the old stack
    EXPECT_LT(g_RestartDepth, size_t{64} << 10);  // at the top of the stack, not below the dropped frames
    Tick(3);
    EXPECT_EQ(g_Restarts, 1);
    EXPECT_FALSE(GameFinished(host_));
}

// ---- Sessions ---------------------------------------------------------------

struct Counted {
    ~Counted() { ++destroyed; }
    static inline int destroyed = 0;
};

int g_TitleRuns = 0, g_BattleRuns = 0;
uint32_t g_NestedResult = 0;
uint32_t g_RunnerResult = 0;
bool g_AfterRunner = false;

uint32_t TitleSession() {
    Counted alive;
    ++g_TitleRuns;
    g_NestedResult = RunSessions();
    WaitVBlank(0);
    if (g_TitleRuns == 1) TransitionToBattle();
    WaitVBlank(0);
    return 7;  // the second title session ends the runner
}

uint32_t BattleSession() {
    Counted alive;
    ++g_BattleRuns;
    WaitVBlank(2);
    TransitionToTitle();
}

void SessionEntry() {
    Counted alive;
    g_RunnerResult = RunSessions();
    g_AfterRunner = true;  // a session change leaves this frame for good
    for (;;) WaitVBlank(0);
}

TEST_F(FiberTest, SessionsMoveByFiberRestartAndKeepGlobals) {
    LogRecorder log;
    g_TitleRuns = g_BattleRuns = g_Clears = g_Cancels = 0;
    g_NestedResult = g_RunnerResult = 0;
    g_AfterRunner = false;
    Counted::destroyed = 0;

    Start(SessionEntry, TitleSession, BattleSession);
    Tick();  // title: first wait
    EXPECT_EQ(g_NestedResult, kSessionRefused);
    EXPECT_TRUE(SessionRunning());
    Tick();  // title -> battle, battle's first wait
    EXPECT_EQ(g_BattleRuns, 1);
    EXPECT_EQ(Counted::destroyed, 0);  // the title's and the entry's frames were dropped, not unwound
    Tick(2);  // battle -> title, second title's first wait
    EXPECT_EQ(g_TitleRuns, 2);
    EXPECT_EQ(log.Count("boot", "native session transition: battle"), 1u);
    EXPECT_EQ(log.Count("boot", "native session transition: title"), 1u);
    EXPECT_EQ(g_Cancels, 1);  // only the way to the title drops a staged resume
    EXPECT_FALSE(GameFinished(host_));
    Tick(2);  // the second title session returns: it was started by a change, so the fiber ends
    EXPECT_FALSE(SessionRunning());
    EXPECT_TRUE(GameFinished(host_));
    EXPECT_EQ(Counted::destroyed, 1);  // only the session that returned normally
    EXPECT_EQ(g_Cancels, 2);
    EXPECT_EQ(g_Clears, 4);  // start, two transitions, end
    EXPECT_FALSE(g_AfterRunner);
    EXPECT_EQ(log.Count("fiber", "game entry returned"), 1u);
}

uint32_t ReturningTitle() { return 5; }

void RunnerThenWait() {
    g_RunnerResult = RunSessions();
    g_AfterRunner = true;
    for (;;) WaitVBlank(0);
}

TEST_F(FiberTest, TitleThatReturnsGivesItsResultToTheEntry) {
    g_RunnerResult = 0;
    g_AfterRunner = false;
    Start(RunnerThenWait, ReturningTitle);
    Tick();
    EXPECT_EQ(g_RunnerResult, 5u);
    EXPECT_TRUE(g_AfterRunner);
    EXPECT_FALSE(SessionRunning());
    EXPECT_FALSE(GameFinished(host_));
}

int g_OwnTitleRuns = 0, g_Finished = 0;

uint32_t OwnTitle() {
    if (++g_OwnTitleRuns == 1) TransitionToBattle();
    return 0;
}
uint32_t OwnBattle() { TransitionToTitle(); }
uint32_t InterfaceTitle() {
    ADD_FAILURE() << "the interface's title entry ran";
    return 0;
}

TEST_F(FiberTest, OtherSessionEntriesAreRestartedAtAndTheFinishStepRunsOnce) {
    g_OwnTitleRuns = g_Finished = 0;
    Start([] { (void)RunSessionsWith({OwnTitle, OwnBattle, [] { ++g_Finished; }}); }, InterfaceTitle, InterfaceTitle);
    Tick(4);
    EXPECT_EQ(g_OwnTitleRuns, 2) << "restarted at the given title entry after the battle";
    EXPECT_EQ(g_Finished, 1) << "on the fiber start whose session returned";
    EXPECT_FALSE(SessionRunning());
    EXPECT_TRUE(GameFinished(host_));
}

TEST(SessionDeathTest, TransitionWithoutRunnerAborts) {
    ResetSessionRunnerState();
    EXPECT_EQ(RunSessions(), kSessionRefused);  // no game bound
    EXPECT_DEATH(TransitionToTitle(), "");
    EXPECT_DEATH(TransitionToBattle(), "");
    EXPECT_DEATH(RestartGameFiber(ReturningEntry), "");  // off the fiber there is no stack to leave
}

}  // namespace
