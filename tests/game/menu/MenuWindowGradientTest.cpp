/*
 * Checks the arrow sprite drawn beside a menu window: where it stands, when its bob advances and
 * when it is left out. For each frame the fixture restarts the packets, relinks the menu ordering
 * table, sets the draw buffer index and draws one window's gradient, then reads the arrow
 * positions back from the linked packets rather than from pixels. The bob counter is kept in
 * g_MenuWindowDraw, so it carries over between drawn frames until a test clears it.
 */
#include "MenuTestSupport.h"
#include "game/base/ViewContext.h"
#include "game/ui/MenuDrawing.h"
#include "game/ui/MenuWindows.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace OV::Game {
namespace {

// The arrow sprites (menu art at v 48, u 0 or 16) in the menu table's front entry.
std::vector<uint32_t> Arrows(uint32_t u) {
    std::vector<uint32_t> out;
    const Render::PacketTag* p = MenuEntry(kMenuLayerFront);
    const Render::PacketTag* stop = MenuEntry(kMenuLayerFront + 1);
    // The chain runs on into later entries, so the walk stops at the next layer's entry; the
    // 2000-step limit ends it even if the links form a loop.
    for (int steps = 0; p != nullptr && p != stop && steps < 2000; ++steps) {
        if (Render::PacketLength(*p) == 5 && p[1] == kMenuArtDrawMode && (p[4] & 0xFFFF) == ((48u << 8) | u)) out.push_back(p[3]);
        const uint32_t link = Render::PacketLink(*p);
        if (link == Render::kEndOfChain) break;
        p = Render::ResolvePacketIndex(link);
    }
    return out;
}

class MenuWindowGradientTest : public OV::Test::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        frame_.emplace();
        ASSERT_TRUE(AllocateMenuWindowBlock());
    }
    void TearDown() override {
        frame_.reset();
        // Draw leaves its last buffer index in this global, so it goes back to 0 for the tests
        // that follow.
        g_DrawBufferIndex = 0;
        MenuTest::TearDown();
    }
    // Sets up slot 0 afresh on each call and puts it at rest, because a sliding window shows no
    // arrow.
    MenuWindow& Window(int32_t x, uint8_t kind) {
        MenuWindow* w = SetupMenuWindow(0, x, 50, 126, 0, {});
        w->state = kWindowAtRest;
        w->arrowKind = kind;
        return *w;
    }
    // Draws one frame with the given draw buffer; the arrows of kind's sprite.
    std::vector<uint32_t> Draw(MenuWindow& w, int32_t buffer) {
        frame_->Restart();
        LinkMenuOrderingTable();
        g_DrawBufferIndex = buffer;
        DrawMenuWindowGradient(w);
        return Arrows(w.arrowKind == 1 ? 0 : 16);
    }
    std::optional<OV::Test::MenuFrameFixture> frame_;
};

TEST_F(MenuWindowGradientTest, TheArrowBobsOnDrawBufferChangesDownForKindOne) {
    for (const uint8_t kind : {uint8_t(1), uint8_t(2)}) {
        g_MenuWindowDraw = {};
        MenuWindow& w = Window(60, kind);
        std::vector<int32_t> ys;
        for (int32_t frame = 0; frame < 12; ++frame) {
            const std::vector<uint32_t> arrows = Draw(w, frame / 2 % 2);  // the buffer changes every second frame
            ASSERT_EQ(arrows.size(), 1u);
            EXPECT_EQ(int16_t(arrows[0] & 0xFFFF), 44) << "left of the window";
            ys.push_back(int16_t(arrows[0] >> 16));
        }
        // Counter 1 on the first frame, then one step per buffer change: 1 1 2 2 3 3 4 4 5 5 6 6.
        const int32_t sign = kind == 1 ? 1 : -1;
        EXPECT_EQ(ys[0], 48);
        // Frame 6 brings the third buffer change, so the counter is 1 + 3 = 4: kind 1 stands at y
        // 49, kind 2 at 47.
        EXPECT_EQ(ys[6], 48 + sign * 1) << "counter 4";
        EXPECT_EQ(ys[11], 48 + sign * 1) << "counter 6";
        EXPECT_EQ(ys[1], ys[0]) << "the same buffer: no step";
    }
}

TEST_F(MenuWindowGradientTest, NoArrowOnTheRightOrWhileMoving) {
    MenuWindow& right = Window(128, 1);
    EXPECT_TRUE(Draw(right, 0).empty());
    MenuWindow& moving = Window(60, 1);
    moving.state = kWindowSlideX;
    EXPECT_TRUE(Draw(moving, 1).empty());
    MenuWindow& none = Window(60, 0);
    EXPECT_TRUE(Arrows(0).empty() && Arrows(16).empty());
    Draw(none, 0);
    EXPECT_TRUE(Arrows(0).empty() && Arrows(16).empty());
}

}  // namespace
}  // namespace OV::Game
