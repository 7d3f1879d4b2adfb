#include "game/menu/MenuDrive.h"

#include "MenuTestSupport.h"
#include "game/base/Actor.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/OptionSettings.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/effects/ScreenEffect.h"
#include "game/ui/HudPrimitives.h"
#include "game/ui/MenuDrawing.h"
#include "game/ui/MenuModuleData.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/MessageWindows.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace OV::Game {
namespace {

class MenuDriveTest : public OV::Test::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        OV::Test::InstallMenuDisc();
        backdrop_ = OV::Test::BackdropRuns({{4, {0x01020304, 0x05060708}}, {100, {9}}});
        palette_.assign(256, 0x1234);
        g_MenuModuleTables.backdropTable = backdrop_;
        g_MenuModuleTables.backdropPalette = palette_;
        frame_.emplace();
    }
    void TearDown() override {
        frame_.reset();
        MenuTest::TearDown();
    }
    void Frame(uint32_t pressed = 0, uint32_t repeat = 0) {
        ServiceFileLoadSlots();
        frame_->Restart();
        g_Pads.pressed = pressed;
        g_Pads.repeat = pressed | repeat;
        UpdateInGameMenu();
        g_Pads.pressed = g_Pads.repeat = 0;
    }
    // The hand cursors linked into the frame's front entry this frame.
    static std::vector<uint32_t> Hands() {
        std::vector<uint32_t> hands;
        const Render::PacketTag* p = g_ViewContext.frontEntry;
        const Render::PacketTag* end = g_CurrentOrderingTable->data() + 1;
        for (int steps = 0; p != nullptr && p != end && steps < 5000; ++steps) {
            if (Render::PacketLength(*p) == 5 && p[1] == kMenuArtDrawMode && (p[4] & 0xFFFF) == ((48u << 8) | 32u))
                hands.push_back(p[3]);
            p = Render::ResolvePacketIndex(Render::PacketLink(*p));
        }
        return hands;
    }
    int32_t FramesUntilState(uint8_t state, int32_t limit = 80) {
        int32_t n = 0;
        while (g_MenuDrive.state != state && n < limit) Frame(), ++n;
        return n;
    }
    std::optional<OV::Test::MenuFrameFixture> frame_;
    std::vector<uint32_t> backdrop_;
    std::vector<uint16_t> palette_;
};

