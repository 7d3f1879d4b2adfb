// The launcher form's layout: logical rectangles for several client sizes and DPIs,
// the scroll range and clamping, wheel and focus scrolling, and the painted panels.

#include "launcher/window/Layout.h"

#include <gtest/gtest.h>

namespace OV::Launcher {
namespace {

TEST(LauncherLayout, SizesScalesAndScrollClamping) {
    struct Case {
        int32_t widthPx, heightPx, dpi, scroll;
        int32_t W, H, h, clamped;
        bool scrollable;
    };
    const Case cases[] = {
        {900, 660, 96, 0, 900, 660, 660, 0, false},
        {900, 500, 96, 500, 900, 660, 500, 160, true},    // clamped to 660 - h
        {900, 500, 96, -20, 900, 660, 500, 0, true},      // never negative
        {900, 800, 96, 50, 900, 800, 800, 0, false},      // taller: the form follows the window
        {1800, 1320, 192, 0, 900, 660, 660, 0, false},    // twice the DPI, the same form
        {1350, 750, 144, 999, 900, 660, 500, 160, true},  // 1.5 times
        {800, 450, 96, 100, 800, 660, 450, 100, true},    // the smallest tracking size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.widthPx << "x" << c.heightPx << "@" << c.dpi << " scroll " << c.scroll);
        const FormLayout layout = ComputeLayout(c.widthPx, c.heightPx, c.dpi, c.scroll);
        EXPECT_EQ(layout.width, c.W);
        EXPECT_EQ(layout.height, c.H);
        EXPECT_EQ(layout.visible, c.h);
        EXPECT_EQ(layout.scroll, c.clamped);
        EXPECT_EQ(layout.Scrollable(), c.scrollable);
        EXPECT_EQ(layout.controls.size(), LauncherControls().size());
    }
}

TEST(LauncherLayout, ControlsFollowTheWidthAndTheBottomEdge) {
    struct Case {
        int32_t widthPx, heightPx;
        int32_t id;
        LogicalRect rect;
    };
    const Case cases[] = {
        {900, 660, kDiscField, {45, 154, 732, 180}},
        {900, 660, kChooseDisc, {744, 149, 856, 185}},
        {900, 660, kProgress, {44, 237, 856, 245}},
        {900, 660, kPlay, {680, 571, 856, 619}},
        {900, 660, kStatusHeading, {44, 566, 640, 591}},
        {900, 660, kStatusDetail, {44, 595, 640, 633}},
        {900, 660, kInstallFfmpeg, {166, 486, 342, 518}},
        {800, 450, kSetupLog, {636, 28, 756, 60}},         // right-hand buttons move with W
        {800, 450, kCheckUpdates, {472, 28, 624, 60}},
        {800, 450, kFfmpegField, {45, 443, 632, 469}},     // fields shorten with W
        {800, 450, kPlay, {580, 571, 756, 619}},           // a short window keeps the 660 form
        {1000, 800, kPlay, {780, 711, 956, 759}},          // a tall one moves the status row down
        {1000, 800, kStatusDetail, {44, 735, 740, 773}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.widthPx << "x" << c.heightPx << " control " << c.id);
        const FormLayout layout = ComputeLayout(c.widthPx, c.heightPx, 96, 0);
        ASSERT_TRUE(layout.Find(c.id).has_value());
        EXPECT_EQ(*layout.Find(c.id), c.rect);
    }
}

TEST(LauncherLayout, LogicalToDevicePixels) {
    EXPECT_EQ(MulDiv(7, 144, 96), 11);  // 10.5 rounds away from zero
    EXPECT_EQ(MulDiv(-7, 144, 96), -11);
    EXPECT_EQ(MulDiv(5, 96, 0), -1);
    EXPECT_EQ(FontPixels(11, 96), 15);
    EXPECT_EQ(FontPixels(28, 144), 56);
    const LogicalRect play{680, 571, 856, 619};
    EXPECT_EQ(ControlPixels(play, 144, 100), (PixelRect{1020, 707, 264, 72}));
    EXPECT_EQ(ControlPixels(play, 96, 0), (PixelRect{680, 571, 176, 48}));
    EXPECT_EQ(ToPixels({24, 96, 876, 274}, 120, 10), (PixelRect{30, 108, 1065, 222}));
}

TEST(LauncherLayout, WheelAndFocusScrolling) {
    struct Wheel {
        int32_t scroll, delta, expected;
    };
    const Wheel wheels[] = {{0, 119, 0}, {100, -119, 100}, {0, -240, 96}, {200, 240, 104}, {0, -360, 144}, {50, 120, 2}};
    for (const Wheel& w : wheels) EXPECT_EQ(WheelScroll(w.scroll, w.delta), w.expected) << w.scroll << " " << w.delta;

    const LogicalRect play{680, 571, 856, 619};
    EXPECT_EQ(ScrollIntoView(0, 450, play), 619 - 450 + 8);  // below the view: its bottom shows, 8 units spare
    EXPECT_EQ(ScrollIntoView(200, 450, {45, 154, 732, 180}), 154);  // above: its top becomes the view's top
    EXPECT_EQ(ScrollIntoView(100, 450, {45, 340, 732, 366}), 100);  // inside: unchanged
}

TEST(LauncherLayout, ControlsInCreationAndFocusOrder) {
    const int32_t expected[] = {101, 104, 114, 112, 118, 102, 105, 103, 106, 117, 107, 109, 108, 113, 115, 116, 110, 111, 119};
    ASSERT_EQ(LauncherControls().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(LauncherControls()[i].id, expected[i]);
    EXPECT_TRUE(FindControlSpec(kFfmpegStatus)->alignRight);
    EXPECT_EQ(FindControlSpec(kDiscField)->kind, ControlKind::Edit);
    EXPECT_EQ(FindControlSpec(kProgress)->kind, ControlKind::Progress);
    EXPECT_EQ(FindControlSpec(999), nullptr);
}

TEST(LauncherLayout, PaintedPanelsStepsAndFieldBoxes) {
    const FormLayout layout = ComputeLayout(900, 700, 96, 0);
    const PaintPlan plan = BuildPaintPlan(layout, kSavesField);
    std::vector<PaintedBox> boxes;
    std::vector<PaintedText> texts;
    for (const PaintItem& item : plan) {
        if (const auto* box = std::get_if<PaintedBox>(&item)) boxes.push_back(*box);
        if (const auto* text = std::get_if<PaintedText>(&item)) texts.push_back(*text);
    }
    ASSERT_EQ(boxes.size(), 4u + 3u + 3u);  // panels, step badges, field boxes
    const LogicalRect panels[] = {{24, 96, 876, 274}, {24, 286, 876, 380}, {24, 392, 876, 536}, {24, 590, 876, 680}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(boxes[i].rect, panels[i]);
        EXPECT_EQ(boxes[i].fill, Colour::kPanel);
        EXPECT_EQ(boxes[i].outline, Colour::kBorder);
        EXPECT_EQ(boxes[i].corner, 14);
    }
    EXPECT_EQ(boxes[4].rect, (LogicalRect{44, 112, 69, 137}));
    // Field boxes: one unit wider and five taller each way; the focused one in the accent colour.
    EXPECT_EQ(boxes[7].rect, (LogicalRect{44, 149, 733, 185}));
    EXPECT_EQ(boxes[7].outline, Colour::kBorder);
    EXPECT_EQ(boxes[8].outline, Colour::kAccent);
    EXPECT_EQ(boxes[9].outline, Colour::kBorder);

    ASSERT_EQ(texts.size(), 2u + 6u + 3u);
    EXPECT_EQ(texts[0].text, "Ostrevane");
    EXPECT_EQ(texts[0].font, FontIndex::Title);
    EXPECT_EQ(texts[1].text, "KILNBRIDGE  /  PLAYTEST EDITION");
    EXPECT_EQ(texts[2].text, "01");
    EXPECT_TRUE(texts[2].centred);
    EXPECT_EQ(texts[3].text, "Game disc");
    EXPECT_EQ(texts[3].rect, (LogicalRect{80, 111, 660, 138}));
    EXPECT_EQ(texts[8].text, "USA / SLUS-07713");
    EXPECT_TRUE(texts[8].alignRight);
    EXPECT_EQ(texts[10].rect, (LogicalRect{450, 306, 856, 326}));
}

}  // namespace
}  // namespace OV::Launcher
