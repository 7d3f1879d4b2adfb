/*
 * Checks colour blending, sprite drawing and the menu's row cursor by their results: returned
 * colours, pixels read back from video memory, and the packet linked into the menu's ordering
 * table.
 */
#include "game/ui/DrawingServices.h"

#include "../menu/MenuTestSupport.h"
#include "game/ui/HudPrimitives.h"
#include "game/ui/MenuDrawing.h"
#include "render/gpu/Packets.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace OV::Game {
namespace {

class DrawingServicesTest : public OV::Test::MenuTest {};

TEST_F(DrawingServicesTest, BlendsInEighths) {
    // Halfway from 0 to 255 is 127.5, which is rounded down to 127 (0x7F) in each channel.
    EXPECT_EQ(BlendColorEighths(0x000000, 0xFFFFFF, 4), 0x7F7F7Fu);
    EXPECT_EQ(BlendColorEighths(0x123456, 0xABCDEF, 0), 0x123456u);
    EXPECT_EQ(BlendColorEighths(0x123456, 0xABCDEF, 8), 0xABCDEFu);
}

TEST_F(DrawingServicesTest, SaveSpriteDarkensAndImagesRoundTrip) {
    // A 4 x 4 15-bit texture at (640, 0), palette-free: page depth 2.
    const std::vector<uint16_t> texels(16, OV::Test::Rgb15(200, 100, 40));
    UploadImageToVram(OV::Game::PackScreenXY(640, 0), texels.data(), OV::Game::PackScreenXY(4, 4));
    std::vector<uint16_t> back(16);
    ReadImageFromVram(OV::Game::PackScreenXY(640, 0), back.data(), OV::Game::PackScreenXY(4, 4));
    EXPECT_EQ(back, texels);
    // The low half of the last sprite argument is the texture page and the high half a signed
    // darkening amount: 0 copies the texel, 128 turns it black.
    const uint32_t page = Render::MakeTexturePageId(2, 0, 640, 0);
    DrawSaveSprite(OV::Game::PackScreenXY(10, 10), 0, OV::Game::PackScreenXY(4, 4), page);
    EXPECT_EQ(OV::Test::Pixel(11, 11), texels[0]);
    DrawSaveSprite(OV::Game::PackScreenXY(20, 10), 0, OV::Game::PackScreenXY(4, 4), page | (128u << 16));
    EXPECT_EQ(OV::Test::Pixel(21, 11), 0);
    DrawSaveSprite(OV::Game::PackScreenXY(30, 10), 0, OV::Game::PackScreenXY(4, 4), page | (uint32_t(-64) << 16));
    // Bits 5 to 9 hold one five-bit colour channel, compared on its own.
    EXPECT_GT((OV::Test::Pixel(31, 11) >> 5) & 31, (texels[0] >> 5) & 31) << "a negative amount brightens";
}

TEST_F(DrawingServicesTest, TheRowCursorStandsBesideItsRow) {
    // The right-hand column's rows are 16 pixels apart from y 10; the hand sits at x 180.
    OV::Test::MenuFrameFixture frame;
    for (const auto& [row, y] : {std::pair{0, 10}, std::pair{8, 138}}) {
        // Relinking empties the table, so the packet found below belongs to this row: row 8 gives
        // y 10 + 16 * 8 = 138.
        LinkMenuOrderingTable();
        EXPECT_EQ(DrawMenuRowCursor(3, row), 4);
        const Render::PacketTag* p = Render::ResolvePacketIndex(Render::PacketLink(*MenuEntry(kMenuLayerFront)));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p[3], PackScreenXY(180, y)) << "row " << row;
    }
}

}  // namespace
}  // namespace OV::Game