TEST_F(MenuDriveTest, ThePauseMenuOpensRunsARowAndCloses) {
    // Row 7's screen finishes at once here (the framework's part of the round trip).
    const MenuScreen kept = g_MenuRowScreens[7];
    g_MenuRowScreens[7] = [](uint8_t*) -> int32_t { return 1; };
    struct Restore {
        MenuScreen screen;
        ~Restore() { g_MenuRowScreens[7] = screen; }
    } restore{kept};
    // Rows 4, 5, 7, 8 and 10 (windows 3, 4, 6, 7, 9) are enabled.
    ASSERT_EQ(OpenInGameMenu(0, 0), 1);
    EXPECT_EQ(g_MenuStatusBlock.status, 1);
    EXPECT_EQ(g_MenuDrive.openingCounter, -(9 + 5));
    ASSERT_NE(g_MenuWindowBlock, nullptr);

    // The rows fly in while the main module loads: delays 9, 10, ... less one.
    Frame();
    EXPECT_EQ(g_MenuDrive.loadPending, 1);
    EXPECT_EQ(GetMenuWindow(3)->x, 194 + 64);
    EXPECT_EQ(GetMenuWindow(4)->x, 194 + 96);
    EXPECT_EQ(GetMenuWindow(4)->y, 34);
    EXPECT_EQ(GetMenuWindow(6)->y, 50);
    EXPECT_EQ(GetMenuWindow(5)->state, kWindowFree);
    for (int i = 0; i < 16; ++i) Frame();
    ASSERT_FALSE(OV::Test::MenuDiscReads().empty());
    EXPECT_EQ(OV::Test::MenuDiscReads()[0].sector, 85000);
    EXPECT_EQ(OV::Test::MenuDiscReads()[0].bytes, 30u * 2048);
    EXPECT_EQ(g_MenuDrive.loadPending, 0);
    EXPECT_EQ(g_MenuDrive.backdrop, nullptr);  // built, uploaded and given back
    EXPECT_EQ(g_MenuDraw.backdropDepth, -4);
    EXPECT_EQ(GetMenuWindow(3)->x, 194);
    EXPECT_EQ(GetMenuWindow(9)->x, 194);
    EXPECT_EQ(g_MenuDrive.steps[0], 3);

    // Down passes the disabled row 6.
    Frame(0, kPadDown);
    Frame(0, kPadDown);
    EXPECT_EQ(g_MenuDrive.steps[0], 6);
    EXPECT_EQ(GetMenuWindow(6)->selected, 1);
    EXPECT_EQ(GetMenuWindow(4)->selected, 0);
    EXPECT_EQ(Hands(), std::vector<uint32_t>{PackScreenXY(180, 10 + 16 * 2)});  // the third row shown

    // Circle opens row 7's screen: its row moves up, its module loads, the screen
    // finishes and the main menu comes back on the same row.
    Frame(kPadCircle);
    EXPECT_EQ(g_MenuDrive.state, 7 | kMenuFromMainMenu);
    EXPECT_LT(FramesUntilState(0), 80);
    bool read = false;
    for (const auto& r : OV::Test::MenuDiscReads()) read |= r.sector == 85126 && r.bytes == 18u * 2048;
    EXPECT_TRUE(read);
    EXPECT_EQ(g_MenuDrive.steps[0], 6);
    EXPECT_EQ(g_MenuDrive.steps[7], 0);
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(GetMenuWindow(6)->selected, 1);

    // Cross: five frames of slide-out, then 127, then closed with status 2.
    Frame(kPadCross);
    EXPECT_EQ(g_MenuDrive.state, kMenuClosing);
    EXPECT_EQ(FramesUntilState(kMenuCloseRequested), 5);
    EXPECT_EQ(g_MenuStatusBlock.status, 1);
    Frame();
    EXPECT_EQ(g_MenuDrive.state, kMenuClosed);
    EXPECT_EQ(g_MenuStatusBlock.status, 2);
    FreeMenuWindows();
    EXPECT_EQ(g_MenuWindowBlock, nullptr);
}

// The menu system's reset at game start also clears a screen effect left over.
TEST_F(MenuDriveTest, TheMenuResetClearsTheScreenEffect) {
    g_ScreenEffectState.scale = 100;
    g_ScreenEffectState.rotation = 7;
    g_ScreenEffectState.loading = 1;
    g_ScreenEffect = &g_ScreenEffectState;
    ResetMenuSystem(nullptr, 0);
    EXPECT_EQ(g_ScreenEffect, nullptr);
    EXPECT_EQ(g_ScreenEffectState.scale, 4096);
    EXPECT_EQ(g_ScreenEffectState.rotation, 0);
    EXPECT_EQ(g_ScreenEffectState.loading, 0);
}

TEST_F(MenuDriveTest, RefusalsAndAMaskWithoutRows) {
    OV::Test::LogCapture log;
    EXPECT_EQ(OpenInGameMenu(20, 2), 0);  // a screen byte without a module
    EXPECT_TRUE(OV::Test::Logged(log, "menu screen 20 has no module"));
    EXPECT_EQ(OpenMenuShortcut(1), 0);  // nothing learned
    EXPECT_EQ(g_MenuStatusBlock.status, 2);

    // No row enabled: nothing shows, the cursor stays put and only a cancel acts.
    g_OptionSettings.menuFlags = 0;
    ASSERT_EQ(OpenInGameMenu(0, 0), 1);
    EXPECT_EQ(OpenInGameMenu(0, 0), 0);  // already open
    for (int i = 0; i < 20; ++i) Frame();
    Frame(0, kPadDown);
    Frame(kPadCircle);
    EXPECT_EQ(g_MenuDrive.state, 0);
    for (int32_t n = 0; n < 10; ++n) EXPECT_EQ(GetMenuWindow(n)->state, kWindowFree);
    Frame(kPadTriangle);
    EXPECT_EQ(g_MenuDrive.state, kMenuClosing);
}

