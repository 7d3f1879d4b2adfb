// The batched projections (three or four vertices at once, vector lanes where the
// processor has them) against the same vertices projected one at a time: every output
// and every register must be the same, saturation, wrapping and divide overflow included.
#include "render/RenderState.h"
#include "render/gte/Geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

using namespace OV::Render;

namespace {

GeometryRegisters& G = g_GeometryRegisters;

class GteBatchTest : public ::testing::Test {
protected:
    void SetUp() override { ResetRenderState(); }
    void TearDown() override { ResetRenderState(); }
};

// The first register that differs, or "".
std::string FirstDifference(const GeometryRegisters& a, const GeometryRegisters& b) {
#define OV_SAME(field) \
    if (std::memcmp(&a.field, &b.field, sizeof a.field) != 0) return #field
    OV_SAME(rotation);
    OV_SAME(translation);
    OV_SAME(screenOffsetX);
    OV_SAME(screenOffsetY);
    OV_SAME(projectionDistance);
    OV_SAME(depthCueFactor);
    OV_SAME(depthCueOffset);
    OV_SAME(averageDepthScale);
    OV_SAME(farColour);
    OV_SAME(vertex);
    OV_SAME(screenX);
    OV_SAME(screenY);
    OV_SAME(screenZ);
    OV_SAME(accumulator);
    OV_SAME(transformed);
    OV_SAME(saturated);
    OV_SAME(depthCue);
    OV_SAME(averageDepth);
    OV_SAME(flags);
#undef OV_SAME
    return "";
}

// Register states and vertices that reach every limit: rotations of unit scale and of
// any 16-bit element, translations far enough to saturate, to wrap at 32 bits and to
// put points behind the camera, any projection distance, screen offset and depth cue.
class Scenes {
public:
    explicit Scenes(uint32_t seed) : random_(seed) {}

    int32_t Between(int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(random_); }
    int16_t Short() { return static_cast<int16_t>(Between(-32768, 32767)); }
    int32_t Long() { return static_cast<int32_t>(random_()); }

    void Registers() {
        const int kind = Between(0, 9);
        for (int16_t& e : G.rotation) e = kind < 6 ? static_cast<int16_t>(Between(-4096, 4096)) : Short();
        for (int i = 0; i < 3; ++i) G.translation[i] = kind < 4 ? Between(-3000, 3000) : kind < 8 ? Between(-80000, 80000) : Long();
        if (kind < 4) G.translation[2] = Between(-500, 70000);
        G.screenOffsetX = Between(0, 3) == 0 ? Long() : Between(-512, 512) * 65536 + Between(0, 65535);
        G.screenOffsetY = Between(0, 3) == 0 ? Long() : Between(-512, 512) * 65536;
        const int distance = Between(0, 4);
        G.projectionDistance = static_cast<uint16_t>(distance == 0 ? Between(0, 2) : distance == 1 ? 65535 : Between(100, 60000));
        G.depthCueFactor = Short();
        G.depthCueOffset = Between(0, 1) == 0 ? 0x1400000 : Long();
        for (int k = 0; k < 3; ++k) G.screenX[k] = Short(), G.screenY[k] = Short();
        for (uint16_t& z : G.screenZ) z = static_cast<uint16_t>(Between(0, 65535));
        G.flags = static_cast<uint32_t>(Long());
        G.accumulator = Long();
    }

