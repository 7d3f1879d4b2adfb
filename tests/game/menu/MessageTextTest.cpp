#include "game/ui/MessageText.h"

#include "MenuTestSupport.h"
#include "game/base/GameHeap.h"
#include "game/base/Pads.h"
#include "game/base/ViewContext.h"
#include "game/ui/GameText.h"
#include "game/ui/HudPrimitives.h"
#include "game/ui/MenuText.h"
#include "game/ui/MessageWindows.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace OV::Game {
namespace {

using Codes = std::vector<uint8_t>;

class MessageTextTest : public OV::Test::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        frame_.emplace();
        g_FramePacing = 2;
        OV::Test::InstallGlyphWidths(8, 10);
    }
    void TearDown() override {
        frame_.reset();
        MenuTest::TearDown();
    }
    MessageWindow& Show(const Codes& text, uint16_t reveal, uint32_t style = 0) {
        text_ = text;
        ConfigureMessageWindow(0, style, 30, 140, 10, 2, 100, 180);
        MessageWindow& w = g_MessageWindows[0];
        for (int i = 0; i < 30 && w.openState != w.steps + 1; ++i) {
            frame_->Restart();
            UpdateMessageWindows();
        }
        SetMessageWindowText(0, text_);
        w.flags |= kWindowNoSpeaker;
        w.typingPosition = reveal;
        w.textX = 40, w.textY = 150;
        return w;
    }
    // The font cells (bank included) and positions of the glyphs the windows linked
    // into the frame's front entry.
    struct Glyph {
        int32_t cell, x, y;
    };
    static std::vector<Glyph> Drawn() {
        std::vector<Glyph> glyphs;
        const Render::PacketTag* p = g_ViewContext.frontEntry;
        const Render::PacketTag* end = g_CurrentOrderingTable->data() + 1;
        for (int steps = 0; p != nullptr && p != end && steps < 2000; ++steps) {
            if (Render::PacketLength(*p) == 5 && p[1] == kGlyphDrawMode) {
                const int32_t u = int32_t(p[4] & 0xFF), v = int32_t((p[4] >> 8) & 0xFF);
                glyphs.insert(glyphs.begin(), {(v / 12) * 21 + u / 12, int16_t(p[3] & 0xFFFF), int16_t(p[3] >> 16)});
            }
            p = Render::ResolvePacketIndex(Render::PacketLink(*p));
        }
        return glyphs;
    }
    std::vector<Glyph> Frame(uint32_t pressed = 0) {
        frame_->Restart();
        g_Pads.pressed = pressed;
        UpdateMessageWindows();  // draws the open window's text
        g_Pads.pressed = 0;
        return Drawn();
    }
    std::optional<OV::Test::MenuFrameFixture> frame_;
    Codes text_;
};

constexpr int32_t kBank1 = kFontBankGlyphs;

TEST_F(MessageTextTest, RevealCountsGlyphsAndSpacesAndGrowsWithThePacing) {
    MessageWindow& w = Show({1, kTextSpace, 2, 3, 4, kTextEnd}, 3);
    const auto glyphs = Frame();
    ASSERT_EQ(glyphs.size(), 2u);  // the space is counted, not drawn
    EXPECT_EQ(glyphs[0].cell, kBank1 + 1);
    EXPECT_EQ(glyphs[1].cell, kBank1 + 2);
    EXPECT_EQ(glyphs[1].x, 40 + 10 + 6);
    EXPECT_EQ(w.glyphsShown, 3);
    EXPECT_EQ(w.typingPosition, 4);
    // Read to the end: the whole text, marked shown, and read on a press.
    Frame();
    Frame();
    Frame(0x20);
    EXPECT_NE(w.flags & kWindowTextShown, 0u);
    EXPECT_EQ(w.typingPosition, kTypingRead);
}

TEST_F(MessageTextTest, PageBreakWaitMarkAndItsArrow) {
    MessageWindow& w = Show({1, 2, kTextPageEnd, 3, kTextEnd}, kTypingRead);
    Frame();
    EXPECT_EQ(w.typingPosition, 1);
    EXPECT_EQ(w.text, text_.data() + 3);

    // The wait mark as the last visible step holds the reveal and cycles its arrow.
    Show({1, kTextWaitMark, 2, kTextEnd}, 2);
    std::vector<int32_t> arrows;
    for (int f = 0; f < 12; ++f) {
        const auto glyphs = Frame();
        ASSERT_EQ(glyphs.size(), 2u);
        arrows.push_back(glyphs[1].cell - kBank1);
        EXPECT_EQ(g_MessageWindows[0].typingPosition, 2);
    }
    EXPECT_EQ(arrows, (std::vector<int32_t>{188, 188, 188, 188, 187, 187, 187, 187, 186, 186, 186, 186}));
    const auto after = Frame(0x40);  // a press goes on
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[1].cell, kBank1 + 2);
}

