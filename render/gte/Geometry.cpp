/*
 * Does fixed-point 3D geometry on one global register set: vertex transforms, perspective
 * projection, matrix products, normalisation and trigonometry. Callers load rotation, translation
 * and projection values, then run a transform whose results stay in the registers for the read
 * functions and later steps. Project is the scalar core; it also shifts the screen queues that the
 * normal clip and the average depth read. On x86 processors with AVX2 and FMA, the triple and quad
 * transforms handle their vertices in parallel lanes and store the same registers. The registers
 * have no locking, so concurrent callers would mix their state. Matrix elements and sines use 4096
 * for 1.0.
 */
#include "render/gte/Geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Where this is not defined the lane code is left out and the triple and quad transforms use their
// scalar loops.
#define OV_GEOMETRY_LANES 1
#endif

namespace OV::Render {

namespace {

// The rotation starts as the identity, with 4096 as 1.0. The depth scale of 1024 is a quarter of
// 4096, which turns the sum of four depths into their mean.
constexpr GeometryRegisters InitialGeometryRegisters() {
    GeometryRegisters registers{};
    registers.rotation[0] = registers.rotation[4] = registers.rotation[8] = 4096;
    registers.projectionDistance = 1000;
    registers.averageDepthScale = 1024;
    return registers;
}

}  // namespace

// The initial value comes from a constexpr function, so the registers are ready before any
// start-up code runs.
GeometryRegisters g_GeometryRegisters = InitialGeometryRegisters();

namespace {

// A short name for the same global object: a write through R is seen by whoever uses
// g_GeometryRegisters.
GeometryRegisters& R = g_GeometryRegisters;

// Keeps the low 32 bits of a wider value (modular, well defined in C++20).
constexpr int32_t Low32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }
// Wraps and does not saturate: 32768 becomes -32768. Places that need saturation call Limit first.
constexpr int16_t Low16(int64_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }

template <typename T>
constexpr T Limit(T value, T low, T high) {
    return value < low ? low : (value > high ? high : value);
}

// x goes through uint16_t so that its sign bits cannot spill into y: x -1 with y 2 packs to
// 0x0002FFFF.
constexpr uint32_t PackXY(int16_t x, int16_t y) {
    return static_cast<uint32_t>(static_cast<uint16_t>(x)) | (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16);
}

constexpr double kTwoPi = 6.283185307179586;
constexpr double kUnitsPerRadian = 651.8986469044033;  // 4096 / (2 pi)

// Sine and cosine of every angle, each computed from its own double-precision
// function (rounded half away from zero), so that the tables equal the formula.
struct TrigTables {
    // One entry per 1/4096 of a turn. The peak value of 4096 fits easily in 16 bits.
    std::array<int16_t, 4096> sine;
    std::array<int16_t, 4096> cosine;
};

const TrigTables& Trig() {
    // Built on the first call, and the language makes that initialisation safe when several
    // threads arrive together.
    static const TrigTables tables = [] {
        TrigTables t{};
        for (int32_t a = 0; a < 4096; ++a) {
            // Entry 1024 is a quarter turn, with sine 4096 and cosine 0.
            const double radians = static_cast<double>(a) * kTwoPi / 4096.0;
            t.sine[a] = static_cast<int16_t>(std::round(std::sin(radians) * 4096.0));
            t.cosine[a] = static_cast<int16_t>(std::round(std::cos(radians) * 4096.0));
        }
        return t;
    }();
    return tables;
}

// Dot product of a matrix row with a vector in 64 bits, before the >> 12.
inline int64_t RowDot(const int16_t* row, int64_t x, int64_t y, int64_t z) {
    // The 64-bit coordinates widen every product. Even with full 32-bit coordinates the sum stays
    // below 2^48, so it cannot overflow.
    return row[0] * x + row[1] * y + row[2] * z;
}

// 3x3 product with 32-bit sums stored as 16 bits; out may alias a or b.
void Multiply3x3(const int16_t* a, const int16_t* b, int16_t* out) {
    // Results are gathered here first, because writing straight to out would destroy elements of a
    // or b still needed by later sums.
    int16_t result[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Each product is at most 2^30 in magnitude and fits an int, but three of them may
            // not, so the addition is done in 64 bits.
            const int64_t sum = int64_t{a[i * 3 + 0] * b[0 * 3 + j]} + a[i * 3 + 1] * b[1 * 3 + j] +
                                int64_t{a[i * 3 + 2] * b[2 * 3 + j]};
            // The sum is cut to 32 bits before the shift and to 16 after it, so large results wrap
            // at both points. For 1.0 times 1.0, 4096 x 4096 >> 12 gives 4096 again.
            result[i * 3 + j] = Low16(Low32(sum) >> 12);
        }
    for (int k = 0; k < 9; ++k) out[k] = result[k];
}

// Normal-clip value of the screen X/Y queue, in wrapping 32-bit arithmetic.
int32_t NormalClipValue() {
    // The result is twice the signed area of the triangle. Points (0,0), (10,0), (0,10) give 100,
    // swapping two of them gives -100, and points on one line give 0.
    const int32_t x0 = R.screenX[0], x1 = R.screenX[1], x2 = R.screenX[2];
    const int32_t y0 = R.screenY[0], y1 = R.screenY[1], y2 = R.screenY[2];
    const uint32_t sum = static_cast<uint32_t>(x0 * y1) + static_cast<uint32_t>(x1 * y2) +
                         static_cast<uint32_t>(x2 * y0) - static_cast<uint32_t>(x0 * y2) -
                         static_cast<uint32_t>(x1 * y0) - static_cast<uint32_t>(x2 * y1);
    return static_cast<int32_t>(sum);
}

// The four-point average depth of the screen Z queue.
uint16_t AverageDepthValue() {
    // With the initial scale of 1024, depths 100, 200, 300 and 400 give 1000 x 1024 >> 12 = 250. A
    // larger scale can push the value past 16 bits, hence the limit.
    const int64_t sum = int64_t{R.screenZ[0]} + R.screenZ[1] + R.screenZ[2] + R.screenZ[3];
    return static_cast<uint16_t>(Limit<int64_t>((sum * R.averageDepthScale) >> 12, 0, 65535));
}

// The sum is unsigned because three components of -2^31 reach 3 x 2^62, which overflows a signed
// 64-bit value but fits an unsigned one.
uint64_t SquaredLength(int64_t x, int64_t y, int64_t z) {
    return static_cast<uint64_t>(x * x) + static_cast<uint64_t>(y * y) + static_cast<uint64_t>(z * z);
}

// Unit vector in 4.12: each component x 4096 / length, truncated toward zero.
template <typename Out>
uint64_t Normalize(int64_t x, int64_t y, int64_t z, Out& out) {
    // For (3, 4, 0) this is 25, the length is 5, and the result is (2457, 3276, 0). The inputs are
    // copies, so out may be the vector they came from.
    const uint64_t squared = SquaredLength(x, y, z);
    // A zero vector has no direction. It gives a zero result and returns 0, which avoids dividing
    // by zero and lets the caller detect the case.
    if (squared == 0) {
        out.x = out.y = out.z = 0;
        return 0;
    }
    const double length = std::sqrt(static_cast<double>(squared));
    using Component = decltype(out.x);
    // No component exceeds the length, so each quotient stays within -4096..4096 and fits a 16-bit
    // component too.
    out.x = static_cast<Component>(static_cast<int32_t>(static_cast<double>(x) * 4096.0 / length));
    out.y = static_cast<Component>(static_cast<int32_t>(static_cast<double>(y) * 4096.0 / length));
    out.z = static_cast<Component>(static_cast<int32_t>(static_cast<double>(z) * 4096.0 / length));
    return squared;
}

// Sine and cosine of the three angles, masked to one turn.
struct AngleTrig {
    // The order of the fields matters: TrigOf fills them by position and the two angle functions
    // unpack them by position.
    int32_t sx, cx, sy, cy, sz, cz;
};

AngleTrig TrigOf(const ShortVector& angles) {
    const TrigTables& t = Trig();
    // The mask wraps negative angles as well: -1024 becomes 3072, the same direction.
    return {t.sine[angles.x & 0xFFF], t.cosine[angles.x & 0xFFF], t.sine[angles.y & 0xFFF],
            t.cosine[angles.y & 0xFFF], t.sine[angles.z & 0xFFF], t.cosine[angles.z & 0xFFF]};
}

// A 32-bit product or sum shifted down and stored in 16 bits.
constexpr int16_t Q(int32_t value) { return Low16(value >> 12); }

}  // namespace