    ShortVector Vertex() {
        switch (Between(0, 5)) {
        case 0: return {Short(), Short(), Short(), Short()};
        case 1: return {static_cast<int16_t>(Between(0, 1) * -1 - 32767), 32767, static_cast<int16_t>(-32768), 0};
        default:
            return {static_cast<int16_t>(Between(-2000, 2000)), static_cast<int16_t>(Between(-2000, 2000)),
                    static_cast<int16_t>(Between(-2000, 2000)), 0};
        }
    }

private:
    std::mt19937 random_;
};

struct Single {
    uint32_t xy;
    int32_t depth, depthCue;
    uint32_t flags;
};

TEST_F(GteBatchTest, TripleMatchesThreeSingleProjections) {
    Scenes scenes(75);
    uint32_t seen = 0;
    int overflowed = 0;
    for (int trial = 0; trial < 30000; ++trial) {
        scenes.Registers();
        const ShortVector v[3] = {scenes.Vertex(), scenes.Vertex(), scenes.Vertex()};
        const GeometryRegisters before = G;
        Single one[3];
        for (int k = 0; k < 3; ++k) one[k].depth = TransformPerspectiveFull(v[k], one[k].xy, one[k].depthCue, one[k].flags);
        const GeometryRegisters singles = G;

        G = before;
        uint32_t xy[3], flags[3];
        int32_t depth[3];
        TransformPerspectiveTriple(v, xy, depth, flags);
        ASSERT_EQ("", FirstDifference(singles, G)) << "trial " << trial;
        for (int k = 0; k < 3; ++k) {
            ASSERT_EQ(one[k].xy, xy[k]) << "trial " << trial << " vertex " << k;
            ASSERT_EQ(one[k].depth, depth[k]) << "trial " << trial << " vertex " << k;
            ASSERT_EQ(one[k].flags, flags[k]) << "trial " << trial << " vertex " << k;
            seen |= flags[k];
            overflowed += (flags[k] & kGeometryFlagDivideOverflow) != 0;
        }
    }
    // Every limit was reached, and the divide overflowed often enough to matter.
    EXPECT_EQ(kGeometryFlagSaturated | kGeometryFlagDepthClamped | kGeometryFlagDivideOverflow, seen);
    EXPECT_GT(overflowed, 5000);
}

TEST_F(GteBatchTest, QuadMatchesFourSingleProjections) {
    Scenes scenes(4);
    for (int trial = 0; trial < 20000; ++trial) {
        scenes.Registers();
        G.averageDepthScale = scenes.Short();
        const ShortVector v[4] = {scenes.Vertex(), scenes.Vertex(), scenes.Vertex(), scenes.Vertex()};
        const GeometryRegisters before = G;
        Single one[4];
        uint32_t all = 0;
        for (int k = 0; k < 4; ++k) {
            one[k].depth = TransformPerspectiveFull(v[k], one[k].xy, one[k].depthCue, one[k].flags);
            all |= one[k].flags;
        }
        const int64_t sum = int64_t{G.screenZ[0]} + G.screenZ[1] + G.screenZ[2] + G.screenZ[3];
        const int64_t average = std::clamp<int64_t>((sum * G.averageDepthScale) >> 12, 0, 65535);
        G.averageDepth = static_cast<uint16_t>(average);
        const GeometryRegisters singles = G;

        G = before;
        uint32_t xy[4], flags = 0;
        int32_t depthCue = -1;
        const bool averaged = trial % 2 == 1;
        const int32_t result = averaged ? TransformQuadAverage(v[0], v[1], v[2], v[3], xy[0], xy[1], xy[2], xy[3], depthCue, flags)
                                        : TransformQuad(v[0], v[1], v[2], v[3], xy[0], xy[1], xy[2], xy[3], depthCue, flags);
        if (!averaged) G.averageDepth = singles.averageDepth;
        ASSERT_EQ("", FirstDifference(singles, G)) << "trial " << trial;
        ASSERT_EQ(averaged ? average : one[3].depth, result) << "trial " << trial;
        ASSERT_EQ(one[3].depthCue, depthCue) << "trial " << trial;
        ASSERT_EQ(all, flags) << "trial " << trial;
        for (int k = 0; k < 4; ++k) ASSERT_EQ(one[k].xy, xy[k]) << "trial " << trial << " vertex " << k;
    }
}

// The projection factor at every depth and at the distances where the divide is
// closest to its limits, read from the last vertex's accumulator (a depth-cue factor
// of 1 leaves the factor there), the first two through their screen points.
TEST_F(GteBatchTest, TripleFactorAtEveryDepth) {
    for (const uint16_t distance : {1, 2, 3, 512, 1000, 40961, 65535}) {
        SCOPED_TRACE(distance);
        InitGeometry();
        SetProjectionDistance(distance);
        SetScreenOffset(-5, 7);
        G.depthCueFactor = 1;
        for (int32_t depth = 1; depth <= 65535; ++depth) {
            SetTranslationVector({0, 0, depth - 32767, 0});
            const ShortVector v[3] = {{1023, -1024, 32765, 0}, {-77, 300, 32766, 0}, {0, 0, 32767, 0}};
            const GeometryRegisters before = G;
            Single one[3];
            for (int k = 0; k < 3; ++k) one[k].depth = TransformPerspectiveFull(v[k], one[k].xy, one[k].depthCue, one[k].flags);
            const int32_t accumulator = G.accumulator;
            G = before;
            uint32_t xy[3], flags[3];
            int32_t quarter[3];
            TransformPerspectiveTriple(v, xy, quarter, flags);
            ASSERT_EQ(accumulator, G.accumulator) << depth;
            for (int k = 0; k < 3; ++k) ASSERT_EQ(one[k].xy, xy[k]) << depth << " vertex " << k;
        }
    }
}

}  // namespace
