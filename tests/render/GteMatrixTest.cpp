// Matrix, vector, angle and colour operations of the geometry library.
#include "render/RenderState.h"
#include "render/gte/Geometry.h"
#include "render/math/FixedMath.h"

#include "MatrixTestHelpers.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <cstdint>

using namespace OV::Render;
using namespace OV::Render::Test;

namespace {

class GteMatrixTest : public ::testing::Test {
protected:
    void SetUp() override { ResetRenderState(); }
    void TearDown() override { ResetRenderState(); }
};

const ShortVector kAngleSamples[] = {{100, 200, 300}, {-700, 1500, 3000}, {4095, -1, 2048}, {1234, 3456, -2222}};

TEST_F(GteMatrixTest, RotationFromAnglesExactAtZeroAndQuarterTurns) {
    Matrix4096 m;
    m.t[1] = 77;  // translation is left alone
    for (auto* build : {&RotationMatrixFromAngles, &RotationMatrixFromAnglesAlt}) {
        build({0, 0, 0}, m);
        ExpectRotation(m, {4096, 0, 0, 0, 4096, 0, 0, 0, 4096});
        build({1024, 0, 0}, m);
        ExpectRotation(m, {4096, 0, 0, 0, 0, -4096, 0, 4096, 0});
        build({0, 1024, 0}, m);
        ExpectRotation(m, {0, 0, 4096, 0, 4096, 0, -4096, 0, 0});
        build({0, 0, -1024}, m);
        ExpectRotation(m, {0, 4096, 0, -4096, 0, 0, 0, 0, 4096});
        build({4096 + 1024 - 8192, 0, 0}, m);  // only the low 12 bits count
        ExpectRotation(m, {4096, 0, 0, 0, 0, -4096, 0, 4096, 0});
    }
    EXPECT_EQ(77, m.t[1]);
}

TEST_F(GteMatrixTest, RotationFromAnglesFollowsItsOrder) {
    Matrix4096 m;
    for (const ShortVector& a : kAngleSamples) {
        SCOPED_TRACE(testing::Message() << a.x << "," << a.y << "," << a.z);
        ExpectNear(Mul(Mul(Rx(a.x), Ry(a.y)), Rz(a.z)), RotationMatrixFromAngles(a, m), 3);
        ExpectNear(Mul(Mul(Ry(a.y), Rx(a.x)), Rz(a.z)), RotationMatrixFromAnglesAlt(a, m), 3);
    }
    // One case worked through the 16-bit intermediates by hand:
    // sx = sin(512) = 2896, cx = 2896, others 0 / 4096.
    RotationMatrixFromAngles({512, 0, 0}, m);
    ExpectRotation(m, {4096, 0, 0, 0, 2896, -2896, 0, 2896, 2896});
}

TEST_F(GteMatrixTest, MultiplyMatrixKeepsLowBitsAndReadsAOnEntry) {
    Matrix4096 big = FromRows({32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767});
    MultiplyMatrix(big, big);  // each sum 3 x 32767^2, >> 12, low 16 bits
    for (int16_t e : big.m) EXPECT_EQ(-48, e);

    Matrix4096 a, b;
    RotationMatrixFromAngles({1024, 0, 0}, a);
    RotationMatrixFromAngles({0, 0, 1024}, b);
    Matrix4096& result = MultiplyMatrix(a, b);  // Rx(90) Rz(90)
    EXPECT_EQ(&a, &result);
    ExpectRotation(a, {0, -4096, 0, 0, 0, -4096, 4096, 0, 0});

    Matrix4096 half = FromRows({2048, 0, 0, 0, 2048, 0, 0, 0, -2048});
    Matrix4096 odd = FromRows({-1, 3, 0, 0, 1, 0, 0, 0, 1});
    MultiplyMatrix(half, odd);
    ExpectRotation(half, {-1, 1, 0, 0, 0, 0, 0, 0, -1});  // floors: -0.5 -> -1, 1.5 -> 1
}

TEST_F(GteMatrixTest, ComposeMatrixTransformsTranslation) {
    Matrix4096 a = FromRows({2048, 0, 0, 0, 4096, 0, 0, 0, 4096});
    a.t[0] = 1;
    a.t[1] = 2;
    a.t[2] = 3;
    Matrix4096 b = FromRows({4096, 0, 0, 0, 0, -4096, 0, 4096, 0});
    b.t[0] = -3;
    b.t[1] = 100;
    b.t[2] = 0x40000000;
    Matrix4096 out;
    EXPECT_EQ(&out, &ComposeMatrix(a, b, out));
    ExpectRotation(out, {2048, 0, 0, 0, 0, -4096, 0, 4096, 0});
    EXPECT_EQ(-1, out.t[0]);  // (2048 x -3) >> 12 = -2, + 1
    EXPECT_EQ(102, out.t[1]);
    EXPECT_EQ(0x40000003, out.t[2]);  // 64-bit product of a 32-bit translation

    ComposeMatrix(a, b, a);  // out may be an input
    EXPECT_EQ(0, std::memcmp(&a, &out, sizeof out));
}

TEST_F(GteMatrixTest, MatrixVectorProducts) {
    const Matrix4096 m = FromRows({4096, 4096, 0, 0, 2048, 0, -4096, 0, 1});
    LongVector out;
    ApplyMatrixShort(m, {32767, 32767, -1}, out);
    EXPECT_EQ(65534, out.x);  // not limited to 16 bits
    EXPECT_EQ(16383, out.y);
    EXPECT_EQ(-32768, out.z);  // (-4096 x 32767 - 1) >> 12 floors

    ApplyMatrixLong(m, {0x40000000, 0x40000000, 0, 0}, out);
    EXPECT_EQ(static_cast<int32_t>(0x80000000u), out.x);  // 2^31 kept in 32 bits
    EXPECT_EQ(0x20000000, out.y);

    Matrix4096 r;
    RotationMatrixFromAngles({0, 0, 1024}, r);
    SetRotationMatrix(r);
    LongVector& same = ApplyRotationRegisters({100, 0, 7}, out);
    EXPECT_EQ(&out, &same);
    EXPECT_EQ(0, out.x);
    EXPECT_EQ(100, out.y);
    EXPECT_EQ(7, out.z);
}

TEST_F(GteMatrixTest, TranslationAndScale) {
    Matrix4096 m = FromRows({4096, 0, 0, 0, 8192, 0, 0, 0, -4096});
    EXPECT_EQ(&m, &SetMatrixTranslation(m, {-1, 2, 0x7FFFFFFF, 5}));
    EXPECT_EQ(0x7FFFFFFF, m.t[2]);

    Matrix4096 saturated = m;
    ScaleMatrix(m, {2048, 0x14000, 6144, 0});
    ExpectRotation(m, {2048, 0, 0, 0, -32768, 0, 0, 0, -6144});  // 8192 x 81920 >> 12 keeps its low 16 bits
    ScaleMatrixSaturated(saturated, {2048, 0x14000, 6144, 0});
    ExpectRotation(saturated, {2048, 0, 0, 0, 32767, 0, 0, 0, -6144});  // scale's low 16 bits, then saturated
}

TEST_F(GteMatrixTest, CrossProduct) {
    LongVector out;
    CrossProduct({4096, 0, 0, 0}, {0, 4096, 0, 0}, out);
    EXPECT_EQ(0, out.x);
    EXPECT_EQ(0, out.y);
    EXPECT_EQ(4096, out.z);
    CrossProduct({1, 0, 0, 0}, {0, -1, 0, 0}, out);
    EXPECT_EQ(-1, out.z);  // floors
    LongVector a{0x7FFFFFFF, 0, 0, 0};
    CrossProduct(a, {0, 0x7FFFFFFF, 0, 0}, a);  // 64-bit products, low 32 bits; out may be an input
    EXPECT_EQ(-1048576, a.z);
    EXPECT_EQ(0, a.x);
}

struct NormalCase {
    int32_t x, y, z;
    int32_t ex, ey, ez;
    uint64_t squared;
};

TEST_F(GteMatrixTest, Normalisation) {
    constexpr int32_t kMin = INT32_MIN;
    const NormalCase cases[] = {
        {0, 0, 0, 0, 0, 0, 0},                    // no division
        {3, 4, 0, 2457, 3276, 0, 25},             // truncated toward zero
        {-3, -4, 0, -2457, -3276, 0, 25},
        {0, 0, -77, 0, 0, -4096, 5929},
        {kMin, kMin, kMin, -2364, -2364, -2364, 3ull << 62},  // the squares need all 64 bits
    };
    for (const NormalCase& c : cases) {
        SCOPED_TRACE(c.x);
        LongVector out{9, 9, 9, 9};
        EXPECT_EQ(c.squared, NormalizeLongVector({c.x, c.y, c.z, 0}, out));
        EXPECT_EQ(c.ex, out.x);
        EXPECT_EQ(c.ey, out.y);
        EXPECT_EQ(c.ez, out.z);
        ShortVector s{9, 9, 9, 9};
        NormalizeLongToShort({c.x, c.y, c.z, 0}, s);
        EXPECT_EQ(c.ex, s.x);
        EXPECT_EQ(c.ez, s.z);
        EXPECT_EQ(9, s.pad);
        if (c.x >= -32768) {
            NormalizeShortVector({static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), static_cast<int16_t>(c.z)}, s);
            EXPECT_EQ(c.ey, s.y);
        }
    }
}

