// Scalar and vector helpers of the fixed-point library, and the table-driven
// arctangent (with a table this test computes itself).
#include "render/RenderState.h"
#include "render/gte/Geometry.h"
#include "render/math/FixedMath.h"
#include "render/math/MathTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>

using namespace OV::Render;

namespace {

class MathScalarTest : public ::testing::Test {
protected:
    void SetUp() override { ResetRenderState(); }
    void TearDown() override { ResetRenderState(); }

    // Half angles of atan(i / 512) in 4096 units per turn; a byte cannot hold the
    // 256 of entry 512, so this table stores 255 there.
    static void FillArctangentTable() {
        for (uint32_t i = 0; i < kArctangentTableEntries; ++i) {
            const long half = std::lround(std::atan(i / 512.0) * 2048.0 / (2.0 * M_PI));
            g_ConsoleTableBlock[i] = static_cast<uint8_t>(half > 255 ? 255 : half);
        }
    }
};

TEST_F(MathScalarTest, SmallScalars) {
    struct {
        int16_t value, bound1, bound2;
        int32_t result;
    } const clamps[] = {{5, 10, 0, 5},     {-3, 10, 0, 0},   {12, 0, 10, 10},
                        {-32768, -5, 5, -5}, {32767, 5, -5, 5}, {7, 7, 7, 7}};
    for (const auto& c : clamps) EXPECT_EQ(c.result, ClampToRange(c.value, c.bound1, c.bound2)) << c.value;

    EXPECT_EQ(0x59, ToBcd(59));
    EXPECT_EQ(0x00, ToBcd(0));
    EXPECT_EQ(0x99, ToBcd(99));
    EXPECT_EQ(0x10, ToBcd(10));

    EXPECT_EQ(-1, MultiplyFixed(-1, 1));                 // floors
    EXPECT_EQ(0x40000000, MultiplyFixed(0x40000000, 4096));  // 64-bit product
    EXPECT_EQ(static_cast<int32_t>(0x80000000u), MultiplyFixed(0x40000000, 8192));  // low 32 bits
    EXPECT_EQ(-123, IdentityInt(-123));

    EXPECT_EQ(uint64_t{4096}, SineCosinePair(1024));  // cosine 0 in the high half
    EXPECT_EQ(uint64_t{0xFFFFF000} << 32, SineCosinePair(2048));
    EXPECT_EQ((uint64_t{2896} << 32) | 2896, SineCosinePair(512));

    EXPECT_EQ(-5, MaxMagnitude2(-5, 5));  // ties keep the first
    EXPECT_EQ(-6, MaxMagnitude2(5, -6));
    EXPECT_EQ(INT32_MIN, MaxMagnitude2(INT32_MAX, INT32_MIN));  // magnitude 2^31 as unsigned
    EXPECT_EQ(-2, MaxMagnitude3(1, -2, 2));
    EXPECT_EQ(3, MaxMagnitude3(1, -2, 3));
    EXPECT_EQ(INT32_MIN, MaxMagnitude3(1, -2, INT32_MIN));

    EXPECT_EQ(0x00020000u, AddPacked16(0x0001FFFF, 0x00010001));  // no carry from the low half
    EXPECT_EQ(0x0000FFFEu, AddPacked16(0xFFFFFFFF, 0x0001FFFF));  // nor out of the high half
}

TEST_F(MathScalarTest, SquaredLengthsWrapAtThirtyTwoBits) {
    EXPECT_EQ(50, LengthSquared3(3, -4, 5));
    EXPECT_EQ(static_cast<int32_t>(3u << 30), LengthSquared3(-32768, -32768, -32768));

    const uint16_t p[3] = {0, 100, 65535};
    const uint16_t q[3] = {65535, 90, 1};
    // dx = 1 and dz = -2 after wrapping to 16 bits; dy = 100 + 5 - 90 - 20 = -5.
    EXPECT_EQ(1 + 25 + 4, DistanceSquaredOffset(p, q, 5, 20));
    const uint16_t far[3] = {32768, 0, 0};
    const uint16_t origin[3] = {0, 0, 0};
    EXPECT_EQ(1 << 30, DistanceSquaredOffset(far, origin, 0, 0));  // -32768 squared
    EXPECT_EQ(1, DistanceSquaredOffset(origin, origin, 65536 + 1, 0));  // the offset wraps too
}

TEST_F(MathScalarTest, IntegerSquareRoot) {
    const int32_t in[] = {0, -1, INT32_MIN, 1, 2, 3, 4, 100, 255, 256, 4096, 1000000, 1 << 30, INT32_MAX};
    const int32_t out[] = {0, 0, 0, 1, 1, 1, 2, 10, 15, 16, 64, 999, 32768, 46152};
    for (size_t k = 0; k < std::size(in); ++k) EXPECT_EQ(out[k], IntegerSquareRoot(in[k])) << in[k];

    // 7 to 8 significant input bits: never above the true root, under 1% below it.
    for (int64_t a = 1; a <= INT32_MAX; a = a * 3 + 7) {
        const double root = std::sqrt(static_cast<double>(a));
        const int32_t result = IntegerSquareRoot(static_cast<int32_t>(a));
        EXPECT_LE(result, root) << a;
        EXPECT_GE(result, root * 0.99 - 1.0) << a;
    }
}

TEST_F(MathScalarTest, Atan2LookupThroughTheTable) {
    EXPECT_EQ(0, Atan2Lookup(0, 0));  // with no table at all
    FillArctangentTable();

    struct {
        int32_t y, x, angle;
    } const exact[] = {{0, 5, 0}, {5, 0, 1024}, {0, -5, 2048}, {-5, 0, -1024}, {-1, 1000, 0}};
    for (const auto& e : exact) EXPECT_EQ(e.angle, Atan2Lookup(e.y, e.x)) << e.y << "," << e.x;

    // Equal magnitudes read entry 512.
    g_ConsoleTableBlock[512] = 0xAB;
    EXPECT_EQ(2 * 0xAB, Atan2Lookup(7, 7));
    EXPECT_EQ(-2 * (1024 - 0xAB), Atan2Lookup(-7, -7));
    EXPECT_EQ(-2 * (1024 - 0xAB), Atan2Lookup(INT32_MIN, INT32_MIN));
    FillArctangentTable();

    // Every octant agrees with the exact arctangent to the table's precision.
    const int32_t samples[][2] = {{1, 9},    {9, 1},      {-3, 8},   {8, -3},    {-5, -5000}, {-5000, -5},
                                  {77, -78}, {1234, 987}, {0, -100}, {-100, 1}};
    for (const auto& s : samples) EXPECT_NEAR(Atan2Fixed(s[0], s[1]), Atan2Lookup(s[0], s[1]), 3) << s[0] << "," << s[1];
}

// In 32 bits, 512 x a smaller magnitude above 4,194,303 overflows and the index
// leaves the table; it is formed in 64 bits, so large operands keep working.
TEST_F(MathScalarTest, Atan2LookupLargeOperandsStayInTheTable) {
    FillArctangentTable();
    const int32_t large[][2] = {{4194304, 5000000},   {5000000, 6000000},   {-6000000, 5000000},
                                {INT32_MAX, INT32_MIN}, {INT32_MIN, 1000000000}, {-2000000000, -2100000000}};
    for (const auto& l : large) EXPECT_NEAR(Atan2Fixed(l[0], l[1]), Atan2Lookup(l[0], l[1]), 3) << l[0] << "," << l[1];
}

TEST_F(MathScalarTest, LongVectorArithmeticWraps) {
    LongVector a{INT32_MAX, -5, 100, 77}, b{1, -10, -100, 88}, dst{0, 0, 0, 99};
    EXPECT_EQ(&dst, &AddLongVectors(dst, a, b));
    EXPECT_EQ(INT32_MIN, dst.x);
    EXPECT_EQ(-15, dst.y);
    EXPECT_EQ(99, dst.pad);  // x, y, z only
    SubtractLongVectors(dst, dst, b);  // dst may be a source
    EXPECT_EQ(INT32_MAX, dst.x);
    EXPECT_EQ(-5, dst.y);
    EXPECT_EQ(&dst, &CopyLongVector(dst, b));
    EXPECT_EQ(-100, dst.z);
    EXPECT_EQ(99, dst.pad);

    LongVector out;
    EXPECT_EQ(0, SumLongVectors(a, b, out));
    EXPECT_EQ(-15, out.y);
    EXPECT_EQ(-1, AddShortToLongVector({1, 2, -3, 0}, {10, 20, 2, 0}, out));
    EXPECT_EQ(22, out.y);
    EXPECT_EQ(-1, AddLongAndShortVector({10, 20, 2, 0}, {1, 2, -3, 0}, out));
    EXPECT_EQ(11, out.x);

    ShortToLongVector({-1, 32767, -32768, 0}, out);
    EXPECT_EQ(-1, out.x);
    EXPECT_EQ(-32768, out.z);
    ShortVector s{0, 0, 0, 5};
    LongToShortVector({0x12345, -1, 0x18000, 0}, s);
    EXPECT_EQ(0x2345, s.x);
    EXPECT_EQ(-1, s.y);
    EXPECT_EQ(-32768, s.z);
    EXPECT_EQ(5, s.pad);

    EXPECT_EQ(-4096, WidenShortVector(out, {-1, 0, 0, 0}).x);
    EXPECT_EQ(-32768 * 4096, WidenShortVector(out, {0, 0, -32768, 0}).z);
    ScaleLongVector(out, {4096, -3, 0x7FFFFFFF, 0}, 2048);
    EXPECT_EQ(2048, out.x);
    EXPECT_EQ(-2, out.y);  // -1.5 floors
    EXPECT_EQ(0x3FFFFFFF, out.z);
}

TEST_F(MathScalarTest, LongVectorLengthAndNormalisation) {
    EXPECT_EQ(5 << 12, LongVectorLength({3 << 12, 4 << 12, 0, 0}));
    EXPECT_EQ(1 << 12, LongVectorLength({-1, 0, 0, 0}));  // -1 >> 12 is -1
    EXPECT_EQ(0, LongVectorLength({4095, 4095, 4095, 0}));
    // x' = 46341: x'^2 wraps past 2^31 and the root of a negative sum is 0.
    EXPECT_EQ(0, LongVectorLength({46341 << 12, 0, 0, 0}));

    LongVector out{1, 1, 1, 1};
    EXPECT_EQ(25u, NormalizeFixedVector({3 << 12, (4 << 12) + 4095, 0, 0}, out));
    EXPECT_EQ(2457, out.x);
    EXPECT_EQ(3276, out.y);
    EXPECT_EQ(0u, NormalizeFixedVector({4095, 4095, 0, 0}, out));
    EXPECT_EQ(0, out.x);

    LongVector squared;
    EXPECT_EQ(&squared, SquareVector(&out, &squared));
    const LongVector in{0x18000, -3, 0x7FFF0002, 0};
    SquareVector(&in, &squared);
    EXPECT_EQ(1 << 30, squared.x);  // low 16 bits 0x8000 as signed
    EXPECT_EQ(9, squared.y);
    EXPECT_EQ(4, squared.z);
}

}  // namespace