// ---- Register loads and reads -------------------------------------------------

void InitGeometry() { R = InitialGeometryRegisters(); }

// Copies only the nine rotation elements; m.t needs its own call to SetTranslationFromMatrix.
void SetRotationMatrix(const Matrix4096& m) {
    for (int k = 0; k < 9; ++k) R.rotation[k] = m.m[k];
}

void SetTranslationFromMatrix(const Matrix4096& m) {
    for (int k = 0; k < 3; ++k) R.translation[k] = m.t[k];
}

void SetTranslationVector(const LongVector& v) {
    R.translation[0] = v.x;
    R.translation[1] = v.y;
    R.translation[2] = v.z;
}

void ClearTranslation() { R.translation[0] = R.translation[1] = R.translation[2] = 0; }

// Stored as 16.16 so that Project can add it before its >> 16. The shift is made on unsigned
// values, and only the low 16 bits of each offset survive.
void SetScreenOffset(int32_t x, int32_t y) {
    R.screenOffsetX = static_cast<int32_t>(static_cast<uint32_t>(x) << 16);
    R.screenOffsetY = static_cast<int32_t>(static_cast<uint32_t>(y) << 16);
}

// The arithmetic shift brings negative offsets back with their sign.
void GetScreenOffset(int32_t& x, int32_t& y) {
    x = R.screenOffsetX >> 16;
    y = R.screenOffsetY >> 16;
}

// Only the low 16 bits are kept, so 65536 would become 0.
void SetProjectionDistance(int32_t distance) { R.projectionDistance = static_cast<uint16_t>(distance); }

// Kept at sixteen times the 0..255 scale; FadeFarColour multiplies its input channels by 16 to
// match.
void SetFarColour(int32_t r, int32_t g, int32_t b) {
    R.farColour[0] = static_cast<int32_t>(static_cast<uint32_t>(r) << 4);
    R.farColour[1] = static_cast<int32_t>(static_cast<uint32_t>(g) << 4);
    R.farColour[2] = static_cast<int32_t>(static_cast<uint32_t>(b) << 4);
}

// Sets the line that Project uses to turn the perspective factor into a depth cue, and returns its
// slope.
int32_t SetFogNear(uint32_t nearDistance, int32_t projectionDistance) {
    // Zero and values with the top bit set turn the cue off: with factor and offset both zero,
    // Project yields a cue of 0 at every depth.
    if (static_cast<int32_t>(nearDistance) <= 0) {
        R.depthCueFactor = 0;
        R.depthCueOffset = 0;
        return 0;
    }
    const uint32_t divisor = projectionDistance < 2 ? 1u : static_cast<uint32_t>(projectionDistance);
    // 64-bit product: near x 320 leaves 32 bits for near distances above 13,421,772.
    const uint64_t d = uint64_t{nearDistance} * 320u / divisor;
    // Near 1000 with projection distance 320 gives -1000. Project at depth 1000 then has q 20972
    // and a cue of 0, and at depth 5000 has q 4194 and the full cue of 4096. Values of d beyond
    // 32768 are pinned, since wrapping could flip the sign.
    R.depthCueFactor = d <= 32768 ? Low16(-static_cast<int64_t>(d)) : int16_t{-32768};
    R.depthCueOffset = 0x1400000;
    return R.depthCueFactor;
}

void LoadVertex(const ShortVector& v) {
    R.vertex[0] = v.x;
    R.vertex[1] = v.y;
    R.vertex[2] = v.z;
}