TEST_F(GteMatrixTest, SquareRootFixed) {
    const int32_t in[] = {0, -5, 1, 2, 4096, 1000000, INT32_MAX};
    const int32_t out[] = {0, 0, 64, 90, 4096, 64000, 2965820};
    for (size_t k = 0; k < std::size(in); ++k) EXPECT_EQ(out[k], SquareRootFixed(in[k])) << in[k];
}

TEST_F(GteMatrixTest, FadeFarColour) {
    SetFarColour(200, 100, 0);
    const RgbQuad in{0, 100, 255, 0x2C};
    struct {
        int32_t factor;
        RgbQuad out;
    } const cases[] = {
        {0, {0, 100, 255, 0x2C}},
        {4096, {200, 100, 0, 0x2C}},
        {2048, {100, 100, 127, 0x2C}},  // (-4080 x 2048) >> 16 floors to -128
        {8192, {255, 100, 0, 0x2C}},    // limited to 0..255
        {-4096, {0, 100, 255, 0x2C}},
    };
    for (const auto& c : cases) {
        RgbQuad out{1, 2, 3, 4};
        FadeFarColour(in, c.factor, out);
        EXPECT_EQ(c.out.r, out.r) << c.factor;
        EXPECT_EQ(c.out.g, out.g) << c.factor;
        EXPECT_EQ(c.out.b, out.b) << c.factor;
        EXPECT_EQ(c.out.code, out.code) << c.factor;
    }
}

