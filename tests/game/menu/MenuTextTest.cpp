#include "game/ui/MenuText.h"

#include "MenuTestSupport.h"
#include "game/ui/GameText.h"
#include "game/ui/HudPrimitives.h"

#include <gtest/gtest.h>

#include <vector>

namespace OV::Game {
namespace {

class MenuTextTest : public OV::Test::MenuTest {};

TEST_F(MenuTextTest, LabelsKernRightAlignAndCentre) {
    OV::Test::MenuFrameFixture frame;
    Render::PacketTag* entry = MenuEntry(kMenuLayerFront);
    const auto drawn = [&](const char* text, int32_t x) {
        frame.Restart();
        LinkMenuOrderingTable();
        DrawAsciiText(text, PackScreenXY(x, 40), kTextNeutral, MenuEntry(kMenuLayerFront));
        const auto runs = OV::Test::LabelRuns(MenuEntry(kMenuLayerFront));
        return runs.empty() ? std::vector<int32_t>{} : runs.front().glyphX;
    };
    (void)entry;
    // Letters 5 wide: "AV" kerns by 3, so V starts 2 pixels after A.
    EXPECT_EQ(drawn("AV", 100), (std::vector<int32_t>{100, 102}));
    EXPECT_EQ(drawn("AB", 100), (std::vector<int32_t>{100, 105}));
    // "#RANGE" ends exactly at 100 (25 pixels, no kerning pairs).
    EXPECT_EQ(drawn("#RANGE", 100), (std::vector<int32_t>{75, 80, 85, 90, 95}));
    // "$WEAPON" (30 pixels) is centred on 100; "$AVT" (5 + 5 + 5 - 3 = 12) too.
    EXPECT_EQ(drawn("$WEAPON", 100).front(), 85);
    EXPECT_EQ(drawn("$AVT", 100).front(), 94);
    // '[' moves one pixel back; characters outside ' '..'Z' draw nothing.
    EXPECT_EQ(drawn("A[Ba", 100), (std::vector<int32_t>{100, 104}));
    // '*' is drawn one pixel up and left.
    frame.Restart();
    LinkMenuOrderingTable();
    DrawAsciiText("*", PackScreenXY(50, 40), kTextDim, MenuEntry(kMenuLayerFront));
    const auto runs = OV::Test::LabelRuns(MenuEntry(kMenuLayerFront));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].firstPosition, PackScreenXY(49, 39));
}

TEST_F(MenuTextTest, LabelGlyphsInVram) {
    OV::Test::MenuFrameFixture frame;
    // Label texels of page (768, 0): all palette index 1; palette 0x37F6 entry 1 green.
    Render::SoftwareGpu& gpu = Render::GetSoftwareGpu();
    std::vector<uint16_t> texels(64 * 128, 0x1111);
    gpu.WriteRect({768, 0, 64, 128}, texels.data());
    const uint16_t palette[2] = {0, OV::Test::Rgb15(0, 248, 0)};
    gpu.WriteRect({int16_t((kLabelClut & 63) * 16), int16_t(kLabelClut >> 6), 2, 1}, palette);
    DrawAsciiTextPlain("LT", PackScreenXY(20, 30), nullptr);
    frame.Draw();
    std::vector<int32_t> columns;
    for (int32_t x = 10; x < 40; ++x)
        if (OV::Test::Pixel(x, 35) != 0) columns.push_back(x);
    // L at 20..24, T kerned one pixel back: 24..28.
    EXPECT_EQ(columns.front(), 20);
    EXPECT_EQ(columns.back(), 28);
    EXPECT_EQ(OV::Test::Pixel(20, 39), OV::Test::Pixel(20, 35));  // ten rows high
    EXPECT_EQ(OV::Test::Pixel(20, 40), 0);
}

TEST_F(MenuTextTest, MeasuringAndExpanding) {
    g_GlyphWidthTable[0].fill(8);
    g_GlyphWidthTable[0][1] = 9;
    struct Case {
        std::vector<uint8_t> text;
        int32_t units;
    };
    const Case cases[] = {
        {{kTextEnd, 0, 0}, 0},
        {{0, 1, kTextEnd}, 2},                    // 17 pixels
        {{0, 250, 10, kTextEnd}, 3},              // 8 + 10
        {{0, 254, 30, 254, 3, kTextEnd}, 4},      // 8 + three digits of 6; 254 3 adds nothing
        {{0, 248, 0, 249, 1, 251, 4, 0, kTextNewLine, 0}, 2},  // operands skipped, the line ends at 232
        {{0, 233, 0, kTextPageEnd, 0}, 2},
        {{0, 0}, 2},                              // no end code: the span's end
    };
    for (const Case& c : cases) EXPECT_EQ(MeasureGameTextWidth(c.text), c.units) << c.text.size();

    g_TextNumberSlots[0] = -5;
    g_TextNumberSlots[1] = 1234;
    g_TextNumberSlots[2] = 0;
    const std::vector<uint8_t> inner{kTextSmallA, 254, 2, kTextEnd};
    g_TextStringSlots[3] = inner;
    struct Expansion {
        std::vector<uint8_t> source, expanded;
    };
    const Expansion expansions[] = {
        {{254, 20, kTextEnd}, {kTextMinus, 0, 5, kTextEnd}},
        {{254, 21, kTextEnd}, {3, 4, kTextEnd}},
        {{254, 2, kTextEnd}, {0, kTextEnd}},
        {{1, 255, 3, 2, kTextEnd}, {1, kTextSmallA, 0, 2, kTextEnd}},
    };
    for (const Expansion& e : expansions) {
        std::vector<uint8_t> out(32, 0xAA);
        const size_t end = ExpandGameText(out, e.source);
        out.resize(end + 1);
        EXPECT_EQ(out, e.expanded);
    }
}

TEST_F(MenuTextTest, GameFontGlyphs) {
    OV::Test::MenuFrameFixture frame;
    OV::Test::InstallGlyphWidths(8, 10);
    Render::PacketTag* entry = MenuEntry(kMenuLayerFront);
    SetGameTextGlyphStyle(3);
    EXPECT_EQ(DrawGameTextGlyph(kTextSpace, 40, 0, entry), 46);
    EXPECT_EQ(frame.BytesUsed(), 0u);
    EXPECT_EQ(DrawGameTextGlyph(400, 40, 0, entry), 46);  // outside the font: nothing, 6 on
    EXPECT_EQ(frame.BytesUsed(), 0u);
    EXPECT_EQ(DrawGameTextGlyph(25, 40, 7, entry), 48);
    const Render::PacketTag* p = Render::ResolvePacketIndex(Render::PacketLink(*entry));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[1], kGlyphDrawMode);
    EXPECT_EQ(p[2], 0x66808080u);  // grey 128, semi-transparent
    EXPECT_EQ(p[3], PackScreenXY(40, 7));
    EXPECT_EQ(p[4], (uint32_t(0x3780 | 55) << 16) | (12u << 8) | 48u);  // cell 25: column 4, row 1
    g_GameTextGlyphStyle.bank = 1;
    EXPECT_EQ(DrawGameTextGlyph(188, 40, 7, entry), 50);  // cell 377, the font's last
    p = Render::ResolvePacketIndex(Render::PacketLink(*entry));
    EXPECT_EQ(p[4] & 0xFFFF, (204u << 8) | 240u);
    EXPECT_EQ(DrawGameTextGlyph(189, 40, 7, entry), 46);  // cell 378: past the font
}

}  // namespace
}  // namespace OV::Game
