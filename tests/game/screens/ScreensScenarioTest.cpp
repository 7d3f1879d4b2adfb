// Through the real host, game fiber, session flow and in-game frame (stand-in rooms):
// a message window opens, types with its sound, waits, is read by one press and
// closes, while the HUD draws and slides out.
#include "content/ContentStore.h"
#include "core/host/GameHost.h"
#include "game/boot/GameServices.h"
#include "game/boot/SessionFlow.h"
#include "game/effects/EffectManager.h"
#include "game/field/Actor.h"
#include "game/field/InGameLoop.h"
#include "game/field/ViewContext.h"
#include "game/menu/MenuText.h"
#include "support/MenuDataBuilder.h"
#include "game/screens/BattleHud.h"
#include "game/screens/GameText.h"
#include "game/screens/MessageWindows.h"
#include "render/RenderState.h"
#include "support/HostTestSupport.h"
#include "support/RoomFileBuilder.h"
#include "support/ScreenDataBuilder.h"
#include "support/SoundCommandRecorder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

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
        for (const auto& [request, name] : {std::pair{kTitleProgram, "T.PRG"}, std::pair{kInGameProgramFirst, "G.PRG"},
                                            std::pair{kInGameProgramSecond, "S.PRG"}}) {
            data.otherRows += fmt::format("{}\t{}\traw\t{}\n", request.sector, request.bytes, name);
            OV::Test::WriteFile(dir_ / "disc" / name, std::string(request.bytes, 'x'));
        }
        // The zone a new game starts in, with one room.
        OV::Test::RoomFileSpec room;
        room.sections[10] = std::string(88, '\0');
        data.AddZone(1, {}, {OV::Test::BuildRoomFile(room)});
        data.Write(dir_.Path());
        ASSERT_TRUE(Content::LoadContentStore(dir_.Path()));
        game_ = InstallGameCore();
        game_.initModuleData = [] { return uint32_t{0}; };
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

}  // namespace
}  // namespace OV::Game