// Replaces the whole X/Y queue, so screen points from earlier projections are gone afterwards. The
// Z queue is untouched.
void LoadScreenTriangle(uint32_t p0, uint32_t p1, uint32_t p2) {
    const uint32_t points[3] = {p0, p1, p2};
    for (int k = 0; k < 3; ++k) {
        // The cast restores the sign of each half, so 0xFFFF reads as -1.
        R.screenX[k] = static_cast<int16_t>(points[k] & 0xFFFF);
        R.screenY[k] = static_cast<int16_t>(points[k] >> 16);
    }
}

// Index 2 is the newest entry of the X/Y queue.
void ReadScreenXY(uint32_t& out) { out = PackXY(R.screenX[2], R.screenY[2]); }
// The Z queue has four entries, one more than X and Y, so its newest is index 3.
void ReadScreenZQuarter(uint32_t& out) { out = R.screenZ[3] >> 2; }
void ReadAverageDepth(uint32_t& out) { out = R.averageDepth; }
// The accumulator is shared: Project stores its depth-cue sum there, so this must be read after
// NormalClip and before the next projection.
void ReadNormalClip(int32_t& out) { out = R.accumulator; }

// Gives the 32-bit results before saturation; ReadTransformedShort gives the same vector limited
// to 16 bits.
void ReadTransformedLong(LongVector& out) {
    out.x = R.transformed[0];
    out.y = R.transformed[1];
    out.z = R.transformed[2];
}

void ReadTransformedShort(ShortVector& out) {
    out.x = R.saturated[0];
    out.y = R.saturated[1];
    out.z = R.saturated[2];
}

// ---- Transforms ---------------------------------------------------------------

namespace {

// floor(numerator / depth) for numerator < 2^33 and 1 <= depth <= 65535 without a
// divide: with m = floor(2^50 / depth) + 1 (an excess e = depth * m - 2^50 of at most
// depth), numerator * m / 2^50 exceeds the exact quotient by numerator * e / (depth
// * 2^50) < 2^49 / (depth * 2^50), less than the 1 / depth that separates an inexact
// quotient from the next integer.
// The table is made by the compiler: no start-up time goes into its 65,535 divisions.
struct DepthReciprocals {
    uint64_t m[65536];
    constexpr DepthReciprocals() : m{} {
        // For depth 3 the entry is 375299968947542, and 9 times it >> 50 gives 3. Without the + 1
        // the product would fall just short and give 2. Entry 0 stays zero; Project does not look
        // it up because it handles z <= 0 separately.
        for (uint64_t d = 1; d < 65536; ++d) m[d] = (uint64_t{1} << 50) / d + 1;
    }
};
constexpr DepthReciprocals g_DepthReciprocals;

inline uint32_t DivideByDepth(uint64_t numerator, uint32_t depth) {
    // A numerator near 2^33 times a reciprocal near 2^50 needs about 83 bits, more than a 64-bit
    // product can hold.
    __extension__ typedef unsigned __int128 Uint128;
    return static_cast<uint32_t>((Uint128(numerator) * g_DepthReciprocals.m[depth]) >> 50);
}

// Rotation and translation of (vx, vy, vz) into the transformed and saturated
// registers; returns the saturation flag if any component was limited.
[[gnu::always_inline]] inline uint32_t Transform(int64_t vx, int64_t vy, int64_t vz) {
    uint32_t flags = 0;
    for (int i = 0; i < 3; ++i) {
        // Only the matrix product is shifted; the translation is already in whole units. A sum
        // outside 32 bits wraps without raising a flag.
        const int32_t result = Low32(R.translation[i] + (RowDot(&R.rotation[i * 3], vx, vy, vz) >> 12));
        R.transformed[i] = result;
        // The full value stays in transformed, while the limited copy is what the screen X and Y
        // are computed from.
        const int32_t limited = Limit<int32_t>(result, -32768, 32767);
        if (limited != result) flags = kGeometryFlagSaturated;
        R.saturated[i] = static_cast<int16_t>(limited);
    }
    return flags;
}

// The whole perspective transform of one vertex; the flag register is replaced.
[[gnu::always_inline]] inline void Project(int64_t vx, int64_t vy, int64_t vz) {
    // Must come first: it fills the transformed and saturated registers that everything below
    // reads.
    uint32_t flags = Transform(vx, vy, vz);

    const int32_t z = R.transformed[2];
    const int32_t depth = Limit<int32_t>(z, 0, 65535);
    if (depth != z) flags |= kGeometryFlagDepthClamped;
    // Oldest entry out, newest in at the end. The order of these copies matters, as each one
    // overwrites the source of the one before.
    R.screenZ[0] = R.screenZ[1];
    R.screenZ[1] = R.screenZ[2];
    R.screenZ[2] = R.screenZ[3];
    R.screenZ[3] = static_cast<uint16_t>(depth);

    const uint32_t distance = R.projectionDistance;
    uint32_t q;
    // At this limit the factor would reach 2.0 in 16.16, one more than 0x1FFFF can hold. With
    // distance 320, depth 160 takes this branch and depth 161 is divided normally. The z test also
    // keeps zero out of the divide.
    if (z <= 0 || 2 * depth <= int32_t(distance)) {
        flags |= kGeometryFlagDivideOverflow;
        q = 0x1FFFF;
    } else {
        // The quotient carries 17 fraction bits, one more than needed, so that adding 1 and
        // halving rounds to nearest.
        const uint32_t ratio = DivideByDepth(uint64_t{distance} << 17, static_cast<uint32_t>(depth));
        q = std::min<uint32_t>((ratio + 1) >> 1, 0x1FFFF);
    }

    // With q 20972, x 100 and a screen offset of 160, the sum is 2097200 + 10485760, and >> 16
    // gives 192. The sum is made in 64 bits because q times a 16-bit value can pass 32.
    const int64_t sx = (int64_t{q} * R.saturated[0] + R.screenOffsetX) >> 16;
    const int64_t sy = (int64_t{q} * R.saturated[1] + R.screenOffsetY) >> 16;
    R.screenX[0] = R.screenX[1];
    R.screenX[1] = R.screenX[2];
    // Screen positions are limited to -1024..1023 silently; no flag records it.
    R.screenX[2] = static_cast<int16_t>(Limit<int64_t>(sx, -1024, 1023));
    R.screenY[0] = R.screenY[1];
    R.screenY[1] = R.screenY[2];
    R.screenY[2] = static_cast<int16_t>(Limit<int64_t>(sy, -1024, 1023));

    // The sum wraps to 32 bits before the cue is derived from it, and it overwrites any
    // normal-clip value held in the accumulator.
    R.accumulator = Low32(int64_t{q} * R.depthCueFactor + R.depthCueOffset);
    R.depthCue = static_cast<int16_t>(Limit<int32_t>(R.accumulator >> 12, 0, 4096));
    // Replaces the flags of earlier work, so a caller wanting the union over several vertices must
    // collect them itself, as TransformQuad does.
    R.flags = flags;
}

#ifdef OV_GEOMETRY_LANES
// Lets these functions use AVX2 and FMA even when the rest of the program is built for older
// processors. They may therefore run only after HasVectorLanes has returned true.
#define OV_LANES_TARGET __attribute__((target("avx2,fma")))
#define OV_LANES_INLINE __attribute__((target("avx2,fma"), always_inline)) inline

// The batched transforms store the X and Y queues as one run of six entries.
static_assert(offsetof(GeometryRegisters, screenY) == offsetof(GeometryRegisters, screenX) + 6);

// The processor is asked once and the answer kept, so the test costs little on each transform.
bool HasVectorLanes() {
    static const bool supported = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    }();
    return supported;
}

