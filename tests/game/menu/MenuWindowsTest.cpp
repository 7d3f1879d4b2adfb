#include "game/ui/MenuWindows.h"

#include "MenuTestSupport.h"
#include "game/base/GameHeap.h"
#include "game/menu/MenuFrame.h"
#include "game/menu/MenuServices.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace OV::Game {
namespace {

using OV::Test::GameTextOf;

class MenuWindowsTest : public OV::Test::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        ASSERT_TRUE(AllocateMenuWindowBlock());
    }
    // The x of each frame's motion until the window rests (or 40 frames).
    static std::vector<int32_t> Path(MenuWindow& w) {
        std::vector<int32_t> xs;
        for (int i = 0; i < 40 && w.state >= kWindowSlideX; ++i) {
            StepMenuWindowMotion(w);
            xs.push_back(w.x);
        }
        return xs;
    }
    static int32_t FirstColumnWithFullBlue(int32_t y, int32_t x0, int32_t x1) {
        for (int32_t x = x0; x <= x1; ++x)
            if (((OV::Test::Pixel(x, y) >> 10) & 31) == 31) return x;
        return -1;
    }
};

TEST_F(MenuWindowsTest, TextCopyKeepsGlyphsAndSpacingPairsAndCutsAtThirtyCodes) {
    MenuWindow* w = SetupMenuWindow(3, 0, 0, 126, 0, GameTextOf(std::string(40, 'A')));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(CopyMenuWindowText(*w, GameTextOf(std::string(40, 'A'))), 30);
    EXPECT_EQ(w->text[29], 10);
    EXPECT_EQ(w->text[30], kMenuTextEnd);

    struct Case {
        std::vector<uint8_t> source, stored;
    };
    const std::vector<Case> cases = {
        // Controls 229..249 and 251..254 are dropped; 250 keeps its operand; 231 ends.
        {{10, 229, 230, 232, 249, 11, 250, 7, 12, 231, 13}, {10, 11, 250, 7, 12, 255}},
        {{10, 240, 251, 11}, {10, 11, 255}},  // operand bytes count as codes of their own
        // A spacing pair that no longer fits is cut whole.
        {[] {
             std::vector<uint8_t> s(29, 1);
             s.insert(s.end(), {250, 9, 2});
             return s;
         }(),
         [] {
             std::vector<uint8_t> s(29, 1);
             s.push_back(255);
             return s;
         }()},
        {{}, {255}},  // an empty source (no end code) stores only the end
    };
    for (const Case& c : cases) {
        const int32_t n = CopyMenuWindowText(*w, c.source);
        EXPECT_EQ(std::vector<uint8_t>(w->text.begin(), w->text.begin() + n + 1), c.stored) << c.source.size();
    }
}

TEST_F(MenuWindowsTest, MotionEasesSlidesStretchesAndCollapses) {
    // Sliding in from the right edge eases down the step table; the bar stretches to
    // the screen's edge once x is 155 or more and it is narrower than what remains.
    MenuWindow* w = SetupMenuWindow(0, 320, 18, 126, 0, {});
    w->state = kWindowSlideX;
    w->targetX = 180;
    std::vector<int32_t> widths;
    std::vector<int32_t> xs;
    while (w->state == kWindowSlideX && xs.size() < 40) {
        StepMenuWindowMotion(*w);
        xs.push_back(w->x);
        widths.push_back(w->width);
    }
    EXPECT_EQ(xs, (std::vector<int32_t>{308, 276, 244, 228, 212, 196, 188, 184, 182, 181, 180}));
    EXPECT_EQ(widths, (std::vector<int32_t>{126, 126, 126, 126, 126, 126, 132, 136, 138, 139, 140}));
    EXPECT_EQ(w->state, kWindowAtRest);

    // Moving right: 32 a frame, never past the target.
    w->state = kWindowSlideX;
    w->targetX = 250;
    EXPECT_EQ(Path(*w), (std::vector<int32_t>{212, 244, 250}));

    // A pop-up collapsing from x 0 with width 126 is free once x reaches -126.
    MenuWindow* popup = SetupMenuWindow(33, 0, 50, 126, 0, {});
    DismissPopupWindow(1);
    EXPECT_EQ(Path(*popup), (std::vector<int32_t>{-32, -64, -96, -126}));
    EXPECT_EQ(popup->state, kWindowFree);

    // An item row entering from the left eases into x 0 and rests there.
    MenuWindow* row = SetupMenuWindow(32, -194, 66, 126, 0, {});
    row->state = kWindowCollapse;
    row->targetX = 0;
    const std::vector<int32_t> in = Path(*row);
    EXPECT_EQ(in.front(), -192);
    EXPECT_EQ(in.back(), 0);
    EXPECT_EQ(row->state, kWindowAtRest);

    // Vertical ease from either side.
    MenuWindow* title = SetupMenuWindow(5, 180, 98, 140, 0, {});
    title->state = kWindowSlideY;
    title->targetX = 18;
    for (int i = 0; i < 40 && title->state != kWindowAtRest; ++i) StepMenuWindowMotion(*title);
    EXPECT_EQ(title->y, 18);
}

