#include "game/screens/ResultSprites.h"

#include "ScreensTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace OV::Game {
namespace {

// Page 0x1D (832, 256): every texel palette index 1. Palette row (768, 511): the normal
// range's entry 1 red r5 (opaque), its fade variant's entry 1 green g5 (blending); the digit
// range 0x7FF2 the same.
class ResultSpritesTest : public OV::Test::ScreensTest {
protected:
    void InstallArt(uint16_t r5, uint16_t g5) {
        Render::SoftwareGpu& gpu = Render::GetSoftwareGpu();
        std::vector<uint16_t> texels(64 * 256, 0x1111);
        gpu.WriteRect({832, 256, 64, 256}, texels.data());
        std::vector<uint16_t> palette(160, 0);
        for (int base : {0, 32}) {
            palette[size_t(base + 1)] = r5;  // opaque: no semi-transparency bit
            palette[size_t(base + 17)] = uint16_t(0x8000 | (g5 << 5));
        }
        gpu.WriteRect({768, 511, 160, 1}, palette.data());
    }
    static uint16_t At(int x, int y) { return Render::GetSoftwareGpu().VramAt(x, y) & 0x7FFF; }
    static uint16_t Red(int v) { return uint16_t(v); }
    static uint16_t Green(int v) { return uint16_t(v << 5); }
};

TEST_F(ResultSpritesTest, QuadLevelsPickGreyPaletteAndBlending) {
    InstallArt(31, 31);
    struct Case {
        int level;
        uint16_t pixel;
    };
    // Level 0 and below nothing; 1..7 the fade palette at grey level x 16; 8 and up the piece's own.
    const Case cases[] = {{-3, 0}, {0, 0}, {1, Green(31 * 16 >> 7)}, {7, Green(31 * 112 >> 7)}, {8, Red(31)},
                          {64, Red(31)}};
    for (const Case& c : cases) {
        Render::GetSoftwareGpu().Init();
        InstallArt(31, 31);
        OV::Test::ScreensFrame frame;
        DrawResultQuad(100, 50, 0, c.level);  // digit 0: 14 x 20
        frame.Draw();
        EXPECT_EQ(At(100, 50), c.pixel) << "level " << c.level;
        EXPECT_EQ(At(113, 69), c.pixel) << "level " << c.level;
        EXPECT_EQ(At(114, 50), 0) << "level " << c.level;
        EXPECT_EQ(At(100, 70), 0) << "level " << c.level;
    }
}

TEST_F(ResultSpritesTest, StagedPieceFadesFlashesSettlesAndHolds) {
    struct Case {
        int level;
        uint16_t pixel;
    };
    // Colour record 64 grey; palette values 8: the pixel is 8 x shade / 128.
    const Case cases[] = {{0, 0},
                          {5, Green(8 * (64 * 5 >> 3) >> 7)},  // fading: channel x level / 8
                          {8, Green(8 * 192 >> 7)},            // grey flash on the fade palette
                          {9, Green(8 * 224 >> 7)},
                          {11, Red(8 * ((64 + 192 * 3) / 4) >> 7)},  // settling towards the colour
                          {13, Red(8 * ((64 * 3 + 192) / 4) >> 7)},
                          {14, Red(8 * 64 >> 7)}};
    for (const Case& c : cases) {
        Render::GetSoftwareGpu().Init();
        InstallArt(8, 8);
        OV::Test::ScreensFrame frame;
        ResultColour colour{{64, 64, 64}, uint8_t(c.level), {64, 64, 64}, 0};
        DrawResultPieceStaged(kResultAtlas, 40, 40, 13, ColourBytes(colour));
        frame.Draw();
        EXPECT_EQ(At(45, 45), c.pixel) << "level " << c.level;
    }
}

TEST_F(ResultSpritesTest, WipeRevealsByColumnsUntilTheEdgeIsPastTheEnd) {
    // Piece 13 is 38 wide at x 100: whole (own palette) once the edge is more than 64 past x 138.
    struct Case {
        int edge;
        uint16_t first, third;  // pixels in the first and the third 12-texel column
    };
    const Case cases[] = {
        {100, 0, 0},                                     // edge at the left end: nothing
        {124, Green(31 * (128 * 24 >> 6) >> 7), 0},      // first column shaded, third not reached
        {202, Green(31), Green(31)},                     // exactly 64 past the end: columns at full shade
        {203, Red(31), Red(31)},                         // one further: the whole piece
    };
    for (const Case& c : cases) {
        Render::GetSoftwareGpu().Init();
        InstallArt(31, 31);
        OV::Test::ScreensFrame frame;
        const ResultColour colour{{128, 128, 128}, 64, {128, 128, 128}, 0};
        DrawResultPieceWipe(kResultAtlas, 100, 60, 13, ColourBytes(colour), c.edge);
        frame.Draw();
        EXPECT_EQ(At(100, 65), c.first) << "edge " << c.edge;
        EXPECT_EQ(At(124, 65), c.third) << "edge " << c.edge;
    }
}

TEST_F(ResultSpritesTest, TimeDigitsSitThreeHigherThanDashes) {
    InstallArt(31, 31);
    {
        OV::Test::ScreensFrame frame;
        DrawResultTime(20, 100, 64, 0x800000, false);
        DrawResultTime(20, 160, 64, 0x3B3B63, false);
        frame.Draw();
    }
    EXPECT_EQ(At(20, 99), 0);  // dashes from y
    EXPECT_EQ(At(20, 100), Red(31));
    EXPECT_EQ(At(20, 157), Red(31));  // digits from y - 3
    EXPECT_EQ(At(20, 156), 0);
    EXPECT_EQ(At(85, 157), Red(31));  // the sixth digit at x + 72, 14 wide
    EXPECT_EQ(At(106, 157), 0);
}

TEST_F(ResultSpritesTest, ReelRowsAreWholeOnlyInsideTheWindow) {
    InstallArt(31, 31);
    {
        OV::Test::ScreensFrame frame;
        DrawTallyReelPiece(10, 180, 13);  // 18 rows: 180..197
        DrawTallyReelPiece(60, 200, 13);  // 200..217
        frame.Draw();
    }
    // Inside 190..205 the digit palette whole; outside the fade palette, darkening the
    // screen and adding the row at a shade that falls 16 a row (black stays black).
    EXPECT_EQ(At(12, 190), Red(31));
    EXPECT_EQ(At(12, 197), Red(31));
    EXPECT_EQ(At(12, 189), Green(31));  // shade 128
    EXPECT_EQ(At(12, 183), Green(31 * 32 >> 7));
    EXPECT_EQ(At(12, 181), 0);
    EXPECT_EQ(At(62, 205), Red(31));
    EXPECT_EQ(At(62, 206), Green(31));
    EXPECT_EQ(At(62, 213), Green(31 * 16 >> 7));
    EXPECT_EQ(At(62, 214), 0);
}

TEST(ResultPaletteTest, BlendWeightsAndTheTopBit) {
    struct Case {
        uint16_t a, b;
        int weight;
        uint16_t out;
    };
    const Case cases[] = {
        {0x7FFF, 0x0000, 16, 0x7FFF},
        {0x7FFF, 0x0000, 0, 0x0000},
        {0x801F, 0x7C00, 8, 0x800F | (15 << 10)},  // half of each channel; bit 15 from a
        {0x03E0, 0x0000, 20, 0x03E0},              // weights clamp to 16
    };
    for (const Case& c : cases) EXPECT_EQ(BlendResultColour(c.a, c.b, c.weight), c.out);
}

}  // namespace
}  // namespace OV::Game
