// Fixed-point keyframe helpers shared by the effect programs: 7-bit fraction
// lerps, ease and linear interpolation over a duration (8192 = 1), the cubic through
// four points and the ease curves. A zero duration gives the end value.

#include "game/effects/EffectKeyframes.h"
#include "game/effects/EffectPrograms.h"

#include "game/base/ScriptFlags.h"
#include "render/gte/Geometry.h"

#include <cstdlib>

namespace OV::Game {

// Index 512 is needed besides 0 to 511: SineFromOctantTable reads it for an angle of exactly 512,
// an eighth of a turn.
int16_t g_OctantSines[kOctantSineEntries][2];

namespace {

// cos(t x 2048 / d) eased weight 0..8192; the end weight for a zero duration.
int32_t CosineWeight(int32_t d, int32_t t) {
    if (d == 0) return 8192;
    // At t = 0 the cosine is 4096 and the weight 0; at t = d it is -4096 and the weight 8192. t is
    // not clamped to d.
    return 4096 - Render::CosineFixed(t * 2048 / d);
}
int32_t LinearWeight(int32_t d, int32_t t) { return d == 0 ? 8192 : t * 8192 / d; }

}  // namespace

// A fraction of 128 is the whole way: the pair 100, 200 with f = 64 gives 100 + (6400 >> 7) = 150.
int32_t LerpPair(const int16_t* pair, int32_t f) { return pair[0] + (((pair[1] - pair[0]) * f) >> 7); }

void LerpPairs2(const int16_t* pairs, int32_t f, int32_t* out) {
    for (int i = 0; i < 2; ++i) out[i] = LerpPair(pairs + 2 * i, f);
}
void LerpPairs3(const int16_t* pairs, int32_t f, int32_t* out) {
    for (int i = 0; i < 3; ++i) out[i] = LerpPair(pairs + 2 * i, f);
}
void LerpPairs3Short(const int16_t* pairs, int32_t f, int16_t* out) {
    for (int i = 0; i < 3; ++i) out[i] = static_cast<int16_t>(LerpPair(pairs + 2 * i, f));
}

// The two ones make the subtracted share round up, so the result rounds down: from 10 to 0 with f
// = 1 it is 10 - (9 >> 7) - 1 = 9.
int32_t LerpTowardRounded(int32_t a, int32_t b, int32_t f) { return a - ((f * (a - b) - 1) >> 7) - 1; }

int32_t CosineEase(int32_t a, int32_t b, int32_t d, int32_t t) {
    return a + CosineWeight(d, t) * (b - a) / 8192;
}

int32_t LinearOver4096(int32_t a, int32_t b, int32_t t, int32_t d) {
    if (d == 0) return b;
    return a + (t * 4096 / d) * (b - a) / 4096;
}

int32_t CubicInterpolate(int32_t p, int32_t q, int32_t r, int32_t s, int32_t t) {
    // The curve passes through p, q, r and s at t = -4096, 0, 4096 and 8192, so 0 to 4096 covers
    // the stretch from q to r.
    const int32_t b = t - 8192, c = t - 4096, d = t + 4096;
    const int32_t wq = (b * ((c * d) >> 12)) >> 13;
    const int32_t wr = (((-t * d) >> 12) * b) >> 13;
    // 2730 / 16384 is about one sixth. At t = 2048 the weights of p, q, r and s are -256, 2304,
    // 2304 and -256, which add up to 4096.
    const int32_t wp = (((((c * -t) >> 12) * b) >> 12) * 2730) >> 14;
    const int32_t ws = (((c * ((t * d) >> 12)) >> 12) * 2730) >> 14;
    return (wq * q + wr * r + wp * p + ws * s) >> 12;
}

void CubicInterpolate3(const int16_t* p, const int16_t* q, const int16_t* r, const int16_t* s, int32_t t,
                       int16_t* out) {
    for (int i = 0; i < 3; ++i) out[i] = static_cast<int16_t>(CubicInterpolate(p[i], q[i], r[i], s[i], t));
}

int32_t LerpBy8192(int32_t a, int32_t b, int32_t c) { return a + (b - a) * c / 8192; }

void LerpBy8192Short3(const int16_t* a, const int16_t* b, int32_t c, int16_t* out) {
    for (int i = 0; i < 3; ++i) out[i] = static_cast<int16_t>(a[i] + c * (b[i] - a[i]) / 8192);
}
void CosineEaseShort3(const int16_t* a, const int16_t* b, int32_t d, int32_t t, int16_t* out) {
    const int32_t w = CosineWeight(d, t);
    for (int i = 0; i < 3; ++i) out[i] = static_cast<int16_t>(a[i] + (b[i] - a[i]) * w / 8192);
}
void LinearEaseShort3(const int16_t* a, const int16_t* b, int32_t d, int32_t t, int16_t* out) {
    const int32_t w = LinearWeight(d, t);
    for (int i = 0; i < 3; ++i) out[i] = static_cast<int16_t>(a[i] + w * (b[i] - a[i]) / 8192);
}
void LerpBy8192Long3(const int32_t* a, const int32_t* b, int32_t c, int32_t* out) {
    // The product is widened because a difference of 262144 times 8192 no longer fits 32 bits.
    for (int i = 0; i < 3; ++i) out[i] = static_cast<int32_t>(a[i] + int64_t{c} * (b[i] - a[i]) / 8192);
}
void CosineEaseLong3(const int32_t* a, const int32_t* b, int32_t d, int32_t t, int32_t* out) {
    const int32_t w = CosineWeight(d, t);
    for (int i = 0; i < 3; ++i) out[i] = static_cast<int32_t>(a[i] + int64_t{b[i] - a[i]} * w / 8192);
}
void LinearEaseLong3(const int32_t* a, const int32_t* b, int32_t d, int32_t t, int32_t* out) {
    const int32_t w = LinearWeight(d, t);
    for (int i = 0; i < 3; ++i) out[i] = static_cast<int32_t>(a[i] + int64_t{w} * (b[i] - a[i]) / 8192);
}
int32_t CosineEaseScalar(int32_t a, int32_t b, int32_t d, int32_t t) {
    return static_cast<int32_t>(a + int64_t{b - a} * CosineWeight(d, t) / 8192);
}
int32_t LinearEaseScalar(int32_t a, int32_t b, int32_t d, int32_t t) {
    return static_cast<int32_t>(a + int64_t{LinearWeight(d, t)} * (b - a) / 8192);
}

// Results run from 0 to 4096, not 8192. Half way, kinds 0 to 3 give about 2048, 2896, 2048 and
// 1200: linear, fast start, slow at both ends, slow start.
int32_t EvaluateEaseCurve(int16_t kind, int16_t t, int16_t d) {
    if (d == 0) return kind >= 0 && kind <= 3 ? 4096 : 0;
    switch (kind) {
    case 0: return t * 4096 / d;
    case 1: return Render::SineFixed((t * 1024) / d);
    case 2: return (Render::CosineFixed(t * 2048 / d + 2048) + 4096) >> 1;
    case 3: return Render::SineFixed((t * 1024) / d - 1024) + 4096;
    default: return 0;
    }
}

int32_t SineFromOctantTable(int32_t angle) {
    const int32_t given = angle & 0xFFF;
    int32_t a = given;
    if (a & 0x400) {
        // A quarter turn mirrors onto itself (2048 - 1024 = 1024) and would be looked up as entry
        // 0, so it is answered here.
        if ((a & 0x3FF) == 0) return (given & 0x800) ? -4096 : 4096;
        a = 2048 - a;
    }
    // Above an eighth of a turn the sine is the cosine of the rest of the quarter: 924 has bit 9
    // set and reads the cosine at 512 - 412 = 100.
    const int32_t bit9 = (a >> 9) & 1;
    const int32_t index = bit9 ? 512 - (a & 0x1FF) : (a & 0x1FF);
    const int32_t value = g_OctantSines[index][bit9];
    return (given & 0x800) ? -value : value;
}

uint32_t StepPointToward(uint32_t* record) {
    const uint32_t before = record[1];
    const int32_t tx = static_cast<int16_t>(record[0] & 0xFFFF), ty = static_cast<int16_t>(record[0] >> 16);
    int32_t x = static_cast<int16_t>(before & 0xFFFF), y = static_cast<int16_t>(before >> 16);
    const int32_t dx = std::abs(tx - x), dy = std::abs(ty - y);
    if (dx == 0 && dy == 0) return before;
    const auto toward = [](int32_t from, int32_t to) { return from + (to > from ? 1 : to < from ? -1 : 0); };
    // The longer axis steps on each call, the shorter one only while it has more than half the
    // longer distance left. From (0,0) to (4,1) the points are (1,0), (2,0), (3,0), (4,1). The
    // return value is the point before the step.
    if (dy < dx) {
        x = toward(x, tx);
        if (dx < 2 * dy) y = toward(y, ty);
    } else {
        y = toward(y, ty);
        if (dy < 2 * dx) x = toward(x, tx);
    }
    record[1] = (static_cast<uint32_t>(x) & 0xFFFF) | (static_cast<uint32_t>(y) << 16);
    return before;
}

void MarkEffectFlagAbove457(int32_t id) {
    if (id <= 457) return;
    // Ids 458 to 649 therefore map to flags 896 to 1087.
    if (id + 438 >= 1088) return;  // beyond the script flags
    SetScriptFlag(id + 438, 1);
}

}  // namespace OV::Game