TEST_F(MenuWindowsTest, AChosenListRowMovesUpToHeadTheNextBank) {
    for (int32_t n = 10; n < 16; ++n) SetupMenuWindow(n, 194, 18 + 16 * (n - 9), 126, 0, {});
    SetupMenuWindow(25, 194, 100, 126, 0, {});
    SetupMenuWindow(5, 194, 100, 126, 0, {});
    CloseMenuWindowBank(3, 1);
    for (int32_t n : {10, 11, 12, 14, 15, 25}) {
        EXPECT_EQ(GetMenuWindow(n)->state, kWindowSlideX) << n;
        EXPECT_EQ(GetMenuWindow(n)->targetX, 320) << n;
    }
    EXPECT_EQ(GetMenuWindow(5)->state, kWindowAtRest);  // outside the banks closed
    EXPECT_EQ(GetMenuWindow(16)->state, kWindowFree);   // never in use, stays free
    MenuWindow* chosen = GetMenuWindow(13);
    EXPECT_EQ(chosen->state, kWindowSlideXThenY);
    EXPECT_EQ(chosen->colour, 1);
    for (int i = 0; i < 60 && chosen->state != kWindowAtRest; ++i) StepMenuWindowMotion(*chosen);
    EXPECT_EQ(chosen->x, 180);
    EXPECT_EQ(chosen->y, 34);
    EXPECT_EQ(chosen->width, 140);

    // Title pinning, and the idle test that the screens wait on.
    PinMenuWindowAsTitle(5);
    EXPECT_FALSE(AreMenuWindowsIdle());
    EXPECT_EQ(GetMenuWindow(31)->width, 164);
    for (int i = 0; i < 60; ++i)
        for (MenuWindow& w : g_MenuWindowBlock->windows) StepMenuWindowMotion(w);
    EXPECT_TRUE(AreMenuWindowsIdle());
    EXPECT_EQ(GetMenuWindow(5)->y, 18);
}

TEST_F(MenuWindowsTest, BarShadowAndTextInVram) {
    OV::Test::MenuFrameFixture frame;
    OV::Test::InstallFontImage();
    const uint16_t white = 0x7FFF;
    std::vector<uint16_t> background(320 * 240, white);
    Render::GetSoftwareGpu().WriteRect({0, 0, 320, 240}, background.data());
    MenuWindow* w = SetupMenuWindow(0, 100, 50, 126, 0, GameTextOf("AB"));
    DrawMenuFrame();
    frame.Draw();
    EXPECT_EQ(OV::Test::Pixel(227, 63), 0);  // the shadow's far corner
    EXPECT_EQ(OV::Test::Pixel(228, 63), white);
    EXPECT_EQ(OV::Test::Pixel(227, 64), white);
    EXPECT_TRUE(OV::Test::NearColour(OV::Test::Pixel(100, 56), 0x330500));
    EXPECT_TRUE(OV::Test::NearColour(OV::Test::Pixel(225, 56), 0x6B4100));
    EXPECT_EQ(FirstColumnWithFullBlue(56, 100, 226), 106);

    // Selected: the ends swap. With icon 5 the text starts 16 pixels further right.
    frame.Restart();
    w->selected = 1;
    w->icon = 5;
    DrawMenuFrame();
    frame.Draw();
    EXPECT_TRUE(OV::Test::NearColour(OV::Test::Pixel(100, 56), 0x6B4100));
    EXPECT_TRUE(OV::Test::NearColour(OV::Test::Pixel(225, 56), 0x330500));
    EXPECT_EQ(FirstColumnWithFullBlue(56, 100, 226), 122);

    // Restricted and selected: the fade level is the mix (4: both ends alike), and it
    // drops by one each drawn frame.
    frame.Restart();
    w->icon = 0;
    w->restricted = 1;
    w->fadeLevel = 4;
    DrawMenuFrame();
    frame.Draw();
    EXPECT_TRUE(OV::Test::NearColour(OV::Test::Pixel(100, 56), 0x4F2300));
    EXPECT_TRUE(OV::Test::NearColour(OV::Test::Pixel(225, 56), 0x4F2300));
    EXPECT_EQ(w->fadeLevel, 3);
}