// Four projections, one vertex a lane, each as Project makes it.
struct Lanes {
    // Entry i holds component i of all four vertices, so one operation handles that component for
    // the whole batch.
    __m128i transformed[3];
    __m128i screen;  // x in the low four 16-bit lanes, y in the high four
    __m128i depth;
    __m128i accumulator;
    __m128i depthCue;
    __m128i flags;
};

// Every step in double lanes is exact. The products of a 16-bit element (scaled by
// 2^-12, a shift of the exponent) and a 16-bit coordinate, and their sums, need at most
// 34 significant bits; a bias of 2^21 makes each row's value (below 2^20 in magnitude)
// positive, so truncation floors it, and the translation takes the bias back in wrapping
// 32-bit lanes. The quotient x = distance * 2^17 / depth (below 2^33, depth at most
// 65535) lies at least 1 / depth from the next integer when it is not one, far more than
// the rounding of one divide, so floor(rounded x) = floor(x), and the factor
// (floor(x) + 1) >> 1 is floor(rounded x / 2 + 1/2). The screen sums need 34 bits too
// (one fused multiply-add; + 1024 so that truncation floors them). The depth cue keeps
// 32 bits by wrapping, so it is made in integer lanes.
OV_LANES_INLINE Lanes ProjectLanes(const ShortVector& v0, const ShortVector& v1, const ShortVector& v2,
                                   const ShortVector& v3) {
    // Loads eight bytes per vertex, the three coordinates and one more 16-bit value that takes no
    // part in the result.
    const __m128i v01 = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&v0)),
                                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&v1)));
    const __m128i v23 = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&v2)),
                                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&v3)));
    // Places equal components of two vertices side by side, x0 x1 y0 y1 z0 z1. The 32-bit
    // unpacking below then joins the pairs into x0..x3, y0..y3 and z0..z3.
    const __m128i byComponent = _mm_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
    const __m128i a = _mm_shuffle_epi8(v01, byComponent), b = _mm_shuffle_epi8(v23, byComponent);
    const __m128i xy = _mm_unpacklo_epi32(a, b), zw = _mm_unpackhi_epi32(a, b);
    const __m256d vx = _mm256_cvtepi32_pd(_mm_cvtepi16_epi32(xy));
    const __m256d vy = _mm256_cvtepi32_pd(_mm_cvtepi16_epi32(_mm_srli_si128(xy, 8)));
    const __m256d vz = _mm256_cvtepi32_pd(_mm_cvtepi16_epi32(zw));

    // The matrix elements as doubles x 2^-12, each then spread over the lanes.
    const __m256d unit = _mm256_set1_pd(1.0 / 4096.0);
    // The load covers the first eight elements of the rotation; the ninth is added separately at
    // the end of m.
    const __m128i elements = _mm_loadu_si128(reinterpret_cast<const __m128i*>(R.rotation));
    const __m256d e0 = _mm256_mul_pd(_mm256_cvtepi32_pd(_mm_cvtepi16_epi32(elements)), unit);
    const __m256d e4 = _mm256_mul_pd(_mm256_cvtepi32_pd(_mm_cvtepi16_epi32(_mm_srli_si128(elements, 8))), unit);
    const __m256d m[9] = {_mm256_permute4x64_pd(e0, 0x00), _mm256_permute4x64_pd(e0, 0x55),
                          _mm256_permute4x64_pd(e0, 0xAA), _mm256_permute4x64_pd(e0, 0xFF),
                          _mm256_permute4x64_pd(e4, 0x00), _mm256_permute4x64_pd(e4, 0x55),
                          _mm256_permute4x64_pd(e4, 0xAA), _mm256_permute4x64_pd(e4, 0xFF),
                          _mm256_set1_pd(R.rotation[8] / 4096.0)};
    constexpr int32_t kRowBias = 1 << 21;
    // Four words are loaded, but the shuffles below pick only the first three. The bias taken off
    // here is the one added to each row sum, so the two must stay equal.
    const __m128i translation = _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(R.translation)),
                                              _mm_set1_epi32(kRowBias));
    const __m128i shifts[3] = {_mm_shuffle_epi32(translation, 0x00), _mm_shuffle_epi32(translation, 0x55),
                               _mm_shuffle_epi32(translation, 0xAA)};
    Lanes out;
    __m128i saturated[3];
    // Stays all ones in a lane as long as none of its components had to be limited; the inverse
    // selects the saturation flag.
    __m128i same = _mm_set1_epi32(-1);
    for (int i = 0; i < 3; ++i) {
        // A row value of -0.5 becomes 2097151.5, truncates to 2097151 and is -1 once the bias is
        // removed, as the scalar >> 12 gives. Truncating -0.5 itself would give 0.
        const __m256d sum = _mm256_add_pd(_mm256_fmadd_pd(m[i * 3], vx, _mm256_set1_pd(kRowBias)),
                                          _mm256_fmadd_pd(m[i * 3 + 1], vy, _mm256_mul_pd(m[i * 3 + 2], vz)));
        out.transformed[i] = _mm_add_epi32(_mm256_cvttpd_epi32(sum), shifts[i]);
        saturated[i] = _mm_min_epi32(_mm_max_epi32(out.transformed[i], _mm_set1_epi32(-32768)), _mm_set1_epi32(32767));
        same = _mm_and_si128(same, _mm_cmpeq_epi32(saturated[i], out.transformed[i]));
    }
    const __m128i depth = _mm_min_epi32(_mm_max_epi32(out.transformed[2], _mm_setzero_si128()), _mm_set1_epi32(65535));
    const __m128i unclamped = _mm_cmpeq_epi32(depth, out.transformed[2]);
    out.depth = depth;

    // The divide overflows where 2 x depth <= distance; there the factor is its limit.
    const int32_t distance = R.projectionDistance;
    // The instruction set offers a signed greater-than, so the condition is tested the other way
    // round and inverted. Depth is already clamped, so a z at or below zero appears as 0 and
    // counts as overflow.
    const __m128i overflow =
        _mm_xor_si128(_mm_cmpgt_epi32(_mm_add_epi32(depth, depth), _mm_set1_epi32(distance)), _mm_set1_epi32(-1));
    const __m256d qLimit = _mm256_set1_pd(131071.0);
    // Raising the divisor to 1 keeps lanes with depth 0 from dividing by zero; their quotient is
    // replaced by the limit below.
    const __m256d quotient = _mm256_div_pd(_mm256_set1_pd(distance * 65536.0),
                                           _mm256_max_pd(_mm256_cvtepi32_pd(depth), _mm256_set1_pd(1.0)));
    const __m256d rounded = _mm256_floor_pd(_mm256_add_pd(quotient, _mm256_set1_pd(0.5)));
    // The overflow mask is widened to 64 bits to match the doubles. Overflowing lanes take the
    // maximum with 131071, the others with 0, which changes nothing.
    const __m256d q = _mm256_max_pd(_mm256_min_pd(rounded, qLimit),
                                    _mm256_and_pd(_mm256_castsi256_pd(_mm256_cvtepi32_epi64(overflow)), qLimit));

    // (q x s + offset) >> 16 limited to -1024..1023, as (q x s + offset) / 2^16 + 1024
    // limited to 0..2047 and truncated.
    const __m256d screenUnit = _mm256_set1_pd(1.0 / 65536.0);
    const __m256d low = _mm256_setzero_pd(), high = _mm256_set1_pd(2047.0);
    __m128i screen[2];
    for (int i = 0; i < 2; ++i) {
        const int32_t offset = i == 0 ? R.screenOffsetX : R.screenOffsetY;
        const __m256d scaled = _mm256_mul_pd(_mm256_cvtepi32_pd(saturated[i]), screenUnit);
        const __m256d value = _mm256_fmadd_pd(q, scaled, _mm256_set1_pd(offset / 65536.0 + 1024.0));
        // Limiting before truncation keeps the value non-negative, so truncation equals floor:
        // -0.5 becomes 1023.5, then 1023, and -1 after the subtraction of 1024 below.
        screen[i] = _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(value, low), high));
    }
    // Packing puts the four x values in the low half and the four y values in the high half, as
    // the shuffles in StoreLanes expect.
    out.screen = _mm_sub_epi16(_mm_packs_epi32(screen[0], screen[1]), _mm_set1_epi16(1024));

    // mullo keeps the low 32 bits of each product, which matches the wrapping Low32 of the scalar
    // path.
    out.accumulator = _mm_add_epi32(_mm_mullo_epi32(_mm256_cvttpd_epi32(q), _mm_set1_epi32(R.depthCueFactor)),
                                    _mm_set1_epi32(R.depthCueOffset));
    out.depthCue = _mm_min_epi32(_mm_max_epi32(_mm_srai_epi32(out.accumulator, 12), _mm_setzero_si128()),
                                 _mm_set1_epi32(4096));

    // Flags: a lane's compare masks select its bits.
    out.flags =
        _mm_or_si128(_mm_or_si128(_mm_andnot_si128(same, _mm_set1_epi32(static_cast<int32_t>(kGeometryFlagSaturated))),
                                  _mm_andnot_si128(unclamped, _mm_set1_epi32(kGeometryFlagDepthClamped))),
                     _mm_and_si128(overflow, _mm_set1_epi32(kGeometryFlagDivideOverflow)));
    return out;
}