TEST_F(GteMatrixTest, SineCosineAndArctangent) {
    struct {
        int32_t angle, sine, cosine;
    } const trig[] = {{0, 0, 4096},      {512, 2896, 2896}, {1024, 4096, 0},     {2048, 0, -4096},
                      {3072, -4096, 0},  {-1024, -4096, 0}, {4096 + 1024, 4096, 0}, {100, 626, 4048}};
    for (const auto& t : trig) {
        EXPECT_EQ(t.sine, SineFixed(t.angle)) << t.angle;
        EXPECT_EQ(t.cosine, CosineFixed(t.angle)) << t.angle;
    }
    for (int32_t a = 0; a < 4096; a += 37) {
        const double radians = a * 2.0 * M_PI / 4096.0;
        EXPECT_EQ(std::lround(std::sin(radians) * 4096.0), SineFixed(a));
        EXPECT_EQ(std::lround(std::cos(radians) * 4096.0), CosineFixed(a));
    }

    struct {
        int32_t y, x, angle;
    } const atan[] = {{0, 0, 0},     {0, -1, 2048},  {0, 1, 0},       {1, 1, 512},         {-1, -1, -1536},
                      {1, 0, 1024},  {-1, 0, -1024}, {100, -7, 1070}, {-3, -100000, -2048}, {INT32_MIN, 0, -1024}};
    for (const auto& t : atan) EXPECT_EQ(t.angle, Atan2Fixed(t.y, t.x)) << t.y << "," << t.x;
}

}  // namespace
