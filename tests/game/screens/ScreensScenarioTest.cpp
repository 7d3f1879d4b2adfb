// Through the real host, game fiber, session flow and in-game frame (stand-in rooms):
// a message window opens, types with its sound, waits, is read by one press and
// closes, while the HUD draws and slides out.
#include "content/ContentStore.h"
#include "core/host/GameHost.h"
#include "game/base/SessionRequest.h"
#include "game/base/Actor.h"
#include "game/base/FileLoad.h"
#include "game/base/InGameState.h"
#include "game/base/ScriptFlags.h"
#include "game/base/TestSeams.h"
#include "game/base/ViewContext.h"
#include "game/effects/EffectManager.h"
#include "game/ui/MenuText.h"
#include "game/screens/BattleHud.h"
#include "game/screens/Ending.h"
#include "game/ui/GameText.h"
#include "game/ui/MessageWindows.h"
#include "game/screens/TitleScreen.h"
#include "game/session/GameServices.h"
#include "game/session/SessionFlow.h"
#include "render/RenderState.h"
#include "support/ProgramFiles.h"
#include "support/HostTestSupport.h"
#include "support/MenuDataBuilder.h"
#include "support/RoomFileBuilder.h"
#include "support/ScreenDataBuilder.h"
#include "support/SoundCommandRecorder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

namespace OV::Game {
namespace {

int32_t Frames() { return static_cast<int32_t>(g_EffectManager.framesStepped); }

class ScreensScenarioTest : public ::testing::Test {
protected:
    void SetUp() override {
        OV::Test::ResetHostGlobals();
        ResetAllGameState();
        Render::ResetRenderState();
        OV::Test::RoomDataFolder data;
        OV::Test::AddProgramFiles(data, dir_.Path());
        // The ending program, the tally's result pictures and the rank 0 picture.
        data.otherRows += fmt::format("{}\t{}\traw\tENDING.PRG\n", kEndingProgram.sector, kEndingProgram.bytes);
        OV::Test::WriteFile(dir_ / "disc" / "ENDING.PRG", std::string(kEndingProgram.bytes, '\0'));
        const auto rowOf = [&](uint32_t sector, const std::vector<uint8_t>& bytes, const std::string& name) {
            data.otherRows += fmt::format("{}\t{}\traw\t{}\n", sector, bytes.size(), name);
            OV::Test::WriteFile(dir_ / "disc" / name, std::string(bytes.begin(), bytes.end()));
        };
        rowOf(86332, OV::Test::ResultPictureFile(100352, {}), "RESULT.BIN");
        std::vector<uint8_t> rank = OV::Test::TimFile(0, 0, 8, 4, 0x4321);
        rank.resize(145408, 0);  // the tally reads the whole rank picture file
        rowOf(86381, rank, "RANK00.TIM");
        // The zone a new game starts in, with one room.
        OV::Test::RoomFileSpec room;
        room.sections[10] = std::string(88, '\0');
        data.AddZone(1, {}, {OV::Test::BuildRoomFile(room)});
        data.Write(dir_.Path());
        ASSERT_TRUE(Content::LoadContentStore(dir_.Path()));
        game_ = InstallGameCore();
        game_.initModuleData = [] { return OV::Core::Status{}; };
    }
    void TearDown() override {
        DestroyGameHost(host_);
        g_PlayerActor = nullptr;
        OV::Test::ResetHostGlobals();
        ResetAllGameState();
        Render::ResetRenderState();
    }
    void Tick(int ticks, Core::HostPadState pad = {}) {
        if (!host_.fiber) CreateGameHost(host_, {.game = game_});
        for (int i = 0; i < ticks; ++i) GameHostTick(host_, pad, true);
    }
    // One game frame (two ticks at two blanks per frame) with the pad held throughout.
    void Frame(Core::HostPadState pad = {}) {
        const int32_t before = Frames();
        for (int i = 0; i < 8 && Frames() == before; ++i) Tick(1, pad);
    }