// The registers after Count projections in a row, the last from lane Last: the X/Y
// queues hold the last three, the Z queue keeps 4 - Count old entries.
template <int Count>
OV_LANES_INLINE void StoreLanes(const Lanes& lanes, const ShortVector& last) {
    constexpr int kLast = Count - 1;
    // screen lanes: x0..x3, y0..y3; the queues take the last three of each.
    const __m128i queue = Count == 3 ? _mm_setr_epi8(0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, -1, -1, -1, -1)
                                     : _mm_setr_epi8(2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, -1, -1, -1, -1);
    const __m128i xy = _mm_shuffle_epi8(lanes.screen, queue);
    // Eight bytes fill screenX[0..2] and screenY[0] in one store, which is why the static_assert
    // fixes the layout. The copy below fills the two y entries that remain.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(R.screenX), xy);
    const uint32_t tail = static_cast<uint32_t>(_mm_extract_epi32(xy, 2));
    std::memcpy(&R.screenY[1], &tail, 4);
    __m128i z = _mm_packus_epi32(lanes.depth, lanes.depth);
    // After three projections one old depth remains: the former newest has moved to the oldest
    // slot. It must be read here, before the store below overwrites it.
    if constexpr (Count == 3) z = _mm_insert_epi16(_mm_slli_si128(z, 2), R.screenZ[3], 0);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(R.screenZ), z);

    R.vertex[0] = last.x, R.vertex[1] = last.y, R.vertex[2] = last.z;
    // The last lane's x, y, z side by side; packing limits them to 16 bits.
    const __m128i xyHigh = _mm_unpackhi_epi32(lanes.transformed[0], lanes.transformed[1]);
    const __m128i zHigh = _mm_unpackhi_epi32(lanes.transformed[2], lanes.transformed[2]);
    const __m128i transformed = kLast == 2 ? _mm_unpacklo_epi64(xyHigh, zHigh) : _mm_unpackhi_epi64(xyHigh, zHigh);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(R.transformed), transformed);
    R.transformed[2] = _mm_extract_epi32(transformed, 2);
    const __m128i saturated = _mm_packs_epi32(transformed, transformed);
    const uint32_t saturatedXY = static_cast<uint32_t>(_mm_cvtsi128_si32(saturated));
    std::memcpy(R.saturated, &saturatedXY, 4);
    R.saturated[2] = static_cast<int16_t>(_mm_extract_epi16(saturated, 2));
    // Accumulator, cue and flags keep only the last vertex, since each scalar projection would
    // have overwritten those of the one before.
    R.accumulator = _mm_extract_epi32(lanes.accumulator, kLast);
    R.depthCue = static_cast<int16_t>(_mm_extract_epi32(lanes.depthCue, kLast));
    R.flags = static_cast<uint32_t>(_mm_extract_epi32(lanes.flags, kLast));
}

