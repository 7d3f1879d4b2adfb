#include "game/save/SaveScreenWindows.h"

#include "game/session/GameServices.h"

#include <gtest/gtest.h>

#include <vector>

namespace OV::Game::Save {
namespace {

std::vector<std::vector<uint32_t>> g_Packets;
void RecordPackets(const uint32_t* words, size_t count) { g_Packets.emplace_back(words + 1, words + count); }

// Glyph packets (command 0x66) in the order drawn: their x positions.
std::vector<int32_t> GlyphXs() {
    std::vector<int32_t> xs;
    for (const auto& p : g_Packets)
        if (p.size() >= 5 && (p[1] >> 24) == 0x66) xs.push_back(int16_t(p[2] & 0xFFFF));
    return xs;
}

class SaveScreenWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        g_Packets.clear();
        SetSavePacketObserver(RecordPackets);
    }
};

TEST_F(SaveScreenWindowsTest, WindowsSlideInByTheSlideTableAndOutBy32Pixels) {
    const uint8_t text[] = {10, 231};
    SaveScreenWindow& w = SetMenuSaveWindowText(0, PackXY(320, 146), PackXY(126, 12), text);
    w.state = 2;
    w.target = 194;
    std::vector<int32_t> offsets;
    for (int32_t frame = 0; frame < 12 && w.state == 2; ++frame) {
        UpdateMenuSaveWindows(0);
        offsets.push_back(w.x - 194);
    }
    EXPECT_EQ(offsets, (std::vector<int32_t>{104, 80, 56, 32, 16, 8, 4, 2, 1, 0}));
    EXPECT_TRUE(AreMenuSaveWindowsIdle());

    w.x = 100;
    w.state = 2;  // moving right: 32 a frame, then onto the target
    UpdateMenuSaveWindows(0);
    EXPECT_EQ(w.x, 132);
    UpdateMenuSaveWindows(0);
    UpdateMenuSaveWindows(0);
    EXPECT_EQ(w.x, 194);
    EXPECT_EQ(w.state, 1);

    // A window below its upward target snaps to it, so the set goes idle.
    SaveScreenWindow& up = SetMenuSaveWindowText(1, PackXY(0, 40), PackXY(50, 12), nullptr);
    up.state = 3;
    up.target = 50;
    UpdateMenuSaveWindows(0);
    EXPECT_EQ(up.y, 50);
    EXPECT_TRUE(AreMenuSaveWindowsIdle());
}

TEST_F(SaveScreenWindowsTest, HighlightIsImmediateAndFadesOverEightDraws) {
    SaveScreenWindow w{};
    w.state = 1;
    w.kind = kSaveWindowTextKind;
    w.colourPhase = 8;
    w.text[0] = 255;
    w.highlighted = 1;
    DrawMenuSaveWindow(w);
    EXPECT_EQ(w.fade, 8);
    const uint32_t a = SaveWindowColour(8, 8) & 0xFFFFFF, b = SaveWindowColour(0, 8) & 0xFFFFFF;
    EXPECT_EQ(g_Packets.back()[4] & 0xFFFFFF, SaveWindowColour(0, 8));  // left corners
    EXPECT_EQ(g_Packets.back()[6] & 0xFFFFFF, SaveWindowColour(8, 8));  // right corners
    EXPECT_NE(a, b);
    w.highlighted = 0;
    std::vector<int32_t> fades;
    for (int32_t i = 0; i < 9; ++i) {
        DrawMenuSaveWindow(w);
        fades.push_back(w.fade);
    }
    EXPECT_EQ(fades, (std::vector<int32_t>{7, 6, 5, 4, 3, 2, 1, 0, 0}));
    w.highlighted = 1;
    w.dimmed = 1;
    DrawMenuSaveWindow(w);
    EXPECT_EQ(w.fade, 0);
    w = SaveScreenWindow{};
    w.colourPhase = 3;  // not a multiple of 8: advances once per draw
    w.text[0] = 255;
    w.kind = kSaveWindowTextKind;
    for (int32_t i = 0; i < 7; ++i) DrawMenuSaveWindow(w);
    EXPECT_EQ(w.colourPhase, 8);
}