    OV::Test::TempDir dir_;
    Content::ScopedContentStore scope_;
    Core::GameInterface game_;
    Core::GameHost host_;
    Actor player_{};
    ActorStats stats_{};
};

TEST_F(ScreensScenarioTest, AWindowTypesWaitsIsReadAndClosesWhileTheHudSlidesOut) {
    // The title screen first: its splash, then Start pressed every few ticks skips the movie
    // and picks New Game on the menu's first row.
    int ticks = 0;
    for (; ticks < 8000 && Frames() == 0; ++ticks) {
        Core::HostPadState pad{};
        pad.buttons = ticks % 8 < 4 ? 0x0800 : 0;
        pad.pressed = ticks % 8 == 0 ? 0x0800 : 0;
        Tick(1, pad);
    }
    ASSERT_GT(Frames(), 0);
    EXPECT_GT(ticks, 364);  // the first visit's splash: its first image cannot be skipped
    EXPECT_EQ(g_Session.sessionStartKind, 0u);
    EXPECT_EQ(g_StartLocation.zone, 1);
    for (int i = 0; i < 40; ++i) Frame();  // past the fade-in
    OV::Test::InstallSfxRecorder();
    OV::Test::InstallHudLayout();
    stats_.hp = stats_.maximumHp = 50;
    player_.stats = &stats_;
    g_PlayerActor = &player_;

    static const std::vector<uint8_t> text = OV::Test::GameTextOf("Hello", {kTextWaitMark});
    std::vector<uint8_t> typed{kTextTypingSound, 21};
    typed.insert(typed.end(), text.begin(), text.end());
    ConfigureMessageWindow(0, 0x0010, 40, 150, 12, 2, 100, 180);  // 4 steps
    int32_t opening = 0;
    while (g_MessageWindows[0].openState != 5 && opening < 20) Frame(), ++opening;
    EXPECT_EQ(opening, 4);
    ASSERT_EQ(SetMessageWindowText(0, typed), 0);

    // The HUD draws each frame ("RISK  ZERO" with a RISK of 0) until it has slid out.
    OV::Test::InstallLabelFont();
    SetHudHidden(1);
    int32_t frames = 0, labels = 0;
    while (SetMessageWindowText(0, {}) != 0 && frames < 30 && (g_MessageWindows[0].typingPosition < 6 || frames < 8)) {
        Frame(), ++frames;
        for (const OV::Test::LabelRun& run : OV::Test::LabelRuns(g_CurrentOrderingTable->data() + kChainHeadEntry))
            labels += run.glyphs == 10 ? 1 : 0;
    }
    EXPECT_EQ(g_HudState.slideOffset, kHudSlideOut);
    EXPECT_EQ(labels, 3);  // 8, 16, 24 pixels; then not drawn
    // Five glyphs typed one per frame, each with the typing sound; then the wait mark holds.
    EXPECT_EQ(OV::Test::g_RecordedSfx, std::vector<int32_t>(5, 21));
    EXPECT_EQ(SetMessageWindowText(0, {}), -1);
    Frame();
    EXPECT_EQ(SetMessageWindowText(0, {}), -1);
    Core::HostPadState circle{};
    circle.buttons = 0x20;
    Frame(circle);
    EXPECT_EQ(g_MessageWindows[0].typingPosition, kTypingRead);
    EXPECT_EQ(SetMessageWindowText(0, {}), 0);

    int32_t closing = 0;
    while (CloseMessageWindow(0) != 0 && closing < 20) Frame(), ++closing;
    EXPECT_EQ(closing, 8);
    EXPECT_EQ(g_MessageWindows[0].openState, 0);
}

int32_t g_TitleMenuCalls = 0;
bool g_InGame = false;

TEST_F(ScreensScenarioTest, TheEndingReturnsToTheTitle) {
    // The battle session goes straight to the ending (as its script opcode does); the
    // title menu counts its frames.
    g_TitleMenuCalls = 0;
    g_InGame = false;
    g_TestSeams.titleMenu = [] {
        ++g_TitleMenuCalls;
        return RunTitleMenu();
    };
    g_TestSeams.inGameLoop = [] {
        g_InGame = true;
        RunEndingAndReturnToTitle();
    };
    // Every embedded image valid, a sequence that ends at once.
    g_EndingModule.fill(0);
    const std::vector<uint8_t> tim = OV::Test::TimFile(0, 0, 4, 2, 0x1111, 16, 0x2222, 0);
    for (uint32_t offset : kEmbeddedTimOffsets) std::memcpy(g_EndingModule.data() + offset, tim.data(), tim.size());
    g_EndingModule[kEndingSequenceOffset] = 1;
    g_EndingModule[kEndingSequenceOffset + 1] = 255;

    // Start every few ticks: New Game on the title, the skip, then the tally's press.
    int32_t titleBefore = 0, ticks = 0;
    for (; ticks < 30000; ++ticks) {
        Core::HostPadState pad{};
        const uint32_t button = g_InGame && ticks % 32 >= 16 ? 0x0020u : 0x0800u;
        pad.buttons = ticks % 8 < 4 ? button : 0;
        pad.pressed = ticks % 8 == 0 ? button : 0;
        Tick(1, pad);
        if (!g_InGame) titleBefore = g_TitleMenuCalls;
        if (g_InGame && g_TitleMenuCalls > titleBefore) break;
    }
    ASSERT_TRUE(g_InGame) << "a new game was started";
    EXPECT_GT(g_TitleMenuCalls, titleBefore) << "the title menu runs again after the ending";
    EXPECT_EQ(GetScriptFlag(0), 1) << "the clear is recorded: the next round";
    EXPECT_EQ(g_StartLocation.zone, 1);
    EXPECT_NE(g_EndingState.done, 0) << "the ending ran its sequence to its end";
    g_EndingModule.fill(0);
    ResetTestSeams();
}

}  // namespace
}  // namespace OV::Game
