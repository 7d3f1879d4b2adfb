/*
 * Checks the arithmetic helpers behind effect animation against values worked out by hand: pair
 * interpolation, easing over a duration, cubic curves, the octant sine lookup, stepping a packed
 * point and setting a script flag. Most are integer functions called directly with no package
 * loaded. The sine and flag tests write global state, so they clear it again before they end.
 */
#include "game/base/ScriptFlags.h"
#include "game/effects/EffectKeyframes.h"
#include "game/effects/EffectPrograms.h"

#include "EffectTestFixture.h"

namespace OV::Test {
namespace {

using namespace Game;

TEST(EffectKeyframes, LerpsBySevenBitFractions) {
    const int16_t pair[2] = {100, 228};
    EXPECT_EQ(LerpPair(pair, 0), 100);
    EXPECT_EQ(LerpPair(pair, 128), 228);
    EXPECT_EQ(LerpPair(pair, 64), 164);
    EXPECT_EQ(LerpPair(pair, 256), 356) << "fractions above 128 extrapolate";
    const int16_t down[2] = {0, -1};
    // Dividing -1 by 128 would round to 0, while the shift rounds down to -1.
    EXPECT_EQ(LerpPair(down, 1), -1) << "-1 x 1 >> 7 shifts arithmetically";
    // The values are three start and end pairs, one per axis, not two points of three coordinates.
    const int16_t triple[6] = {0, 128, 10, 10, -128, 0};
    int32_t out[3];
    LerpPairs3(triple, 64, out);
    EXPECT_EQ(out[0], 64);
    EXPECT_EQ(out[1], 10);
    EXPECT_EQ(out[2], -64);
    // The expected value is 64: 64 * -128 - 1 = -8193, which shifts down to -65, and 0 + 65 - 1 =
    // 64.
    EXPECT_EQ(LerpTowardRounded(0, 128, 64), 0 - ((64 * -128 - 1) >> 7) - 1);
}

TEST(EffectKeyframes, EasesOverADuration) {
    struct Case {
        const char* name;
        int32_t got, want;
    };
    // Argument order differs between the helpers. The scalar eases take the duration before the
    // elapsed frame (4, 1 is a quarter), while LinearOver4096 and EvaluateEaseCurve take the
    // elapsed frame first (1, 4 is a quarter).
    const Case cases[] = {
        {"cosine start", CosineEaseScalar(0, 8192, 10, 0), 0},
        {"cosine middle", CosineEaseScalar(0, 8192, 10, 5), 4096},
        {"cosine end", CosineEaseScalar(0, 8192, 10, 10), 8192},
        {"linear quarter", LinearEaseScalar(100, 500, 4, 1), 200},
        {"linear over 4096", LinearOver4096(0, 4096, 1, 4), 1024},
        {"by 8192", LerpBy8192(0, 100, 4096), 50},
        {"ease kind 0", EvaluateEaseCurve(0, 5, 10), 2048},
        {"ease kind 2 start", EvaluateEaseCurve(2, 0, 10), 0},
        {"ease kind 2 end", EvaluateEaseCurve(2, 10, 10), 4096},
        {"ease kind 4", EvaluateEaseCurve(4, 5, 10), 0},
        // A zero duration gives the end value instead of dividing by zero.
        {"cosine 0 frames", CosineEaseScalar(3, 9, 0, 0), 9},
        {"linear 0 frames", LinearEaseScalar(3, 9, 0, 0), 9},
        {"linear over 4096, 0 frames", LinearOver4096(3, 9, 0, 0), 9},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
    const int32_t a[3] = {0, 4096, -4096}, b[3] = {8192, 0, 4096};
    int32_t out[3];
    // Frame 1 of 2 is half way, so each result is the mean of its two ends, such as (4096 + 0) / 2
    // = 2048.
    LinearEaseLong3(a, b, 2, 1, out);
    EXPECT_EQ(out[0], 4096);
    EXPECT_EQ(out[1], 2048);
    EXPECT_EQ(out[2], 0);
}

TEST(EffectKeyframes, CubicPassesThroughTheMiddlePoints) {
    // The curve runs from the second point at 0 to the third at 4096; the outer two only shape it.
    // The second set changes direction at each point, and the tolerance of 1 allows for integer
    // rounding.
    for (auto [p, q, r, s] : {std::array{0, 100, 200, 300}, std::array{-50, 40, -40, 50}}) {
        EXPECT_NEAR(CubicInterpolate(p, q, r, s, 0), q, 1);
        EXPECT_NEAR(CubicInterpolate(p, q, r, s, 4096), r, 1);
    }
    EXPECT_NEAR(CubicInterpolate(0, 100, 200, 300, 2048), 150, 1) << "a line stays a line";
    const int16_t P[3] = {0, 0, 0}, Q[3] = {100, 10, -10}, R[3] = {200, 20, -20}, S[3] = {300, 30, -30};
    int16_t out[3];
    CubicInterpolate3(P, Q, R, S, 4096, out);
    EXPECT_NEAR(out[0], 200, 1);
    EXPECT_NEAR(out[2], -20, 1);
}

TEST(EffectKeyframes, OctantSineMirrorsTheFirstEighth) {
    // The two columns get made-up values that cannot be mistaken for each other, so a result shows
    // which column and index were read. Angle 524 mirrors to 1024 - 524 = 500 and reads the cosine
    // column: 4096 - 500 = 3596.
    for (uint32_t i = 0; i < kOctantSineEntries; ++i) {
        g_OctantSines[i][0] = static_cast<int16_t>(i * 4);      // stands for the sine
        g_OctantSines[i][1] = static_cast<int16_t>(4096 - i);  // stands for the cosine
    }
    EXPECT_EQ(SineFromOctantTable(1024), 4096);
    EXPECT_EQ(SineFromOctantTable(3072), -4096);
    EXPECT_EQ(SineFromOctantTable(100), 400);
    EXPECT_EQ(SineFromOctantTable(512 + 12), 4096 - 500) << "the second eighth reads the mirrored cosine";
    EXPECT_EQ(SineFromOctantTable(2048 - 100), 400) << "the second quarter mirrors the first";
    EXPECT_EQ(SineFromOctantTable(2048 + 100), -400);
    std::memset(g_OctantSines, 0, sizeof(g_OctantSines));
}

TEST(EffectKeyframes, StepPointTowardMovesOneUnitAlongTheDominantAxis) {
    struct Case {
        int16_t tx, ty;
        int16_t x, y;
    };
    // The shorter axis moves too only when it is more than half of the longer one: 5 of 10 stays
    // at 0, while 6 of 10 steps by 1.
    const Case cases[] = {{10, 3, 1, 0}, {10, 5, 1, 0}, {10, 6, 1, 1}, {3, 10, 0, 1}, {-6, -10, -1, -1}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        // The first word packs the target, x in the low half and y in the high half; the second is
        // the current point. Going through uint16_t keeps the sign bits of a negative x out of y.
        uint32_t record[2] = {static_cast<uint16_t>(c.tx) | (static_cast<uint32_t>(static_cast<uint16_t>(c.ty)) << 16),
                              0};
        EXPECT_EQ(StepPointToward(record), 0u) << "returns the point as it was";
        EXPECT_EQ(static_cast<int16_t>(record[1] & 0xFFFF), c.x) << c.tx << "," << c.ty;
        EXPECT_EQ(static_cast<int16_t>(record[1] >> 16), c.y) << c.tx << "," << c.ty;
    }
}

TEST(EffectKeyframes, MarkEffectFlagAbove457StaysInsideTheFlags) {
    ResetAllGameState();
    MarkEffectFlagAbove457(457);
    // 457 itself is excluded, so byte 895 stays clear; 458 is the first number to set its byte,
    // 896.
    EXPECT_EQ(g_ScriptFlags.bytes[457 + 438], 0);
    MarkEffectFlagAbove457(458);
    EXPECT_EQ(g_ScriptFlags.bytes[458 + 438], 1);
    MarkEffectFlagAbove457(650);  // 650 + 438 = 1088: past the last flag
    ResetAllGameState();
}

}  // namespace
}  // namespace OV::Test