TEST_F(SaveScreenWindowsTest, WindowTextHasThirtyTwoPositionsAndItsControlCodes) {
    std::vector<uint8_t> full(40, 11);
    SaveScreenWindow& w = SetMenuSaveWindowText(0, PackXY(10, 20), PackXY(300, 12), full.data());
    EXPECT_EQ(w.text[31], 11);  // no end mark: all 32 positions
    DrawMenuSaveWindow(w);
    EXPECT_EQ(GlyphXs().size(), 32u);
    EXPECT_EQ(GlyphXs()[1] - GlyphXs()[0], 6);

    // A text read up to its block's end: the copy stops there (and a 250 cut from its argument).
    const uint8_t tail[] = {13, 14, 250, 9};
    SaveScreenWindow& cut = SetMenuSaveWindowText(2, PackXY(0, 0), PackXY(100, 12), tail, 3);
    EXPECT_EQ(cut.text[0], 13);
    EXPECT_EQ(cut.text[1], 14);
    EXPECT_EQ(cut.text[2], 255);

    const uint8_t controls[] = {10, 229, 250, 20, 143, 62, 11, 231, 12};
    SaveScreenWindow& c = SetMenuSaveWindowText(1, PackXY(0, 0), PackXY(100, 12), controls);
    g_Packets.clear();
    DrawMenuSaveWindow(c);
    // 229 dropped, 250 moves by 20, 143 advances 6 unseen, 62 is 12 wide, 231 ends.
    EXPECT_EQ(GlyphXs(), (std::vector<int32_t>{6, 12 + 20 + 6, 12 + 20 + 6 + 12}));
}

TEST_F(SaveScreenWindowsTest, HelpTextLinesAndTheAnimatedGlyph) {
    const uint8_t help[] = {10, 11, 232, 12, 230, 231, 13};
    g_Packets.clear();
    DrawSaveScreenText(help, 16, 192, 0);
    ASSERT_EQ(g_Packets.size(), 4u);
    EXPECT_EQ(g_Packets[2][2], PackXY(16, 205));  // second line 13 lower, back at x 16
    EXPECT_EQ(g_Packets[3][2], PackXY(22, 205));
    // A text running off its span stops at the span's end.
    const uint8_t cut[] = {10, 250};
    g_Packets.clear();
    DrawSaveScreenText(cut, 0, 0, 0);
    EXPECT_EQ(g_Packets.size(), 1u);
}

TEST_F(SaveScreenWindowsTest, GaugeAndDigitCounts) {
    EXPECT_EQ(CountDecimalDigits(0), 1);
    EXPECT_EQ(CountDecimalDigits(-9), 1);
    EXPECT_EQ(CountDecimalDigits(10), 2);
    EXPECT_EQ(CountDecimalDigits(-10), 2);
    // The title's gauge (the packet observer sees the title set; the in-game one is its twin).
    DrawSaveNumberField(PackXY(88, 100), 0, 250, 250);
    const std::vector<uint32_t>& bar = g_Packets.front();
    EXPECT_EQ(bar[5], PackXY(89, 109));
    EXPECT_EQ(bar[7], PackXY(89 + 64, 109));  // full: 64 pixels
    EXPECT_EQ(bar[4] & 0xFFFFFF, 255u | (240u << 8) | (158u << 16));  // left end is the bright colour
    g_Packets.clear();
    DrawSaveNumberField(PackXY(0, 0), 1, 0, 0);
    EXPECT_EQ(g_Packets.front()[7], PackXY(1, 9));  // empty bar
    // Digits: value 0 (large), slash, maximum 0 (small).
    size_t large = 0, small = 0, slash = 0;
    for (const auto& p : g_Packets) {
        if (p.size() < 5 || (p[1] >> 24) != 0x64) continue;
        const uint32_t size = p[4];
        large += size == PackXY(7, 12);
        small += size == PackXY(6, 10);
        slash += size == PackXY(5, 7);
    }
    EXPECT_EQ(large, 1u);
    EXPECT_EQ(small, 1u);
    EXPECT_EQ(slash, 1u);
}

TEST_F(SaveScreenWindowsTest, GlyphAdvancesAndSlideSteps) {
    EXPECT_EQ(SaveGlyphAdvance(10), 6);
    EXPECT_EQ(SaveGlyphAdvance(85), 12);
    EXPECT_EQ(SaveGlyphAdvance(188), 12);
    EXPECT_EQ(SaveGlyphAdvance(189), 8);
    EXPECT_EQ(SaveGlyphAdvance(218), 4);
    EXPECT_EQ(SaveGlyphAdvance(251), 12);
    EXPECT_EQ(SaveGlyphAdvance(255), 7);
    EXPECT_EQ(SaveSlideStep(1), 0);
    EXPECT_EQ(SaveSlideStep(126), 104);
    EXPECT_EQ(SaveSlideStep(300), 248);
    EXPECT_EQ(DrawMenuSaveGlyph(3584 + 9, 10, 0, 0), 19);
}

}  // namespace
}  // namespace OV::Game::Save
