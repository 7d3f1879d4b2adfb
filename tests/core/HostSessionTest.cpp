#include "core/host/SessionGlue.h"

#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace OV::Core;

namespace {

std::vector<std::string> gCalls;
int gInGameRuns = 0;
int32_t gPendingPolls = 0;

void Note(std::string call) { gCalls.push_back(std::move(call)); }

// The in-game loop of the test: the first run moves to the battle session, the
// second returns to the title, the third shows the ending.
void InGameLoop() {
    ++gInGameRuns;
    Note("in-game " + std::to_string(gInGameRuns));
    WaitVBlank(0);
    if (gInGameRuns == 1) EnterBattleSession();
    if (gInGameRuns == 2) ReturnToTitle();
    if (gInGameRuns == 3) RunEndingAndReturnToTitle();
    for (;;) WaitVBlank(0);
}

class HostSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        OV::Test::ResetHostGlobals();
        gCalls.clear();
        gInGameRuns = 0;
        NeighbourServices& services = GetNeighbourServices();
        services.runInGameLoop = InGameLoop;
        services.runTitleMenu = [] {
            Note("title menu");
            return uint32_t{2};
        };
        services.initGameHeap = [](uint8_t*, size_t bytes) { Note("heap " + std::to_string(bytes)); };
        services.claimFileLoadSlot = [](uint32_t sector, uint32_t bytes) {
            Note("load " + std::to_string(sector) + " " + std::to_string(bytes));
            gPendingPolls = 2;
            return int32_t{5};
        };
        services.fileLoadSlotState = [](int32_t) { return gPendingPolls-- > 0 ? int32_t{1} : int32_t{4}; };
        services.runEnding = [] { Note("ending"); };
        services.setDisplayEnabled = [](bool on) { Note(on ? "display on" : "display off"); };
    }
    void TearDown() override {
        DestroyGameHost(host_);
        OV::Test::ResetHostGlobals();
    }
    GameHost host_;
};

size_t CountOf(const std::string& call) { return static_cast<size_t>(std::count(gCalls.begin(), gCalls.end(), call)); }

TEST_F(HostSessionTest, GameMainMovesThroughTitleBattleAndEnding) {
    OV::Test::LogRecorder log;
    CreateGameHost(host_, {.entry = GameMain});
    GetPlayTimeClock() = {1, 2, 3, 4};
    for (int tick = 0; tick < 60 && gInGameRuns < 4; ++tick) GameHostTick(host_, {}, true);
    ASSERT_EQ(gInGameRuns, 4);
    EXPECT_FALSE(GameFinished(host_));

    // Title (title program, then the in-game program), battle (in-game program
    // again), title after the return, title after the ending.
    EXPECT_EQ(CountOf("load 256000 555008"), 3u);
    EXPECT_EQ(CountOf("load 1100 579584"), 4u);
    EXPECT_EQ(CountOf("load 269000 475136"), 1u);
    EXPECT_EQ(CountOf("heap 16777216"), 3u);   // one title initialisation per title session
    EXPECT_EQ(CountOf("title menu"), 3u);
    EXPECT_EQ(CountOf("ending"), 1u);
    EXPECT_EQ(std::vector<std::string>(gCalls.begin(), gCalls.begin() + 6),
              (std::vector<std::string>{"display off", "heap 16777216", "load 256000 555008", "title menu",
                                        "load 1100 579584", "load 1383 8192"}));

    const SessionGlobals& session = GetSessionGlobals();
    EXPECT_FALSE(session.endingClearPending);  // cleared again by the title after the ending
    EXPECT_TRUE(session.inGameSessionActive);
    EXPECT_EQ(session.sessionStartKind, 2u);
    EXPECT_TRUE(GetPadGlobals().softResetEnabled);
    const PlayTimeClock& clock = GetPlayTimeClock();
    EXPECT_EQ(clock.hours + clock.minutes + clock.seconds, 0);  // cleared by the title initialisation
}

TEST_F(HostSessionTest, SoftResetReturnsToTheTitle) {
    OV::Test::LogRecorder log;
    // An in-game loop that only reads its pads.
    GetNeighbourServices().runInGameLoop = [] {
        ++gInGameRuns;
        for (;;) {
            ReadPads();
            WaitVBlank(0);
        }
    };
    CreateGameHost(host_, {.entry = GameMain});
    HostPadState six;
    six.buttons = 0x90F;  // L2, R2, L1, R1, Start, Select
    for (int tick = 1; tick <= 40; ++tick) GameHostTick(host_, tick >= 10 && tick <= 12 ? six : HostPadState{}, true);
    EXPECT_EQ(gInGameRuns, 2);
    EXPECT_EQ(CountOf("title menu"), 2u);
    EXPECT_EQ(log.Count("boot", "native session transition: title"), 1u);
}

}  // namespace