TEST_F(MenuDriveTest, AnInterruptedScreenResumesAtItsStep) {
    g_MenuDrive.savedState = 4 | kMenuFromMainMenu;
    g_MenuDrive.resumeStep = 6;
    g_MenuStatusBlock.status = 2;
    ResumeInterruptedMenu();
    EXPECT_EQ(g_MenuStatusBlock.status, 1);
    EXPECT_EQ(g_MenuDrive.state, 4 | kMenuFromMainMenu);
    EXPECT_EQ(g_MenuDrive.steps[4], 6);
    g_MenuDrive.kind = 5;  // the item menu restarts on its own
    ResumeInterruptedMenu();
    EXPECT_EQ(g_MenuDrive.state, 4);
}

TEST_F(MenuDriveTest, RestrictedRowsShowTheirReason) {
    // Row 4 (window 3) is restricted by availability bits 0..2: the player's state bit 19.
    g_MenuDrive.availability = 0;
    ASSERT_EQ(OpenInGameMenu(0, 0), 1);
    g_MenuDrive.availability = 1u << 2;
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(GetMenuWindow(3)->restricted, 1);
    Frame();
    ASSERT_NE(g_MessageWindows[kHelpWindow].text, nullptr);
    // "WHY2": the reason of the lowest bit, 2.
    const std::vector<uint8_t> reason = OV::Test::GameTextOf("WHY2");
    EXPECT_TRUE(std::equal(reason.begin(), reason.end() - 1, g_MessageWindows[kHelpWindow].text));
}

TEST_F(MenuDriveTest, BackdropTablesThatRunPastEitherEndAreCut) {
    OV::Test::LogCapture log;
    const std::vector<std::vector<uint32_t>> tables = {
        OV::Test::BackdropRuns({{11520, {}}, {0, {1, 2, 3}}}),  // zeros fill the picture, literals follow
        OV::Test::BackdropRuns({{11519, {7, 7, 7}}}),           // literals past the picture
        {0x00050000u, 1, 2},                                     // five literals, two in the table
    };
    for (const auto& table : tables) {
        g_MenuModuleTables.backdropTable = table;
        BuildMenuBackdrop();
        ASSERT_NE(g_MenuDrive.backdrop, nullptr);
        GameHeapFreeTop(g_MenuDrive.backdrop);
        g_MenuDrive.backdrop = nullptr;
    }
    int32_t cuts = 0;
    for (const auto& r : log.Lines()) cuts += r.message.find("picture cut") != std::string::npos;
    EXPECT_EQ(cuts, 3);
    // A well-formed table expands as runs of zeros and literal words.
    g_MenuModuleTables.backdropTable = backdrop_;
    BuildMenuBackdrop();
    const auto* words = reinterpret_cast<const uint32_t*>(g_MenuDrive.backdrop);
    EXPECT_EQ(words[3], 0u);
    EXPECT_EQ(words[4], 0x01020304u);
    EXPECT_EQ(words[5], 0x05060708u);
    EXPECT_EQ(words[106], 9u);
    EXPECT_EQ(OV::Test::Pixel(672 + 8, 256), 0x0304);  // uploaded as 16-bit words
}

TEST_F(MenuDriveTest, AvailabilityFromThePlayersRecord) {
    Actor player{};
    ActorStats stats{};
    player.stats = &stats;
    g_PlayerActor = &player;
    struct Case {
        int16_t hp, mp;
        uint32_t statuses, bits;
    };
    for (const Case c : {Case{10, 5, 0, 0x08}, Case{0, 5, 0, 0x48}, Case{10, 0, 0, 0x28}, Case{10, 5, 1, 0x88},
                         Case{10, 5, 1u << 12, 0x88}, Case{10, 5, 1u << 13, 0x108}}) {
        stats.hp = c.hp, stats.mp = c.mp, stats.statuses = c.statuses;
        EXPECT_EQ(ComputeMenuAvailabilityFlags(0) & ~6u, c.bits) << c.hp << " " << c.mp << " " << c.statuses;
    }
    EXPECT_NE(ComputeMenuAvailabilityFlags(2) & kAvailabilityDirect, 0u);
    g_PlayerActor = nullptr;
}

}  // namespace
}  // namespace OV::Game