TEST_F(MessageTextTest, InsertsLayoutCodesAndTheirFaults) {
    g_TextNumberSlots[3] = -12;
    Show({254, 33, kTextEnd}, kTypingRead);
    std::vector<int32_t> cells;
    for (const Glyph& g : Frame()) cells.push_back(g.cell - kBank1);
    EXPECT_EQ(cells, (std::vector<int32_t>{kTextMinus, 0, 1, 2}));

    // An insert inside an insert is skipped with its operand; a slot holding the text
    // that inserts it is not entered again.
    const Codes inner{5, 255, 2, 6, kTextEnd};
    const Codes deeper{9, kTextEnd};
    g_TextStringSlots[1] = inner;
    g_TextStringSlots[2] = deeper;
    Show({4, 255, 1, 7, kTextEnd}, kTypingRead);
    cells.clear();
    for (const Glyph& g : Frame()) cells.push_back(g.cell - kBank1);
    EXPECT_EQ(cells, (std::vector<int32_t>{4, 5, 6, 7}));
    Show({4, 255, 0, 7, kTextEnd}, kTypingRead);
    g_TextStringSlots[0] = text_;
    cells.clear();
    for (const Glyph& g : Frame()) cells.push_back(g.cell - kBank1);
    EXPECT_EQ(cells, (std::vector<int32_t>{4, 7}));
    EXPECT_NE(g_MessageWindows[0].flags & kWindowTextShown, 0u);

    // Centring: width 10 columns; the measure takes bank 0's widths (8): "1 2" is 2
    // units, so the line starts at 40 + 60 - 6; a new line goes 13 down.
    Show({251, 4, 1, 2, kTextNewLine, 3, kTextEnd}, kTypingRead);
    auto glyphs = Frame();
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_EQ(glyphs[0].x, 94);
    EXPECT_EQ(glyphs[2].y, 163);
    EXPECT_EQ(glyphs[2].x, 40 + 60 - 3 * 1);
    // 250 n from 240 up moves the pen left; 251 6 picks bank 0.
    Show({1, 250, 244, 251, 6, 2, kTextEnd}, kTypingRead);
    glyphs = Frame();
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[1].x, 40 + 10 - 12);
    EXPECT_EQ(glyphs[1].cell, 2);
}

TEST_F(MessageTextTest, StampBlendsTheTextIntoVramAndRefusesWindowsPastTheEdges) {
    OV::Test::InstallFontImage();
    // Palette column 4 + 52: entry 1 is (32 r, 0, 248 b) as the builder writes it.
    const uint16_t grey = OV::Test::Rgb15(64, 64, 64);
    std::vector<uint16_t> screen(320 * 240, grey);
    Render::GetSoftwareGpu().WriteRect({0, 0, 320, 240}, screen.data());
    MessageWindow& w = Show({1, kTextEnd}, kTypingRead);
    w.windowX = 30, w.windowY = 140;  // text at (40, 150): pen (10, 10) in the stamp
    StampMessageWindowText(0, 65536);
    const uint16_t full = OV::Test::Pixel(40, 150);
    EXPECT_EQ(full & 31, 56 & 31);
    EXPECT_EQ(full >> 10, 31);
    EXPECT_EQ(OV::Test::Pixel(39, 150), grey);
    EXPECT_EQ(OV::Test::Pixel(52, 150), grey);
    // Half weight: half way from grey to the palette colour.
    Render::GetSoftwareGpu().WriteRect({0, 0, 320, 240}, screen.data());
    StampMessageWindowText(0, 32768);
    EXPECT_EQ(OV::Test::Pixel(40, 150) >> 10, (8 + 31) / 2);

    // A frame reaching x 310 or y 220 is never stamped.
    Render::GetSoftwareGpu().WriteRect({0, 0, 320, 240}, screen.data());
    for (const auto& [x, y, width, lines] : {std::tuple{190, 10, 10, 2}, std::tuple{10, 194, 10, 2}}) {
        w.windowX = int16_t(x), w.windowY = int16_t(y), w.width = uint8_t(width), w.lines = uint8_t(lines);
        w.textX = int16_t(x + 10), w.textY = int16_t(y + 10);
        StampMessageWindowText(0, 65536);
        EXPECT_EQ(OV::Test::Pixel(x + 10, y + 10), grey) << x;
    }
    // A pen left of the window's edge is skipped, not written before the buffer.
    w.windowX = 30, w.windowY = 140, w.width = 10, w.lines = 2, w.textX = 20, w.textY = 150;
    StampMessageWindowText(0, 65536);
    EXPECT_EQ(OV::Test::Pixel(30, 150), grey);
    // No heap room: skipped and logged.
    OV::Test::LogCapture log;
    InitGameHeap(GetGameHeapArena(), 2000);
    w.textX = 40;
    StampMessageWindowText(0, 65536);
    EXPECT_EQ(OV::Test::Pixel(40, 150), grey);
    EXPECT_TRUE(OV::Test::Logged(log, "no room in the game heap to stamp window 0"));
}

TEST_F(MessageTextTest, ScaledTextGrowsAroundTheCentre) {
    MessageWindow& w = Show({1, 2, kTextEnd}, kTypingRead);
    w.windowX = 30, w.windowY = 140, w.originX = 100, w.originY = 180;
    frame_->Restart();
    UpdateMessageWindows();  // a fresh window table
    frame_->Restart();
    DrawMessageWindowTextScaled(0, 32768);
    std::vector<uint32_t> corners;
    const Render::PacketTag* p = MessageWindowEntry(0);
    for (int steps = 0; p != nullptr && p != MessageWindowEntry(1) && steps < 100; ++steps) {
        if (Render::PacketLength(*p) == 9) corners.insert(corners.begin(), p[2]);
        p = Render::ResolvePacketIndex(Render::PacketLink(*p));
    }
    // Half size: the text origin (10, 10) from the frame lands 5 from the centre, the
    // second glyph 5 (half of 10) further right.
    EXPECT_EQ(corners, (std::vector<uint32_t>{PackScreenXY(105, 185), PackScreenXY(110, 185)}));
}

}  // namespace
}  // namespace OV::Game
