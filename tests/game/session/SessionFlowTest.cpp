#include "game/session/SessionFlow.h"

#include "content/ContentStore.h"
#include "core/host/GameHost.h"
#include "game/base/SessionRequest.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/Pads.h"
#include "game/base/TestSeams.h"
#include "game/base/SaveBlock.h"
#include "game/base/ViewContext.h"
#include "game/save/SaveScreenResources.h"
#include "game/session/GameServices.h"
#include "render/gpu/SoftwareGpu.h"
#include "support/HostTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace OV::Game {
namespace {

std::vector<std::string> g_Calls;
int g_InGameRuns = 0;

void Note(std::string call) { g_Calls.push_back(std::move(call)); }

// What the program load area holds: the marker byte each program file is made of.
std::string LoadedPrograms() {
    const uint8_t* area = ProgramLoadArea();
    std::string loaded(1, static_cast<char>(area[0]));
    if (area[kSecondLoadAreaOffset] != 0) loaded += static_cast<char>(area[kSecondLoadAreaOffset]);
    return loaded;
}

// The in-game loop of the test: the first run moves to the battle session, the
// second returns to the title, the third shows the ending.
void InGameLoop() {
    ++g_InGameRuns;
    Note("in-game " + std::to_string(g_InGameRuns) + " " + LoadedPrograms());
    ProgramLoadArea()[kSecondLoadAreaOffset] = 0;
    ResetGameHeap();  // only a title initialisation makes it again
    Core::WaitVBlank(0);
    if (g_InGameRuns == 1) EnterBattleSession();
    if (g_InGameRuns == 2) ReturnToTitle();
    if (g_InGameRuns == 3) {
        Save::g_RoomPlacementRecord.zone = 7;  // the room the game is cleared in
        Save::g_RoomPlacementRecord.room = 9;
        RunEndingAndReturnToTitle();
    }
    for (;;) Core::WaitVBlank(0);
}

// The session flow on the game fiber with the program files in a data folder
// (each file made of one marker byte) and the unbuilt subsystems recorded.
class SessionFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        OV::Test::ResetHostGlobals();
        ResetAllGameState();
        g_Calls.clear();
        g_InGameRuns = 0;
        std::string manifest = "lba\tsize\tform\tpath\n";
        for (const auto& [request, marker] : {std::pair{kTitleProgram, 'T'}, std::pair{kInGameProgramFirst, 'G'},
                                              std::pair{kInGameProgramSecond, 'S'}, std::pair{kEndingProgram, 'E'}}) {
            const std::string name = std::string(1, marker) + ".PRG";
            manifest += fmt::format("{}\t{}\traw\t{}\n", request.sector, request.bytes, name);
            OV::Test::WriteFile(dir_ / "disc" / name, std::string(request.bytes, marker));
        }
        OV::Test::WriteFile(dir_ / "files.tsv", manifest);
        ASSERT_TRUE(Content::LoadContentStore(dir_.Path()));

        TestSeams& seams = g_TestSeams;
        seams.inGameLoop = InGameLoop;
        seams.titleMenu = [] {
            const bool displayOn = Render::GetSoftwareGpu().display.enabled;
            const bool heap = g_GameHeap.unitCount == kGameHeapArenaBytes / kGameHeapUnit - 1;
            Note(fmt::format("title menu {}{}{}", displayOn ? "display on, " : "", heap ? "heap, " : "",
                             LoadedPrograms()));
            return uint32_t{2};
        };
        // The ending sees the game's state collected for the clear save, the session left.
        seams.endingProgram = [] {
            Note(fmt::format("ending {}, saved at {}/{}{}", LoadedPrograms(), g_SaveBlockPlacement.zone,
                             g_SaveBlockPlacement.room, g_Session.inGameSessionActive ? ", in game" : ""));
        };
        // The centred picture turns the display on; kept off here to see the flow's own display switches.
        seams.centeredImage = [] {};
        game_ = InstallGameCore();
        game_.entry = GameMain;
        game_.initModuleData = [] { return OV::Core::Status{}; };
    }
    void TearDown() override {
        DestroyGameHost(host_);
        OV::Test::ResetHostGlobals();
        ResetAllGameState();
    }
    void RunUntilInGameRuns(int runs) {
        if (!host_.fiber) CreateGameHost(host_, {.game = game_});
        for (int tick = 0; tick < 2000 && g_InGameRuns < runs; ++tick) GameHostTick(host_, {}, true);
        ASSERT_EQ(g_InGameRuns, runs);
    }

    OV::Test::TempDir dir_;
    Content::ScopedContentStore scope_;
    Core::GameInterface game_;
    Core::GameHost host_;
};

TEST_F(SessionFlowTest, GameMainMovesThroughTitleBattleAndEnding) {
    OV::Test::LogRecorder log;
    Render::GetSoftwareGpu().display.enabled = true;
    g_PlayTime = {1, 2, 3, 4};
    RunUntilInGameRuns(4);
    EXPECT_FALSE(GameFinished(host_));

    // Title (title program, then the in-game programs), battle (in-game programs
    // again), title after the return, title after the ending; the display is off
    // from the start.
    EXPECT_EQ(g_Calls, (std::vector<std::string>{
                           "title menu heap, T", "in-game 1 GS",  // title
                           "in-game 2 GS",                         // battle
                           "title menu heap, T", "in-game 3 GS",  // back to the title
                           "ending E, saved at 7/9",               //
                           "title menu heap, T", "in-game 4 GS",  // after the ending
                       }));
    EXPECT_FALSE(g_Session.endingClearPending);  // cleared again by the title after the ending
    EXPECT_EQ(g_SessionRequest.target, SessionTarget::None) << "each change is prepared once";
    EXPECT_TRUE(g_Session.inGameSessionActive);
    EXPECT_EQ(g_Session.sessionStartKind, 2u);
    EXPECT_TRUE(g_Pads.softResetEnabled);
    EXPECT_EQ(g_PlayTime.hours + g_PlayTime.minutes, 0);  // cleared by the title initialisation
    EXPECT_EQ(log.Count("boot", "native session transition: battle"), 1u);
    EXPECT_EQ(log.Count("boot", "native session transition: title"), 2u);
}

TEST_F(SessionFlowTest, SoftResetReturnsToTheTitle) {
    OV::Test::LogRecorder log;
    // An in-game loop that only reads its pads.
    g_TestSeams.inGameLoop = [] {
        ++g_InGameRuns;
        for (;;) {
            ReadPads();
            Core::WaitVBlank(0);
        }
    };
    RunUntilInGameRuns(1);
    Core::HostPadState six;
    six.buttons = 0x90F;  // L2, R2, L1, R1, Start, Select
    for (int tick = 1; tick <= 40; ++tick)
        GameHostTick(host_, tick >= 10 && tick <= 12 ? six : Core::HostPadState{}, true);
    RunUntilInGameRuns(2);
    // The second title menu also sees the second load area the in-game programs left.
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"title menu heap, T", "title menu heap, TS"}));
    EXPECT_EQ(log.Count("boot", "native session transition: title"), 1u);
}

}  // namespace
}  // namespace OV::Game