TEST_F(MenuWindowsTest, FadesDecorationsAndHiddenWindows) {
    OV::Test::MenuFrameFixture frame;
    MenuWindow* w = SetupMenuWindow(0, 100, 50, 126, 1, {});
    std::vector<int32_t> colours;
    for (int i = 0; i < 8; ++i) {
        DrawMenuWindows();
        colours.push_back(w->colour);
    }
    EXPECT_EQ(colours, (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 8, 8}));

    // Icons above 33, tags above 6 and gems above 7 draw nothing.
    frame.Restart();
    DrawMenuWindows();
    const size_t plain = frame.BytesUsed();
    frame.Restart();
    w->icon = 34, w->tag = 7, w->gemKind = 8;
    DrawMenuWindows();
    EXPECT_EQ(frame.BytesUsed(), plain);
    frame.Restart();
    w->icon = 33, w->tag = 6, w->gemKind = 7;
    DrawMenuWindows();
    EXPECT_EQ(frame.BytesUsed(), plain + 3 * 24);

    // Hidden: windows still move but nothing is drawn; the header goes with them.
    frame.Restart();
    SetMenuWindowsHidden(true);
    EXPECT_EQ(g_MenuDraw.headerWanted, 0);
    CloseMenuWindow(0);
    DrawMenuWindows();
    EXPECT_EQ(frame.BytesUsed(), 0u);
    EXPECT_EQ(w->x, 132);
    SetMenuWindowsHidden(false);
    EXPECT_EQ(g_MenuDraw.headerWanted, 2);
}

TEST_F(MenuWindowsTest, RefusalsAreLoggedAndTheBlockNeedsItsHeapRoom) {
    OV::Test::LogCapture log;
    EXPECT_EQ(SetupMenuWindow(40, 0, 0, 10, 0, {}), nullptr);
    EXPECT_EQ(GetMenuWindow(-1), nullptr);
    EXPECT_TRUE(OV::Test::Logged(log, "outside 0..39"));

    FreeMenuWindowBlock();
    InitGameHeap(GetGameHeapArena(), 2000);
    EXPECT_FALSE(AllocateMenuWindowBlock());
    EXPECT_EQ(g_MenuWindowBlock, nullptr);
    EXPECT_TRUE(OV::Test::Logged(log, "no room in the game heap"));
}

TEST_F(MenuWindowsTest, RaisingAStatusRowAndHidingTheHeader) {
    static const char kLabel[] = "HP";
    for (int32_t n : {2, 5, 31}) SetupMenuWindow(n, 194, 50 + 16 * n, 126, 0, {});
    GetMenuWindow(5)->label = kLabel;
    RaiseStatusRow(5);
    EXPECT_EQ(GetMenuWindow(2)->state, kWindowSlideX);
    EXPECT_EQ(GetMenuWindow(2)->targetX, 320);
    EXPECT_EQ(GetMenuWindow(31)->state, kWindowSlideY);
    EXPECT_EQ(GetMenuWindow(31)->targetX, 18);
    const MenuWindow& raised = *GetMenuWindow(5);
    EXPECT_EQ(raised.targetX, 155);
    EXPECT_EQ(raised.selected, 1);
    EXPECT_EQ(raised.label, nullptr);
    SetMenuHeaderShown(0);
    EXPECT_TRUE(g_MenuWindowDraw.hidden);
    EXPECT_EQ(g_MenuDraw.headerWanted, 0);
    SetMenuHeaderShown(1);
    EXPECT_FALSE(g_MenuWindowDraw.hidden);
    EXPECT_EQ(g_MenuDraw.headerWanted, 2);
}

}  // namespace
}  // namespace OV::Game