OV_LANES_TARGET void TransformTripleLanes(const ShortVector* in, uint32_t* screenXY, int32_t* depth, uint32_t* flags) {
    // The third vertex is passed twice to fill the fourth lane, whose results are not used.
    const Lanes lanes = ProjectLanes(in[0], in[1], in[2], in[2]);
    StoreLanes<3>(lanes, in[2]);
    // Interleaves x and y so that each 32-bit lane has x low and y high, the layout PackXY makes.
    const __m128i xy = _mm_unpacklo_epi16(lanes.screen, _mm_srli_si128(lanes.screen, 8));
    const __m128i quarter = _mm_srli_epi32(lanes.depth, 2);
    // Two entries are stored together and the third on its own, so nothing is written past the
    // three the caller provides. Depth and flags follow the same pattern.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(screenXY), xy);
    screenXY[2] = static_cast<uint32_t>(_mm_extract_epi32(xy, 2));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(depth), quarter);
    depth[2] = _mm_extract_epi32(quarter, 2);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(flags), lanes.flags);
    flags[2] = static_cast<uint32_t>(_mm_extract_epi32(lanes.flags, 2));
}

OV_LANES_TARGET int32_t TransformQuadLanes(const ShortVector& v0, const ShortVector& v1, const ShortVector& v2,
                                           const ShortVector& v3, uint32_t& xy0, uint32_t& xy1, uint32_t& xy2,
                                           uint32_t& xy3, int32_t& depthCue, uint32_t& flags) {
    const Lanes lanes = ProjectLanes(v0, v1, v2, v3);
    StoreLanes<4>(lanes, v3);
    const __m128i xy = _mm_unpacklo_epi16(lanes.screen, _mm_srli_si128(lanes.screen, 8));
    xy0 = static_cast<uint32_t>(_mm_cvtsi128_si32(xy));
    xy1 = static_cast<uint32_t>(_mm_extract_epi32(xy, 1));
    xy2 = static_cast<uint32_t>(_mm_extract_epi32(xy, 2));
    xy3 = static_cast<uint32_t>(_mm_extract_epi32(xy, 3));
    depthCue = _mm_extract_epi32(lanes.depthCue, 3);
    // Folds the flags of all four lanes into one value: upper half onto lower, then second lane
    // onto first. R.flags still holds those of v3 alone.
    const __m128i any = _mm_or_si128(lanes.flags, _mm_srli_si128(lanes.flags, 8));
    flags = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_or_si128(any, _mm_srli_si128(any, 4))));
    return _mm_extract_epi32(lanes.depth, 3) >> 2;
}
#endif

}  // namespace

// Adds its flags to those already set, so saturation from several calls accumulates. Use
// TransformVertexNoProjection for a fresh start.
void TransformVertex() { R.flags |= Transform(R.vertex[0], R.vertex[1], R.vertex[2]); }

void TransformVertexNoProjection() {
    R.flags = 0;
    TransformVertex();
}

// Works on the vertex from an earlier LoadVertex and leaves every result in the registers.
void TransformPerspective() { Project(R.vertex[0], R.vertex[1], R.vertex[2]); }

// Projects one vertex and returns a quarter of its clamped depth, the same value
// ReadScreenZQuarter gives. The vertex register is updated too, so a later TransformPerspective
// repeats this vertex.
int32_t TransformPerspectiveFull(const ShortVector& in, uint32_t& screenXY, int32_t& depthCue, uint32_t& flags) {
    const int16_t x = in.x, y = in.y, z = in.z;
    R.vertex[0] = x, R.vertex[1] = y, R.vertex[2] = z;
    Project(x, y, z);
    screenXY = PackXY(R.screenX[2], R.screenY[2]);
    depthCue = R.depthCue;
    flags = R.flags;
    return R.screenZ[3] >> 2;
}

// in, screenXY, depth and flags must each have room for three entries. Flags are reported per
// vertex, not merged.
void TransformPerspectiveTriple(const ShortVector* in, uint32_t* screenXY, int32_t* depth, uint32_t* flags) {
#ifdef OV_GEOMETRY_LANES
    if (HasVectorLanes()) return TransformTripleLanes(in, screenXY, depth, flags);
#endif
    for (int k = 0; k < 3; ++k) {
        // The cue of each vertex is dropped; that of the third stays in R.depthCue.
        int32_t depthCue;
        depth[k] = TransformPerspectiveFull(in[k], screenXY[k], depthCue, flags[k]);
    }
}

