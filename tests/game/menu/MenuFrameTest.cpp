#include "game/menu/MenuFrame.h"

#include "MenuTestSupport.h"
#include "game/base/ViewContext.h"
#include "game/menu/MenuDrive.h"
#include "game/ui/HudPrimitives.h"
#include "game/ui/MenuText.h"
#include "game/ui/MenuWindows.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace OV::Game {
namespace {

class MenuFrameTest : public OV::Test::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        frame_.emplace();
    }
    void TearDown() override {
        frame_.reset();
        MenuTest::TearDown();
    }
    // Packets linked at the frame's entry.
    static int32_t PacketsAt(int32_t index) {
        int32_t n = 0;
        const Render::PacketTag* p = g_CurrentOrderingTable->data() + index;
        const Render::PacketTag* end = g_CurrentOrderingTable->data() + index - 1;
        for (int steps = 0; p != nullptr && steps < 100; ++steps) {
            p = Render::ResolvePacketIndex(Render::PacketLink(*p));
            if (p == end || p == nullptr) break;
            ++n;
        }
        return n;
    }
    std::optional<OV::Test::MenuFrameFixture> frame_;
};

TEST_F(MenuFrameTest, BackdropFadesInAndOutAtItsDepth) {
    SetMenuBackdropDim(true);
    std::vector<int32_t> levels;
    for (int i = 0; i < 9; ++i) {
        frame_->Restart();
        DrawMenuFrame();
        EXPECT_GT(PacketsAt(kOverlayEntry - 4), 0);
        levels.push_back(g_MenuDraw.backdropLevel);
    }
    EXPECT_EQ(levels, (std::vector<int32_t>{2, 4, 6, 8, 10, 12, 14, 16, 16}));
    // Full level: the two picture sprites only; below it the display image goes over them.
    EXPECT_EQ(PacketsAt(kOverlayEntry - 4), 2);
    // Off from 16: drawn while the level it had was above 2, so at 14, 12, ..., 2 (the last
    // fading frame, at brightness 16, is drawn too), then not.
    SetMenuBackdropDim(false);
    std::vector<int32_t> drawn;
    for (int i = 0; i < 9; ++i) {
        frame_->Restart();
        DrawMenuFrame();
        if (PacketsAt(kOverlayEntry - 4) == 4) drawn.push_back(g_MenuDraw.backdropLevel);
    }
    EXPECT_EQ(drawn, (std::vector<int32_t>{14, 12, 10, 8, 6, 4, 2}));
    EXPECT_EQ(g_MenuDraw.backdropLevel, 0);
    // A positive depth sets the layer flag.
    SetMenuBackdropLayer(2046, 128);
    EXPECT_TRUE(g_MenuDraw.layerFlag);
    SetMenuBackdropLayer(-2, 128);
    EXPECT_FALSE(g_MenuDraw.layerFlag);
}

TEST_F(MenuFrameTest, HeaderTabShrinksBeforeTheNextModeGrows) {
    SetMenuHeaderMode(1);
    for (int i = 0; i < 8; ++i) DrawMenuFrame();
    ASSERT_EQ(g_MenuDraw.headerShown, 1);
    ASSERT_EQ(g_MenuDraw.headerOffset, 12);
    SetMenuHeaderMode(2);
    std::vector<int32_t> offsets, shown;
    for (int i = 0; i < 8; ++i) {
        DrawMenuFrame();
        offsets.push_back(g_MenuDraw.headerOffset);
        shown.push_back(g_MenuDraw.headerShown);
    }
    EXPECT_EQ(offsets, (std::vector<int32_t>{10, 8, 6, 4, 2, 0, 2, 4}));
    EXPECT_EQ(shown, (std::vector<int32_t>{1, 1, 1, 1, 1, 2, 2, 2}));
    // Only the pause menu shows the tab.
    g_MenuDrive.kind = 3;
    SetMenuHeaderMode(0);
    DrawMenuFrame();
    EXPECT_EQ(g_MenuDraw.headerOffset, 4);
}

TEST_F(MenuFrameTest, NumbersCursorAndHeaderStrip) {
    LinkMenuOrderingTable();
    Render::PacketTag* entry = MenuEntry(kMenuLayerFront);
    EXPECT_EQ(DrawMenuNumber(-7, 100, 20, entry), 92);
    auto runs = OV::Test::LabelRuns(entry);
    ASSERT_EQ(runs.size(), 2u);
    // Newest first: "-" at x - 7, "7" at x.
    EXPECT_EQ(runs[0].firstPosition, PackScreenXY(93, 20));
    EXPECT_EQ(runs[1].firstPosition, PackScreenXY(100, 20));
    LinkMenuOrderingTable();
    DrawMenuNumber(305, 100, 20, MenuEntry(kMenuLayerFront));
    std::vector<int32_t> xs;
    for (const auto& r : OV::Test::LabelRuns(MenuEntry(kMenuLayerFront))) xs.push_back(r.glyphX.front());
    EXPECT_EQ(xs, (std::vector<int32_t>{84, 92, 100}));

    // The hand's brightness follows the pulse table; a blink restarts it on entry 0.
    LinkMenuOrderingTable();
    EXPECT_EQ(DrawMenuCursor(5, PackScreenXY(180, 26)), 6);
    const Render::PacketTag* p = Render::ResolvePacketIndex(Render::PacketLink(*MenuEntry(kMenuLayerFront)));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[2] & 0xFF, 128u - 4 * 5);
    EXPECT_EQ(p[4] >> 16, kPaletteCursor);
    g_MenuDraw.cursorBlink = true;
    EXPECT_EQ(DrawMenuCursor(9, PackScreenXY(180, 26)), 1);
    p = Render::ResolvePacketIndex(Render::PacketLink(*MenuEntry(kMenuLayerFront)));
    EXPECT_EQ(p[4] >> 16, kPaletteCursorBlink);
    EXPECT_EQ(p[2] & 0xFF, 128u);
    EXPECT_FALSE(g_MenuDraw.cursorBlink);

    // The header strip slides in from the left down the step table.
    SetMenuHeaderText(0, "STATUS", 10, 0);
    std::vector<uint32_t> first;
    for (int i = 0; i < 9; ++i) {
        LinkMenuOrderingTable();
        DrawMenuHeader();
        const auto r = OV::Test::LabelRuns(MenuEntry(kMenuLayerFront));
        first.push_back(r.empty() ? 0 : r[0].firstPosition & 0xFFFF);
    }
    EXPECT_EQ(first.back(), 10u);
    EXPECT_EQ(first[0], uint32_t(uint16_t(10 - 48)));  // counter 7: step table entry 8
}

}  // namespace
}  // namespace OV::Game
