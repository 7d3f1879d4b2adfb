/*
 * Checks the radial warp on real quads linked into an ordering table, and apart from that the
 * distance index and falloff table it is built on. Quads go in through AddTexturedQuad,
 * ApplyScreenRadialWarp rewrites their vertex words in place, and the tests read those words back
 * from the packet. The last test damages packet tags by hand and expects the walk over the chain
 * to stop the program.
 */
#include "game/effects/programs/ProgramDraw.h"
#include "game/effects/programs/ScreenRadialWarp.h"
#include "ProgramTestFrame.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace OV;
using namespace OV::Game;

namespace {

// The mask keeps a negative x from spilling into the y half. Xy(170, 112) is 0x007000AA.
constexpr uint32_t Xy(int32_t x, int32_t y) { return (uint32_t(x) & 0xFFFF) | uint32_t(y) << 16; }

class ScreenRadialWarpTest : public OV::Test::ProgramFrame {
protected:
    Render::PacketTag* Quad(int32_t depth, uint32_t xy) {
        const PrimitiveCorner corners[4] = {{0, xy, 0, 0}, {0, xy, 0, 0}, {0, xy, 0, 0}, {0, xy, 0, 0}};
        EXPECT_TRUE(AddTexturedQuad(depth, corners, 0, 0));
        // The cursor stands just past the packet added last, which is 15 words long: the tag and
        // 14 more. The vertices are at words 3, 6, 9 and 12.
        return reinterpret_cast<Render::PacketTag*>(cursor) - 15;
    }
};

TEST_F(ScreenRadialWarpTest, NeutralCentreScaleAndFrontEntries) {
    Render::PacketTag* scene = Quad(100, Xy(170, 112));
    Render::PacketTag* centre = Quad(200, Xy(160, 112));
    Render::PacketTag* front = Quad(-5, Xy(170, 112));
    const ScreenWarpParameters neutral{};
    ApplyScreenRadialWarp(&neutral);
    EXPECT_EQ(scene[3], Xy(170, 112));
    const ScreenWarpParameters twice{8192, 0};
    ApplyScreenRadialWarp(&twice);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(scene[3 + 3 * c], Xy(180, 112)) << c;
    EXPECT_EQ(centre[3], Xy(160, 112));
    EXPECT_EQ(front[3], Xy(170, 112));
    // Non-vertex words of the quad keep their values.
    EXPECT_EQ(scene[1], 0xE1000000u);
    EXPECT_EQ(scene[14], 0xE1000200u);
}

TEST_F(ScreenRadialWarpTest, DistanceIndexAndTable) {
    EXPECT_EQ(WarpTableIndex(0, 0), 0);
    EXPECT_EQ(WarpTableIndex(3, 4), 5);
    EXPECT_EQ(WarpTableIndex(442, 0), 442);
    EXPECT_EQ(WarpTableIndex(443, 0), 443);
    EXPECT_EQ(WarpTableIndex(30000, -30000), 443);  // far vertices: no 32-bit wrap
    for (int32_t d = 0; d < 450; ++d) {
        ASSERT_EQ(WarpTableIndex(d, 0), std::min(d, 443)) << d;
        // The root of d * d + 1 lies just above d, so rounding down must give d again. Only d = 0
        // differs, where the distance is exactly 1.
        ASSERT_EQ(WarpTableIndex(d, 1), std::min(std::max(d, 1), 443)) << d;  // just above a square
    }
    const auto neutral = BuildWarpFalloffTable(4096, 0);
    for (uint16_t entry : neutral) ASSERT_EQ(entry, 8192);
    const auto pinch = BuildWarpFalloffTable(4096, -40);
    EXPECT_EQ(pinch[0], 8192);
    EXPECT_LT(pinch[100], pinch[1]);
    // A strong bulge saturates instead of wrapping.
    const auto bulge = BuildWarpFalloffTable(65535, 32767);
    // An entry that wrapped at 16 bits would fall below the one before it, so a table that never
    // falls shows the saturation.
    for (int k = 1; k < kWarpTableEntries; ++k) ASSERT_GE(bulge[size_t(k)], bulge[size_t(k - 1)]) << k;
    EXPECT_EQ(bulge[443], 65535);
}

TEST_F(ScreenRadialWarpTest, BrokenChainsStopTheProgram) {
    const ScreenWarpParameters warp{8192, 0};
    EXPECT_DEATH(ApplyScreenRadialWarp(nullptr), "active controller and ordering table are required");
    Render::PacketTag* shortPacket = Quad(100, Xy(170, 112));
    // The top byte of the tag is the packet length and the low 24 bits are the link. With 6 words
    // declared, the vertices at words 9 and 12 lie outside the packet.
    shortPacket[0] = (shortPacket[0] & 0xFFFFFF) | 6u << 24;
    EXPECT_DEATH(ApplyScreenRadialWarp(&warp), "polygon coordinates exceed the declared packet length");
    // The true length comes back first, so that the next death is caused by the link and not by
    // the length again.
    shortPacket[0] = (shortPacket[0] & 0xFFFFFF) | 14u << 24;
    Render::PacketTag* second = Quad(100, Xy(170, 112));
    // The older packet links back to the newer: a cycle.
    shortPacket[0] = (shortPacket[0] & 0xFF000000u) | Render::RegisterPacketAddress(second);
    EXPECT_DEATH(ApplyScreenRadialWarp(&warp), "cyclic ordering list");
    shortPacket[0] = (shortPacket[0] & 0xFF000000u) | 0x7FFF;
    EXPECT_DEATH(ApplyScreenRadialWarp(&warp), "ordering link has no registered native packet");
}

}  // namespace
