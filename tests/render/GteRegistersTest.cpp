// Register file, projection, clipping and depth operations of the geometry model.
// Expected values are worked out by hand or with an independent script; each case
// names the rule it pins down. Where the console's hardware behaves otherwise
// (flag bit 31 as an error summary, separate saturation bits per component, flags
// for screen limits, a table-driven divide), these tests follow this register model.
#include "render/RenderState.h"
#include "render/gte/Geometry.h"
#include "render/math/FixedMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

using namespace OV::Render;

namespace {

GeometryRegisters& G = g_GeometryRegisters;

class GteRegistersTest : public ::testing::Test {
protected:
    void SetUp() override { ResetRenderState(); }
    void TearDown() override { ResetRenderState(); }
};

constexpr uint32_t Pack(int16_t x, int16_t y) {
    return static_cast<uint16_t>(x) | (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16);
}

TEST_F(GteRegistersTest, InitGeometryRestoresTheInitialState) {
    SetFogNear(100, 10);
    SetScreenOffset(3, 4);
    SetFarColour(1, 2, 3);
    SetTranslationVector({1, 2, 3, 0});
    G.rotation[1] = 7;
    G.projectionDistance = 5;
    G.averageDepthScale = 3;
    G.averageDepth = 9;
    G.flags = 0xFFFFFFFF;
    LoadScreenTriangle(1, 2, 3);
    LoadVertex({0, 0, 3000});
    TransformPerspective();
    InitGeometry();

    int32_t zeros = G.screenOffsetX | G.screenOffsetY | G.depthCueOffset | G.accumulator | G.depthCue |
                    G.averageDepth | static_cast<int32_t>(G.flags);
    for (int k = 0; k < 3; ++k)
        zeros |= G.translation[k] | G.farColour[k] | G.vertex[k] | G.screenX[k] | G.screenY[k] | G.transformed[k] |
                 G.saturated[k];
    for (uint16_t z : G.screenZ) zeros |= z;
    EXPECT_EQ(0, zeros);
    const int16_t identity[9] = {4096, 0, 0, 0, 4096, 0, 0, 0, 4096};
    for (int k = 0; k < 9; ++k) EXPECT_EQ(identity[k], G.rotation[k]);
    EXPECT_EQ(1000, G.projectionDistance);
    EXPECT_EQ(1024, G.averageDepthScale);
    EXPECT_EQ(0, G.depthCueFactor);
    EXPECT_EQ(0, G.depthCueOffset);
    EXPECT_EQ(0u, G.flags);
}

TEST_F(GteRegistersTest, RegisterLoadsAndReads) {
    Matrix4096 m;
    for (int k = 0; k < 9; ++k) m.m[k] = static_cast<int16_t>(k - 4);
    m.t[0] = -1;
    m.t[1] = 70000;
    m.t[2] = 3;
    SetRotationMatrix(m);
    SetTranslationFromMatrix(m);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(k - 4, G.rotation[k]);
    EXPECT_EQ(70000, G.translation[1]);
    SetTranslationVector({5, 6, 7, 99});
    EXPECT_EQ(5, G.translation[0]);
    EXPECT_EQ(7, G.translation[2]);
    ClearTranslation();
    EXPECT_EQ(0, G.translation[0] | G.translation[1] | G.translation[2]);

    SetScreenOffset(-5, 240);
    EXPECT_EQ(-5 * 65536, G.screenOffsetX);
    int32_t x = 0, y = 0;
    GetScreenOffset(x, y);
    EXPECT_EQ(-5, x);
    EXPECT_EQ(240, y);

    SetProjectionDistance(0x12345678);  // the low 16 bits
    EXPECT_EQ(0x5678, G.projectionDistance);
    SetFarColour(255, 1, 0);
    EXPECT_EQ(255 * 16, G.farColour[0]);
    EXPECT_EQ(16, G.farColour[1]);

    LoadScreenTriangle(Pack(-1, 2), Pack(300, -400), Pack(-32768, 32767));
    EXPECT_EQ(-1, G.screenX[0]);
    EXPECT_EQ(-400, G.screenY[1]);
    uint32_t xy = 0;
    ReadScreenXY(xy);
    EXPECT_EQ(Pack(-32768, 32767), xy);
}

struct FogCase {
    uint32_t nearDistance;
    int32_t distance;
    int32_t factor;
    int32_t offset;
};

TEST_F(GteRegistersTest, SetFogNear) {
    const FogCase cases[] = {
        {0, 1000, 0, 0},                     // near 0: fog off
        {0x80000000u, 1000, 0, 0},           // negative as signed: fog off
        {100, 1000, -32, 0x1400000},         // 100 x 320 / 1000
        {100, 0, -32000, 0x1400000},         // distance below 2 divides by 1
        {100, -50, -32000, 0x1400000},       // so does a negative distance
        {1024, 10, -32768, 0x1400000},       // d = 32768 exactly
        {200, 1, -32768, 0x1400000},         // d above 32768 is limited
        {20000000, 1000000000, -6, 0x1400000},  // near x 320 formed in 64 bits
    };
    for (const FogCase& c : cases) {
        SCOPED_TRACE(c.nearDistance);
        SetFogNear(500, 3);  // something else first
        EXPECT_EQ(c.factor, SetFogNear(c.nearDistance, c.distance));
        EXPECT_EQ(c.factor, G.depthCueFactor);
        EXPECT_EQ(c.offset, G.depthCueOffset);
    }
}

struct ProjectionCase {
    const char* rule;
    ShortVector vertex;
    int32_t tx, ty, tz;
    int16_t screenX, screenY;
    uint16_t depth;
    uint32_t flags;
};

// Identity rotation, projection distance 1000, screen centre (160, 120).
TEST_F(GteRegistersTest, TransformPerspectiveCases) {
    constexpr uint32_t kSat = kGeometryFlagSaturated, kClamp = kGeometryFlagDepthClamped,
                       kDiv = kGeometryFlagDivideOverflow;
    const ProjectionCase cases[] = {
        {"on the axis at the projection distance", {0, 0, 1000}, 0, 0, 0, 160, 120, 1000, 0},
        {"q rounds to nearest", {100, -50, 501}, 0, 0, 0, 359, 20, 501, 0},
        {"2Z equal to the distance overflows", {100, -50, 500}, 0, 0, 0, 359, 20, 500, kDiv},
        {"on the camera plane", {0, 0, 0}, 0, 0, 0, 160, 120, 0, kDiv},
        {"behind the camera: clamped and overflowed", {0, 0, -10}, 0, 0, 0, 160, 120, 0, kDiv | kClamp},
        // z saturates to 16 bits too, which sets bit 24 as x and y do.
        {"depth 70,000 stores 65,535", {0, 0, 0}, 0, 0, 70000, 160, 120, 65535, kClamp | kSat},
        {"saturated x sets bit 24", {0, 0, 1000}, 40000, 0, 0, 1023, 120, 1000, kSat},
        {"saturated y sets the same bit", {0, 0, 1000}, 0, -40000, 0, 160, -1024, 1000, kSat},
        {"far right and below: limited, no flag", {30000, 30000, 600}, 0, 0, 0, 1023, 1023, 600, 0},
        {"far left and above: limited, no flag", {-30000, -30000, 600}, 0, 0, 0, -1024, -1024, 600, 0},
    };
    for (const ProjectionCase& c : cases) {
        SCOPED_TRACE(c.rule);
        InitGeometry();
        SetScreenOffset(160, 120);
        SetTranslationVector({c.tx, c.ty, c.tz, 0});
        G.flags = 0xFFFFFFFF;  // cleared by the projection
        LoadVertex(c.vertex);
        TransformPerspective();
        EXPECT_EQ(c.screenX, G.screenX[2]);
        EXPECT_EQ(c.screenY, G.screenY[2]);
        EXPECT_EQ(c.depth, G.screenZ[3]);
        EXPECT_EQ(c.flags, G.flags);
    }
}

// The projection factor for every depth at a few distances, against the integer
// rule q = min((floor(distance * 2^17 / depth) + 1) >> 1, 0x1FFFF), read through a
// depth-cue factor of 1 (the accumulator then holds q).
TEST_F(GteRegistersTest, ProjectionFactorForEveryDepth) {
    for (const uint32_t distance : {1u, 2u, 3u, 512u, 1000u, 40961u, 65535u}) {
        SCOPED_TRACE(distance);
        InitGeometry();
        SetProjectionDistance(static_cast<int32_t>(distance));
        G.depthCueFactor = 1;
        LoadVertex({0, 0, 0, 0});
        for (int32_t depth = 1; depth <= 65535; ++depth) {
            SetTranslationVector({0, 0, depth, 0});
            TransformPerspective();
            if (2 * depth <= static_cast<int32_t>(distance)) {
                ASSERT_EQ(G.accumulator, 0x1FFFF) << depth;
                continue;
            }
            const uint64_t ratio = uint64_t{distance} * 131072u / static_cast<uint64_t>(depth);
            ASSERT_EQ(G.accumulator, static_cast<int32_t>(std::min<uint64_t>((ratio + 1) >> 1, 0x1FFFF))) << depth;
        }
    }
}

TEST_F(GteRegistersTest, ScreenLimitsAtAndBeyondTheEdges) {
    // q = 65536 (depth equal to the distance), offset 0: screen = vertex.
    const int16_t in[] = {1022, 1023, 1024, 5000, -1023, -1024, -1025, -5000};
    const int16_t out[] = {1022, 1023, 1023, 1023, -1023, -1024, -1024, -1024};
    for (size_t k = 0; k < std::size(in); ++k) {
        LoadVertex({in[k], in[k], 1000});
        TransformPerspective();
        EXPECT_EQ(out[k], G.screenX[2]) << in[k];
        EXPECT_EQ(out[k], G.screenY[2]) << in[k];
        EXPECT_EQ(0u, G.flags) << in[k];
    }
}

TEST_F(GteRegistersTest, RotationTranslationFloorsAndKeepsThirtyTwoBits) {
    Matrix4096 m;
    m.m[0] = 2048;  // x halves
    m.m[4] = -4096;
    m.m[8] = 4096;
    SetRotationMatrix(m);
    SetTranslationVector({10, 0x7FFFFFF0, -3, 0});
    LoadVertex({-1, 0x20, 7});
    G.flags = kGeometryFlagDepthClamped;  // kept by TransformVertex
    TransformVertex();
    EXPECT_EQ(10 - 1, G.transformed[0]);                       // -2048 >> 12 is -1
    EXPECT_EQ(static_cast<int32_t>(0x7FFFFFF0u - 0x20u), G.transformed[1]);
    EXPECT_EQ(4, G.transformed[2]);
    EXPECT_EQ(32767, G.saturated[1]);
    EXPECT_EQ(kGeometryFlagDepthClamped | kGeometryFlagSaturated, G.flags);

    TransformVertexNoProjection();
    EXPECT_EQ(kGeometryFlagSaturated, G.flags);

    // Wrapping at 32 bits: translation + product beyond 2^31.
    SetTranslationVector({0x7FFFFFFF, 0, 0, 0});
    LoadVertex({8192, 0, 0});  // + 4096
    TransformVertexNoProjection();
    EXPECT_EQ(static_cast<int32_t>(0x80000FFFu), G.transformed[0]);
    EXPECT_EQ(-32768, G.saturated[0]);

    LongVector out;
    uint32_t flags = 0xFF;
    TransformVertexToLong({-4, 8, 12}, out, flags);
    EXPECT_EQ(0x7FFFFFFF - 2, out.x);
    EXPECT_EQ(-8, out.y);
    EXPECT_EQ(12, out.z);
    EXPECT_EQ(kGeometryFlagSaturated, flags);
    ShortVector s;
    ReadTransformedShort(s);
    EXPECT_EQ(32767, s.x);
    EXPECT_EQ(-8, s.y);
}

struct DepthCueCase {
    int16_t factor;
    int32_t offset;
    int16_t z;
    int32_t accumulator;
    int16_t depthCue;
};

TEST_F(GteRegistersTest, DepthCueWrapsAtThirtyTwoBitsThenLimits) {
    const DepthCueCase cases[] = {
        {-256, 0x1400000, 1000, 4194304, 1024},        // q = 65536
        {-32, 0x1400000, 1000, 18874368, 4096},        // above 4096: limited
        {-32768, 0x1400000, 0, 21004288, 4096},        // q = 0x1FFFF: the product wraps
        {0, -4096, 1000, -4096, 0},                    // negative: 0
    };
    for (const DepthCueCase& c : cases) {
        SCOPED_TRACE(c.factor);
        G.depthCueFactor = c.factor;
        G.depthCueOffset = c.offset;
        uint32_t xy = 0, flags = 0;
        int32_t depthCue = -1;
        TransformPerspectiveFull({0, 0, c.z}, xy, depthCue, flags);
        EXPECT_EQ(c.accumulator, G.accumulator);
        EXPECT_EQ(c.depthCue, depthCue);
        EXPECT_EQ(c.depthCue, G.depthCue);
    }
}

TEST_F(GteRegistersTest, TransformPerspectiveFullAndQueues) {
    SetProjectionDistance(700);
    SetScreenOffset(-3, 5);
    uint32_t xy = 0, flags = 0xFF;
    int32_t depthCue = -1;
    EXPECT_EQ(500, TransformPerspectiveFull({-7, 3, 2003}, xy, depthCue, flags));  // 2003 >> 2
    EXPECT_EQ(Pack(-6, 6), xy);
    EXPECT_EQ(0u, flags);
    uint32_t quarter = 0;
    ReadScreenZQuarter(quarter);
    EXPECT_EQ(500u, quarter);

    // The Z queue keeps four depths, the XY queues three; the newest is last.
    for (int16_t z = 1001; z <= 1004; ++z) TransformPerspectiveFull({static_cast<int16_t>((z - 1000) * 100), 0, z}, xy, depthCue, flags);
    EXPECT_EQ(1001, G.screenZ[0]);
    EXPECT_EQ(1004, G.screenZ[3]);
    EXPECT_EQ(G.screenX[2], static_cast<int16_t>(xy & 0xFFFF));
    EXPECT_LT(G.screenX[0], G.screenX[1]);
    EXPECT_LT(G.screenX[1], G.screenX[2]);
}

TEST_F(GteRegistersTest, TransformQuadOrsFlagsAndAverages) {
    // With the translation, vertex 2's x is -35536 and saturates.
    const ShortVector v[4] = {{0, 0, 100}, {0, 0, 200}, {-25536, 0, 300}, {0, 0, 400}};
    SetTranslationVector({-10000, 0, 0, 0});
    SetProjectionDistance(100);
    uint32_t xy[4] = {}, flags = 0;
    int32_t depthCue = -1;
    EXPECT_EQ(100, TransformQuad(v[0], v[1], v[2], v[3], xy[0], xy[1], xy[2], xy[3], depthCue, flags));
    // Vertex 0: 2Z = 200 > 100; vertex 2 saturates (-35536); none overflows the divide.
    EXPECT_EQ(kGeometryFlagSaturated, flags);
    EXPECT_EQ(0u, G.flags);  // the register keeps the last projection's flags
    EXPECT_EQ(Pack(-1024, 0), xy[2]);

    EXPECT_EQ(250, TransformQuadAverage(v[0], v[1], v[2], v[3], xy[0], xy[1], xy[2], xy[3], depthCue, flags));
    uint32_t average = 0;
    ReadAverageDepth(average);
    EXPECT_EQ(250u, average);

    struct {
        int16_t scale;
        uint16_t z;
        int32_t average;
    } const scales[] = {{2048, 100, 200}, {32767, 65000, 65535}, {-1024, 400, 0}, {1024, 65535, 65535}};
    for (const auto& s : scales) {
        G.averageDepthScale = s.scale;
        const ShortVector far{0, 0, static_cast<int16_t>(s.z > 32767 ? 0 : s.z)};
        SetTranslationVector({0, 0, s.z > 32767 ? s.z : 0, 0});
        EXPECT_EQ(s.average, TransformQuadAverage(far, far, far, far, xy[0], xy[1], xy[2], xy[3], depthCue, flags))
            << s.scale;
    }
}

struct ClipCase {
    int16_t x0, y0, x1, y1, x2, y2;
    int32_t value;
};

TEST_F(GteRegistersTest, NormalClip) {
    const ClipCase cases[] = {
        {0, 0, 10, 0, 0, 10, 100},                                   // one winding
        {0, 0, 0, 10, 10, 0, -100},                                  // the other
        {0, 0, 5, 5, 10, 10, 0},                                     // degenerate
        {-32768, -32768, 32767, -32768, -32768, 32767, -131071},      // 65535^2 wraps at 32 bits
    };
    for (const ClipCase& c : cases) {
        EXPECT_EQ(c.value, NormalClipPoints(Pack(c.x0, c.y0), Pack(c.x1, c.y1), Pack(c.x2, c.y2)));
        int32_t read = 0;
        ReadNormalClip(read);
        EXPECT_EQ(c.value, read);
        G.accumulator = 0;
        NormalClip();
        EXPECT_EQ(c.value, G.accumulator);
    }
}

TEST_F(GteRegistersTest, ApplyMatrixSaturatedSetsOnlyBit24AndKeepsFlags) {
    Matrix4096 m;
    m.m[0] = 8192;  // x doubles
    m.m[4] = 4096;
    m.m[8] = -8192;
    ShortVector out;
    G.flags = kGeometryFlagDivideOverflow;
    ApplyMatrixSaturated(m, {100, -5, -20000}, out);
    EXPECT_EQ(200, out.x);
    EXPECT_EQ(-5, out.y);
    EXPECT_EQ(32767, out.z);
    EXPECT_EQ(kGeometryFlagDivideOverflow | kGeometryFlagSaturated, G.flags);
    G.flags = 0;
    ApplyMatrixSaturated(m, {-20000, 0, 1}, out);
    EXPECT_EQ(-32768, out.x);
    EXPECT_EQ(-2, out.z);
    EXPECT_EQ(kGeometryFlagSaturated, G.flags);
}

}  // namespace
