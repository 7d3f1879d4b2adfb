#include "game/ui/HudPrimitives.h"

#include "game/base/PacketChains.h"
#include "ScreensTestSupport.h"
#include "support/ScreenDataBuilder.h"

#include <gtest/gtest.h>

#include <vector>

namespace OV::Game {
namespace {

class HudPrimitivesTest : public OV::Test::ScreensTest {
protected:
    // The digit page (768, 0): every texel palette index 1; palette (832, 223) entry 1 red.
    void InstallDigitArt() {
        Render::SoftwareGpu& gpu = Render::GetSoftwareGpu();
        std::vector<uint16_t> texels(64 * 16, 0x1111);
        gpu.WriteRect({768, 0, 64, 16}, texels.data());
        const uint16_t palette[2] = {0, OV::Test::Rgb15(248, 0, 0)};
        gpu.WriteRect({832, 223, 2, 1}, palette);
    }
    // The columns of row y, from x0 to x1, that hold the colour.
    static std::vector<int32_t> Columns(int32_t y, int32_t x0, int32_t x1, uint16_t colour) {
        std::vector<int32_t> columns;
        for (int32_t x = x0; x <= x1; ++x)
            if (Render::GetSoftwareGpu().VramAt(x, y) == colour) columns.push_back(x);
        return columns;
    }
};

TEST_F(HudPrimitivesTest, BcdDigitsRunRightToLeftAndReturnTheNextX) {
    OV::Test::ScreensFrame frame;
    InstallDigitArt();
    PacketTag* entry = g_ViewContext.frontEntry;
    EXPECT_EQ(DrawBcdDigits(0, 100, 20, 0, entry), 95);  // one "0"
    EXPECT_EQ(DrawBcdDigits(1, 200, 40, 407, entry), 200 - 3 * 6);
    EXPECT_EQ(DrawBcdDigits(2, 300, 60, 12, entry), 300 - 2 * 7);
    frame.Draw();
    const uint16_t red = OV::Test::Rgb15(248, 0, 0);
    std::vector<int32_t> zero;
    for (int32_t x = 100; x < 106; ++x) zero.push_back(x);
    EXPECT_EQ(Columns(20, 90, 110, red), zero);
    EXPECT_EQ(Columns(29, 90, 110, red), zero);  // ten rows high
    EXPECT_TRUE(Columns(30, 90, 110, red).empty());
    // Class 1: 7 wide, 6 apart (they overlap by one), from x 188 to 206.
    EXPECT_EQ(Columns(40, 180, 210, red).front(), 188);
    EXPECT_EQ(Columns(40, 180, 210, red).back(), 206);
    // Class 2: the 5x5 separator two rows lower.
    EXPECT_TRUE(Columns(61, 290, 310, red).empty());
    EXPECT_EQ(Columns(62, 290, 310, red).size(), 5u + 5u);
}

TEST_F(HudPrimitivesTest, GaugeBarBackgroundFillAndColours) {
    OV::Test::ScreensFrame frame;
    OV::Test::InstallHudLayout();
    g_GaugeColours[1] = 0x204080;  // blue 0x20, green 0x40, red 0x80
    PacketTag* entry = g_ViewContext.frontEntry;
    DrawGaugeBar(1, 0, entry, 10, 10);
    const size_t background = frame.BytesUsed();
    EXPECT_EQ(background, 16u);  // the rectangle alone
    DrawGaugeBar(1, 64, entry, 10, 30);
    DrawGaugeBar(1, 32, entry, 10, 50);
    DrawGaugeBar(1, 500, entry, 10, 70);  // clamped to 64
    frame.Draw();
    const uint16_t back = OV::Test::Rgb15(0, 40, 64);
    EXPECT_EQ(Columns(12, 0, 100, back).size(), 66u);
    EXPECT_EQ(Columns(14, 0, 100, back).size(), 66u);
    EXPECT_TRUE(Columns(15, 0, 100, back).empty());
    // Fill 32 covers 32 columns from x 11; the rest of the row is background.
    EXPECT_EQ(Columns(52, 0, 100, back).size(), 66u - 32u);
    EXPECT_EQ(Columns(52, 11, 42, back).size(), 0u);
    EXPECT_EQ(Columns(72, 0, 100, back).size(), 2u);
    // The packet of fill 64: the left corners exactly (255, 240, 158), the right the table's.
    // Packets linked later to one entry come first: fill 500, 32, 64, 0.
    const auto next = [](const PacketTag* p) { return Render::ResolvePacketIndex(Render::PacketLink(*p)); };
    const PacketTag* half = next(next(entry));
    const PacketTag* p = next(half);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Render::PacketLength(*p), 13u);
    EXPECT_EQ(p[5] & 0xFFFFFF, 0x9EF0FFu);
    EXPECT_EQ(p[7], 0x204080u);
    // Half way: each channel half way from the table's colour.
    EXPECT_EQ(half[5] & 0xFFFFFF, uint32_t(((158 + 0x20) / 2) << 16 | ((240 + 0x40) / 2) << 8 | (255 + 0x80) / 2));
}

TEST_F(HudPrimitivesTest, BlendColorMixesInEighths) {
    EXPECT_EQ(BlendColor(0x6B4100, 0x330500, 128, 0), 0x6B4100u);
    EXPECT_EQ(BlendColor(0x6B4100, 0x330500, 128, 8), 0x330500u);
    EXPECT_EQ(BlendColor(0x000010, 0x000030, 128, 4), 0x000020u);
    EXPECT_EQ(BlendColor(0x808080, 0x808080, 64, 3), 0x404040u);
}

TEST_F(HudPrimitivesTest, TheNinthUploadReusesTheFirstRecord) {
    const uint16_t pixels[4] = {1, 2, 3, 4};
    for (int32_t i = 0; i < 9; ++i) UploadImageRect(PackScreenXY(10 * i, 300), pixels, PackScreenXY(2, 2));
    EXPECT_EQ(g_UploadRing.index, 1);
    EXPECT_EQ(g_UploadRing.rects[0].x, 80);
    EXPECT_EQ(g_UploadRing.rects[1].x, 10);
    EXPECT_EQ(g_UploadRing.rects[7].x, 70);
    EXPECT_EQ(Render::GetSoftwareGpu().VramAt(81, 301), 4);
}

TEST_F(HudPrimitivesTest, DrawListPacketsRunFirstInCallOrderAndABrokenChainIsRefused) {
    OV::Test::ScreensFrame frame;
    std::vector<uint32_t> packets(8 * 3, 0);
    PacketTag* a = packets.data();
    PacketTag* b = packets.data() + 3;
    for (PacketTag* p : {a, b}) {
        p[0] = Render::WithLength(0, 2);
        p[1] = 0xE6000000u;
        p[2] = 0;
    }
    PacketTag* table = g_CurrentOrderingTable->data();
    EXPECT_EQ(AppendPacketToDrawList(a), *a);
    AppendPacketToDrawList(b);
    EXPECT_EQ(Render::ResolvePacketIndex(Render::PacketLink(table[kChainHeadEntry])), a);
    EXPECT_EQ(Render::ResolvePacketIndex(Render::PacketLink(*a)), b);
    EXPECT_EQ(Render::ResolvePacketIndex(Render::PacketLink(*b)), table + kMaskEntry);
    EXPECT_EQ(Render::PacketLength(*b), 2u);
    // A run that loops never reaches its end: the packet stays out.
    PacketTag* c = packets.data() + 6;
    *b = Render::WithLink(*b, Render::RegisterPacketAddress(a));
    EXPECT_EQ(AppendPacketToDrawList(c), 0u);
    // A link the registry does not know.
    *b = Render::WithLink(*b, 0x7FFFF0);
    EXPECT_EQ(AppendPacketToDrawList(c), 0u);
}

TEST_F(HudPrimitivesTest, ScreenEffectLayersFitTheirPackets) {
    OV::Test::ScreensFrame frame;
    DrawScreenEffectCopy(0);
    EXPECT_EQ(frame.BytesUsed(), 0u);
    DrawScreenEffectCopy(40);
    // 105 seam strips and 210 block sprites of 24 bytes, the redirect and the restore.
    EXPECT_EQ(frame.BytesUsed(), size_t((105 + 210) * 24 + 32 + 20));
    frame.Restart();
    DrawScreenEffectGlow();
    EXPECT_EQ(frame.BytesUsed(), size_t(12 * 20 + 64 * 36 + 2 * 8));
    frame.Draw();
}

}  // namespace
}  // namespace OV::Game
