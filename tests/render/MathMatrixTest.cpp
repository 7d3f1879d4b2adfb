// Matrix helpers and table-driven roots of the fixed-point library, and the
// broken-invariant aborts. The reciprocal-root table is computed by the test.
#include "core/Log.h"
#include "render/RenderState.h"
#include "render/gte/Geometry.h"
#include "render/math/FixedMath.h"
#include "render/math/MathTables.h"

#include "MatrixTestHelpers.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

using namespace OV::Render;
using namespace OV::Render::Test;
using OV::Core::LogLevel;
using OV::Core::LogRecord;

namespace {

class MathMatrixTest : public ::testing::Test {
protected:
    void SetUp() override { ResetRenderState(); }
    void TearDown() override { ResetRenderState(); }

    static void SetRootEntry(int32_t index, int16_t value) {
        const size_t offset = kReciprocalRootTableOffset + 2 * index;
        g_ConsoleTableBlock[offset] = static_cast<uint8_t>(value & 0xFF);
        g_ConsoleTableBlock[offset + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
    }

    // Entry i is 4096 / sqrt(i / 64), so that entry 64 is 4096.
    static void FillReciprocalRootTable() {
        for (int32_t i = 64; i <= 255; ++i)
            SetRootEntry(i, static_cast<int16_t>(std::lround(32768.0 / std::sqrt(static_cast<double>(i)))));
    }
};

// A fatal error's log record goes to stderr, where the death test looks for it.
void EchoLogToStderr() {
    OV::Core::SetLogLevel(LogLevel::Debug);
    OV::Core::SetConsoleLogLevel(LogLevel::Off);
    OV::Core::SetLogSink([](const LogRecord& record) {
        std::fprintf(stderr, "[%s] %.*s: %.*s\n", OV::Core::LogLevelName(record.level),
                     static_cast<int>(record.channel.size()), record.channel.data(),
                     static_cast<int>(record.message.size()), record.message.data());
    });
}


// Largest distance of the fixed-point matrix from the exact one, in 4.12 units.
double Distance(const Mat& exact, const Matrix4096& m) {
    double worst = 0;
    for (int k = 0; k < 9; ++k) worst = std::max(worst, std::fabs(exact[k] * 4096.0 - m.m[k]));
    return worst;
}

TEST_F(MathMatrixTest, SaturatingProductAndItsAliases) {
    const Matrix4096 big = FromRows({32767, 32767, 32767, 32767, 32767, 32767, -32768, -32768, -32768});
    Matrix4096 out;
    EXPECT_EQ(&out, MultiplyRotationMatrices(&big, &big, &out));
    ExpectRotation(out, {32767, 32767, 32767, 32767, 32767, 32767, -32768, -32768, -32768});  // saturated, not wrapped

    Matrix4096 a, b, expected;
    RotationMatrixFromAngles({300, -200, 1000}, a);
    RotationMatrixFromAngles({-1500, 700, 20}, b);
    MultiplyRotationMatrices(&a, &b, &expected);
    Matrix4096 alias = a;
    MultiplyRotationMatrices(&alias, &b, &alias);  // out equal to a
    EXPECT_EQ(0, std::memcmp(alias.m, expected.m, sizeof expected.m));
    alias = b;
    MultiplyRotationMatrices(&a, &alias, &alias);  // out equal to b
    EXPECT_EQ(0, std::memcmp(alias.m, expected.m, sizeof expected.m));

    // Which side each entry multiplies on (the matrices do not commute).
    Matrix4096 m = b;
    PreMultiplyMatrix(&a, &m);
    EXPECT_EQ(0, std::memcmp(m.m, expected.m, sizeof m.m));
    m = b;
    PreMultiplyMatrixAlt(&a, &m);
    EXPECT_EQ(0, std::memcmp(m.m, expected.m, sizeof m.m));
    m = b;
    EXPECT_EQ(&m, LeftMultiplyMatrix(&a, &m));
    EXPECT_EQ(0, std::memcmp(m.m, expected.m, sizeof m.m));
    m = a;
    m.t[0] = 123;
    EXPECT_EQ(&m, PostMultiplyMatrix(&m, &b));
    EXPECT_EQ(0, std::memcmp(m.m, expected.m, sizeof m.m));
    EXPECT_EQ(123, m.t[0]);  // translation untouched
    MultiplyRotationMatrices(&b, &a, &out);
    EXPECT_NE(0, std::memcmp(out.m, expected.m, sizeof out.m));
}

TEST_F(MathMatrixTest, AngleMatricesFollowTheirOrders) {
    Matrix4096 m;
    const ShortVector zero{};
    ASSERT_EQ(&m, EulerRotationMatrix(&zero, &m));
    ExpectRotation(m, {4096, 0, 0, 0, 4096, 0, 0, 0, 4096});
    AnglesToRotationMatrix({0, 0, 0}, m);
    ExpectRotation(m, {4096, 0, 0, 0, 4096, 0, 0, 0, 4096});
    const ShortVector quarter{1024, 0, 0, 0};
    EulerRotationMatrix(&quarter, &m);
    ExpectRotation(m, {4096, 0, 0, 0, 0, -4096, 0, 4096, 0});
    AnglesToRotationMatrix({0, 1024, 0}, m);
    ExpectRotation(m, {0, 0, 4096, 0, 4096, 0, -4096, 0, 0});

    const ShortVector samples[] = {{100, 200, 300}, {-700, 1500, 3000}, {4095, -1, 2048}, {1234, 3456, -2222}};
    for (const ShortVector& a : samples) {
        SCOPED_TRACE(testing::Message() << a.x << "," << a.y << "," << a.z);
        EulerRotationMatrix(&a, &m);
        EXPECT_LE(Distance(Mul(Mul(Ry(a.y), Rx(a.x)), Rz(a.z)), m), 2.0);
        AnglesToRotationMatrix(a, m);
        EXPECT_LE(Distance(Mul(Mul(Rz(a.z), Ry(a.y)), Rx(a.x)), m), 2.0);
    }

    // One case through the intermediates by hand: x = y = 512 (sine = cosine = 2896), z = 0.
    // p = 0, q = 0, s = 4096 x 2896 >> 10 = 11584, t = 11584;
    // m01 = ((11584 x 2896 >> 12) - 0) >> 2 = 8190 >> 2 = 2047, m11 = (0 + 11584) >> 2 = 2896.
    AnglesToRotationMatrix({512, 512, 0}, m);
    ExpectRotation(m, {2896, 2047, 2047, 0, 2896, -2896, -2896, 2047, 2047});
}

TEST_F(MathMatrixTest, LookAtAndDirection) {
    Matrix4096 m;
    m.t[2] = 55;
    BuildLookAtMatrix({10, 20, 30, 0}, {10, 20, 1030, 0}, m);
    // Columns: right, up, forward; heights grow downwards, so up is -y.
    ExpectRotation(m, {4096, 0, 0, 0, -4096, 0, 0, 0, 4096});
    EXPECT_EQ(55, m.t[2]);

    BuildLookAtMatrix({0, 0, 0, 0}, {1000, -500, 2000, 0}, m);
    for (int c = 0; c < 3; ++c) {  // orthonormal columns
        const double length = std::hypot(m.m[c], m.m[3 + c], m.m[6 + c]);
        EXPECT_NEAR(4096.0, length, 3.0) << c;
        const int n = (c + 1) % 3;
        EXPECT_NEAR(0.0, (double(m.m[c]) * m.m[n] + double(m.m[3 + c]) * m.m[3 + n] + double(m.m[6 + c]) * m.m[6 + n]) / 4096.0,
                    3.0);
    }
    EXPECT_EQ(1787, m.m[2]);  // forward = 4096 x (1000, -500, 2000) / 2291.29, truncated
    EXPECT_EQ(-893, m.m[5]);
    EXPECT_EQ(3575, m.m[8]);

    BuildDirectionMatrix({0, 0, 1000 << 12, 0}, m);
    ExpectRotation(m, {4096, 0, 0, 0, 4096, 0, 0, 0, 4096});
    BuildDirectionMatrix({1000 << 12, 0, 0, 0}, m);  // yaw a quarter turn: z turns to x
    ExpectRotation(m, {0, 0, 4096, 0, 4096, 0, -4096, 0, 0});
    BuildDirectionMatrix({0, 1000 << 12, 1000 << 12, 0}, m);  // pitch = atan2(1000, isqrt(10^6) = 999)
    Matrix4096 expected;
    RotationMatrixFromAngles({static_cast<int16_t>(Atan2Fixed(1000, 999)), 0, 0, 0}, expected);
    EXPECT_EQ(0, std::memcmp(m.m, expected.m, sizeof m.m));
}

TEST_F(MathMatrixTest, IdentityAndScale) {
    Matrix4096 m = FromRows({1, 2, 3, 4, 5, 6, 7, 8, 9});
    m.pad = 7;
    m.t[0] = -9;
    SetIdentityRotation(m);
    ExpectRotation(m, {4096, 0, 0, 0, 4096, 0, 0, 0, 4096});
    EXPECT_EQ(0, m.pad);
    EXPECT_EQ(-9, m.t[0]);
    SetIdentityTransform({-1, 2, -32768, 0}, m);
    EXPECT_EQ(-1, m.t[0]);
    EXPECT_EQ(-32768, m.t[2]);

    Matrix4096 s = FromRows({4096, -4096, 100, 0, 8192, 0, 0, 0, -8192});
    EXPECT_EQ(&s, &ScaleMatrixSaturated(s, {0x10000 + 2048, 0x7FFF, -32768, 0}));
    // Scale factors are the low 16 bits: 2048, 32767, -32768; products saturate.
    ExpectRotation(s, {2048, -32767, -800, 0, 32767, 0, 0, 0, 32767});
}

TEST_F(MathMatrixTest, ReciprocalRootLookup) {
    FillReciprocalRootTable();
    struct {
        int32_t a, value, shift;
    } const cases[] = {
        {1, 4096, 0},        // i = 1 << 6 = 64
        {2, 2896, 0},        // i = 128: 4096 / sqrt 2
        {4, 4096, 1},        // 4096 / 2
        {255, 2052, 3},      // k = 24: i = a, shift 3
        {256, 4096, 4},      // k = 23: i = a >> 2
        {1 << 20, 4096, 10}, // 4096 / 1024
        {INT32_MAX, 2908, 15},  // k = 1: i = a >> 24 = 127
    };
    for (const auto& c : cases) {
        int32_t value = -1, shift = -1;
        EXPECT_EQ(c.shift, ReciprocalRootLookup(c.a, &value, &shift)) << c.a;
        EXPECT_EQ(c.value, value) << c.a;
        EXPECT_EQ(c.shift, shift) << c.a;
    }
    for (int64_t a = 1; a <= INT32_MAX; a = a * 5 + 3) {
        int32_t value = 0, shift = 0;
        ReciprocalRootLookup(static_cast<int32_t>(a), &value, &shift);
        const double exact = 4096.0 / std::sqrt(static_cast<double>(a));
        EXPECT_NEAR(exact, std::ldexp(value, -shift), exact * 0.02) << a;
    }

    // 0 and -1 return the argument and leave the outputs alone.
    for (int32_t a : {0, -1}) {
        int32_t value = 11, shift = 22;
        EXPECT_EQ(a, ReciprocalRootLookup(a, &value, &shift));
        EXPECT_EQ(11, value);
        EXPECT_EQ(22, shift);
    }
    // A negative argument indexes below the table, still inside the block: -2 reads entry -128.
    SetRootEntry(-128, 0x1234);
    int32_t value = 0, shift = 0;
    EXPECT_EQ(0, ReciprocalRootLookup(-2, &value, &shift));
    EXPECT_EQ(0x1234, value);
}

TEST_F(MathMatrixTest, NormalizeWithRootTable) {
    LongVector out{9, 9, 9, 9};
    const LongVector zero{0, 0, 0, 5};
    EXPECT_EQ(0, NormalizeWithRootTable(&zero, &out));
    EXPECT_EQ(0, out.x | out.y | out.z);  // zero needs no table

    FillReciprocalRootTable();
    struct {
        LongVector in;
        int32_t x, y, z, squared;
    } const cases[] = {
        {{4096, 0, 0, 0}, 4096, 0, 0, 1 << 24},
        {{0x10000 + 4096, 0, 0, 0}, 4096, 0, 0, 1 << 24},  // low 16 bits only
        {{3, 4, 0, 0}, 2457, 3277, 0, 25},                  // i = 100, g = 3277, >> 2
        {{0, -200, 0, 0}, 0, -4100, 0, 40000},              // i = 156, g = 2624, >> 7
        {{-1000, 1000, 1000, 0}, -2366, 2365, 2365, 3000000},  // i = 183, g = 2422, >> 10
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.x);
        EXPECT_EQ(c.squared, NormalizeWithRootTable(&c.in, &out));
        EXPECT_EQ(c.x, out.x);
        EXPECT_EQ(c.y, out.y);
        EXPECT_EQ(c.z, out.z);
    }
}

TEST_F(MathMatrixTest, TablePresenceFollowsEntry64) {
    EXPECT_FALSE(IsReciprocalRootTablePresent());
    SetRootEntry(64, 4096);
    EXPECT_TRUE(IsReciprocalRootTablePresent());
    SetRootEntry(64, 4097);
    EXPECT_FALSE(IsReciprocalRootTablePresent());
}

using MathMatrixDeathTest = MathMatrixTest;

TEST_F(MathMatrixDeathTest, BrokenInvariantsLogAndAbort) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Matrix4096 m;
    LongVector v{4096, 0, 0, 0};
    ShortVector angles;
    int32_t value = 0, shift = 0;
    EXPECT_DEATH((EchoLogToStderr(), SquareVector(&v, nullptr)), "\\[debug\\] math: Vector square requires input and output");
    EXPECT_DEATH((EchoLogToStderr(), MultiplyRotationMatrices(&m, nullptr, &m)),
                 "math: Rotation matrix product requires all matrices");
    EXPECT_DEATH((EchoLogToStderr(), PostMultiplyMatrix(nullptr, &m)), "Rotation matrix product requires all matrices");
    EXPECT_DEATH((EchoLogToStderr(), EulerRotationMatrix(&angles, nullptr)), "math: Euler rotation requires input and output");
    EXPECT_DEATH((EchoLogToStderr(), ReciprocalRootLookup(5, &value, nullptr)),
                 "math: Source reciprocal root requires both output pointers");
    EXPECT_DEATH((EchoLogToStderr(), NormalizeWithRootTable(nullptr, &v)),
                 "math: Source normalization requires input and output vectors");
    // No table loaded yet.
    EXPECT_DEATH((EchoLogToStderr(), ReciprocalRootLookup(5, &value, &shift)),
                 "math: Source normalization requires the resident root table");
    EXPECT_DEATH((EchoLogToStderr(), NormalizeWithRootTable(&v, &v)),
                 "math: Source normalization requires the resident root table");
}

}  // namespace