// Rotates and translates without touching the screen queues. Clearing the flags first makes the
// reported value belong to this vertex alone.
void TransformVertexToLong(const ShortVector& in, LongVector& out, uint32_t& flags) {
    LoadVertex(in);
    R.flags = 0;
    TransformVertex();
    ReadTransformedLong(out);
    flags = R.flags;
}

int32_t TransformQuad(const ShortVector& v0, const ShortVector& v1, const ShortVector& v2, const ShortVector& v3,
                      uint32_t& xy0, uint32_t& xy1, uint32_t& xy2, uint32_t& xy3, int32_t& depthCue,
                      uint32_t& flags) {
#ifdef OV_GEOMETRY_LANES
    if (HasVectorLanes()) return TransformQuadLanes(v0, v1, v2, v3, xy0, xy1, xy2, xy3, depthCue, flags);
#endif
    // Project replaces R.flags each time, so the union over the four vertices is collected here.
    uint32_t all = 0;
    const ShortVector* in[4] = {&v0, &v1, &v2, &v3};
    uint32_t* out[4] = {&xy0, &xy1, &xy2, &xy3};
    for (int k = 0; k < 4; ++k) {
        // Keeps the vertex register in step, as Project takes its coordinates as arguments and
        // does not store them.
        LoadVertex(*in[k]);
        Project(in[k]->x, in[k]->y, in[k]->z);
        *out[k] = PackXY(R.screenX[2], R.screenY[2]);
        all |= R.flags;
    }
    depthCue = R.depthCue;
    flags = all;
    return R.screenZ[3] >> 2;
}

int32_t TransformQuadAverage(const ShortVector& v0, const ShortVector& v1, const ShortVector& v2,
                             const ShortVector& v3, uint32_t& xy0, uint32_t& xy1, uint32_t& xy2, uint32_t& xy3,
                             int32_t& depthCue, uint32_t& flags) {
    // The four projections fill the whole Z queue, so the average that follows covers exactly
    // these vertices. The quarter depth returned here is not used.
    TransformQuad(v0, v1, v2, v3, xy0, xy1, xy2, xy3, depthCue, flags);
    R.averageDepth = AverageDepthValue();
    // Returns the average at full scale, whereas TransformQuad returns the last depth divided by
    // four.
    return R.averageDepth;
}

void NormalClip() { R.accumulator = NormalClipValue(); }

// Overwrites the X/Y queue with the given points and leaves the result in the accumulator as well
// as returning it.
int32_t NormalClipPoints(uint32_t p0, uint32_t p1, uint32_t p2) {
    LoadScreenTriangle(p0, p1, p2);
    R.accumulator = NormalClipValue();
    return R.accumulator;
}

// ---- Matrix and vector operations --------------------------------------------

Matrix4096& MultiplyMatrix(Matrix4096& a, const Matrix4096& b) {
    // Writing into a is allowed because Multiply3x3 buffers its result. The translation of a does
    // not change.
    Multiply3x3(a.m, b.m, a.m);
    return a;
}

// The result applies b first and then a: its translation is b's, rotated by a, plus a's own.
Matrix4096& ComposeMatrix(const Matrix4096& a, const Matrix4096& b, Matrix4096& out) {
    const int64_t bx = b.t[0], by = b.t[1], bz = b.t[2];
    int32_t translation[3];
    // Computed before any write to out, so out may be the same object as a or b.
    for (int i = 0; i < 3; ++i) translation[i] = Low32((RowDot(&a.m[i * 3], bx, by, bz) >> 12) + a.t[i]);
    Multiply3x3(a.m, b.m, out.m);
    for (int i = 0; i < 3; ++i) out.t[i] = translation[i];
    return out;
}

// Applies the nine elements only; m.t is not added, and results beyond 32 bits wrap.
void ApplyMatrixShort(const Matrix4096& m, const ShortVector& v, LongVector& out) {
    const int64_t x = v.x, y = v.y, z = v.z;
    out.x = Low32(RowDot(&m.m[0], x, y, z) >> 12);
    out.y = Low32(RowDot(&m.m[3], x, y, z) >> 12);
    out.z = Low32(RowDot(&m.m[6], x, y, z) >> 12);
}

// The coordinates are copied first, so out may be v itself.
void ApplyMatrixLong(const Matrix4096& m, const LongVector& v, LongVector& out) {
    const int64_t x = v.x, y = v.y, z = v.z;
    out.x = Low32(RowDot(&m.m[0], x, y, z) >> 12);
    out.y = Low32(RowDot(&m.m[3], x, y, z) >> 12);
    out.z = Low32(RowDot(&m.m[6], x, y, z) >> 12);
}

// Uses the rotation last loaded into the registers but changes neither the flags nor the
// transformed vector.
LongVector& ApplyRotationRegisters(const ShortVector& v, LongVector& out) {
    const int64_t x = v.x, y = v.y, z = v.z;
    out.x = Low32(RowDot(&R.rotation[0], x, y, z) >> 12);
    out.y = Low32(RowDot(&R.rotation[3], x, y, z) >> 12);
    out.z = Low32(RowDot(&R.rotation[6], x, y, z) >> 12);
    return out;
}

void ApplyMatrixSaturated(const Matrix4096& m, const ShortVector& v, ShortVector& out) {
    const int64_t x = v.x, y = v.y, z = v.z;
    int16_t result[3];
    for (int i = 0; i < 3; ++i) {
        const int64_t value = RowDot(&m.m[i * 3], x, y, z) >> 12;
        const int64_t limited = Limit<int64_t>(value, -32768, 32767);
        // Adds to the flags and does not clear them, so the bit stays until a projection or
        // TransformVertexNoProjection resets them.
        if (limited != value) R.flags |= kGeometryFlagSaturated;
        result[i] = static_cast<int16_t>(limited);
    }
    out.x = result[0];
    out.y = result[1];
    out.z = result[2];
}

// Builds the product X x Y x Z, which turns a column vector about z first, then y, then x. Zero
// angles give 4096 on the diagonal and 0 elsewhere.
Matrix4096& RotationMatrixFromAngles(const ShortVector& angles, Matrix4096& out) {
    const auto [sx, cx, sy, cy, sz, cz] = TrigOf(angles);
    int16_t* m = out.m;
    m[0] = Q(cy * cz);
    m[1] = Q(cy * -sz);
    m[2] = Low16(sy);
    // This partial product is cut to 4.12 before it is used again. Multiplying all three factors
    // first would change the low bits of some elements.
    const int32_t t1 = Q(-sx * -sy);
    m[3] = Q(cz * t1 + cx * sz);
    m[4] = Q(cx * cz + -sz * t1);
    m[5] = Q(-sx * cy);
    const int32_t t2 = Q(-sy * cx);
    m[6] = Q(cz * t2 + sz * sx);
    m[7] = Q(-sz * t2 + cz * sx);
    m[8] = Q(cx * cy);
    return out;
}

// Builds Y x X x Z instead: z still comes first, but x is applied before y. With two or more
// angles set, the result generally differs from RotationMatrixFromAngles.
Matrix4096& RotationMatrixFromAnglesAlt(const ShortVector& angles, Matrix4096& out) {
    const auto [sx, cx, sy, cy, sz, cz] = TrigOf(angles);
    int16_t* m = out.m;
    const int32_t t1 = Q(sy * sx);
    m[0] = Q(cy * cz + t1 * sz);
    m[1] = Q(cz * t1 + cy * -sz);
    m[2] = Q(sy * cx);
    m[3] = Q(cx * sz);
    m[4] = Q(cx * cz);
    m[5] = Low16(-sx);
    const int32_t t2 = Q(sx * cy);
    m[6] = Q(cz * -sy + sz * t2);
    m[7] = Q(-sz * -sy + cz * t2);
    m[8] = Q(cx * cy);
    return out;
}

// Replaces the translation and keeps the rotation part as it is.
Matrix4096& SetMatrixTranslation(Matrix4096& m, const LongVector& v) {
    m.t[0] = v.x;
    m.t[1] = v.y;
    m.t[2] = v.z;
    return m;
}

Matrix4096& ScaleMatrix(Matrix4096& m, const LongVector& scale) {
    const int64_t s[3] = {scale.x, scale.y, scale.z};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m.m[r * 3 + c] = Low16((m.m[r * 3 + c] * s[c]) >> 12);
    return m;
}

void CrossProduct(const LongVector& a, const LongVector& b, LongVector& out) {
    const int64_t ax = a.x, ay = a.y, az = a.z, bx = b.x, by = b.y, bz = b.z;
    // Differences of two 62-bit products may need the 64th bit: wrap them.
    const auto difference = [](int64_t p, int64_t q) {
        return static_cast<int64_t>(static_cast<uint64_t>(p) - static_cast<uint64_t>(q));
    };
    // All three results are made before out is written, and the inputs were copied above, so out
    // may be a or b.
    const int32_t x = Low32(difference(ay * bz, az * by) >> 12);
    const int32_t y = Low32(difference(az * bx, ax * bz) >> 12);
    const int32_t z = Low32(difference(ax * by, ay * bx) >> 12);
    out.x = x;
    out.y = y;
    out.z = z;
}

// Returns the squared length of the input, not the length; 0 means the input was a zero vector.
uint64_t NormalizeLongVector(const LongVector& in, LongVector& out) { return Normalize(in.x, in.y, in.z, out); }
uint64_t NormalizeLongToShort(const LongVector& in, ShortVector& out) { return Normalize(in.x, in.y, in.z, out); }
uint64_t NormalizeShortVector(const ShortVector& in, ShortVector& out) { return Normalize(in.x, in.y, in.z, out); }

int32_t SquareRootFixed(int32_t a) {
    if (a <= 0) return 0;
    // Multiplying by 4096 first keeps the result in 4.12: 16384, which is 4.0, gives the root of
    // 67108864 = 8192, which is 2.0. The fraction is cut off.
    return static_cast<int32_t>(std::sqrt(static_cast<double>(a) * 4096.0));
}

void FadeFarColour(const RgbQuad& in, int32_t factor, RgbQuad& out) {
    const uint8_t channels[3] = {in.r, in.g, in.b};
    uint8_t faded[3];
    for (int k = 0; k < 3; ++k) {
        const int64_t c = channels[k];
        // A factor of 4096 reaches the far colour and 0 keeps the input. For a far channel set to
        // 255, an input of 55 and a factor of 2048, 3200 x 2048 >> 16 = 100, and adding 55 gives
        // 155. The product is unsigned so that extreme values wrap with a defined result.
        const uint64_t product = static_cast<uint64_t>(R.farColour[k] - c * 16) * static_cast<uint64_t>(int64_t{factor});
        const int64_t v = (static_cast<int64_t>(product) >> 16) + c;
        // Factors below 0 or above 4096 move past either colour, so the channel is limited before
        // it is cut to eight bits.
        faded[k] = static_cast<uint8_t>(Limit<int64_t>(v, 0, 255));
    }
    out.r = faded[0];
    out.g = faded[1];
    out.b = faded[2];
    // The code byte is not a colour and passes through unfaded.
    out.code = in.code;
}

// Any 32-bit angle works, since the mask reduces it to one turn of 4096 units.
int32_t SineFixed(int32_t angle) { return Trig().sine[angle & 0xFFF]; }
int32_t CosineFixed(int32_t angle) { return Trig().cosine[angle & 0xFFF]; }

int32_t Atan2Fixed(int32_t y, int32_t x) {
    if (y == 0 && x == 0) return 0;
    // Results run from -2048 to 2048, half a turn each way, so y 1 with x 0 gives 1024. They may
    // be negative; SineFixed and CosineFixed accept them as they are.
    return static_cast<int32_t>(std::round(std::atan2(static_cast<double>(y), static_cast<double>(x)) * kUnitsPerRadian));
}

}  // namespace OV::Render
