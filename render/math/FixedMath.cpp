#include "render/math/FixedMath.h"

#include "core/CrashHandler.h"
#include "core/Log.h"
#include "render/gte/Geometry.h"
#include "render/math/MathTables.h"

#include <bit>
#include <cstdlib>

namespace OV::Render {
namespace {

using OV::Core::LogLevel;

constexpr int32_t Low32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }
constexpr int16_t Low16(int64_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }

template <typename T>
constexpr T Limit(T value, T low, T high) {
    return value < low ? low : (value > high ? high : value);
}

constexpr uint32_t Magnitude(int32_t value) {
    return value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
}

// Broken invariants of the ported code: logged on "math", then the process ends.
[[noreturn]] void Fatal(std::string_view message) {
    OV::Core::FatalStop("math", message, LogLevel::Debug);
}

[[noreturn]] void FatalRootIndex(int32_t index) {
    OV::Core::FatalStop("math", fmt::format("Source reciprocal-root index {} is outside the import", index),
                        LogLevel::Debug);
}

// Leading-sign count: 1 + the zero bits above the highest set bit of a's magnitude
// pattern, counted from bit 30; 32 for 0 and -1.
int32_t LeadingSignCount(int32_t a) {
    const uint32_t m = static_cast<uint32_t>(a ^ (a >> 31));
    return std::countl_zero(m);
}

// Index of the reciprocal-root entry for a with leading-sign count k (k < 32),
// checked against the table block.
int32_t RootTableIndex(int32_t a, int32_t k) {
    if (!IsReciprocalRootTablePresent()) Fatal("Source normalization requires the resident root table");
    const int32_t e = k & ~1;
    const int32_t index = k >= 24 ? static_cast<int32_t>(static_cast<uint32_t>(a) << ((k + 8) & 30)) : a >> (24 - e);
    const int64_t first = int64_t{kReciprocalRootTableOffset} + 2 * int64_t{index};
    if (first < 0 || first + 2 >= int64_t{kConsoleTableBlockSize} + 1) FatalRootIndex(index);
    return index;
}

int32_t RootTableEntry(int32_t index) {
    const std::size_t offset = kReciprocalRootTableOffset + 2 * static_cast<std::ptrdiff_t>(index);
    return static_cast<int16_t>(g_ConsoleTableBlock[offset] | (g_ConsoleTableBlock[offset + 1] << 8));
}

void Multiply3x3Saturated(const int16_t* a, const int16_t* b, int16_t* out) {
    int16_t result[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const int64_t sum = int64_t{a[i * 3 + 0]} * b[0 * 3 + j] + int64_t{a[i * 3 + 1]} * b[1 * 3 + j] +
                                int64_t{a[i * 3 + 2]} * b[2 * 3 + j];
            result[i * 3 + j] = static_cast<int16_t>(Limit<int64_t>(sum >> 12, -32768, 32767));
        }
    for (int k = 0; k < 9; ++k) out[k] = result[k];
}

}  // namespace

void ResetFixedPointGlobals() {
    InitGeometry();
    ClearConsoleTableBlock();
}

// ---- Scalars ----

int32_t ClampToRange(int16_t value, int16_t bound1, int16_t bound2) {
    const int16_t low = bound1 < bound2 ? bound1 : bound2;
    const int16_t high = bound1 < bound2 ? bound2 : bound1;
    if (value < low) return low;
    return value < high ? value : high;
}

int32_t ToBcd(int32_t a) { return (a / 10) * 16 + a % 10; }

int32_t MultiplyFixed(int32_t a, int32_t b) { return Low32((int64_t{a} * b) >> 12); }

int32_t IdentityInt(int32_t a) { return a; }

int32_t IntegerSquareRoot(int32_t a) {
    if (a <= 0) return 0;
    const uint32_t value = static_cast<uint32_t>(a);
    // Normalise to 7 or 8 significant bits, keeping the exponent even.
    const int32_t n = std::countl_zero(value) & ~1;
    uint32_t d = n >= 24 ? value << (n - 24) : value >> (24 - n);
    d <<= 18;
    uint32_t bit = 1u << 30;
    while (bit > d) bit >>= 2;
    uint32_t root = 0;
    while (bit != 0) {
        if (d >= root + bit) {
            d -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
        bit >>= 2;
    }
    return static_cast<int32_t>((root << (15 - n / 2)) >> 12);
}

uint64_t SineCosinePair(int32_t angle) {
    return static_cast<uint32_t>(SineFixed(angle)) | (uint64_t{static_cast<uint32_t>(CosineFixed(angle))} << 32);
}

int32_t MaxMagnitude2(int32_t a, int32_t b) { return Magnitude(b) > Magnitude(a) ? b : a; }

int32_t MaxMagnitude3(int32_t a, int32_t b, int32_t c) {
    const uint32_t larger = Magnitude(a) > Magnitude(b) ? Magnitude(a) : Magnitude(b);
    return Magnitude(c) > larger ? c : MaxMagnitude2(a, b);
}

uint32_t AddPacked16(uint32_t a, uint32_t b) {
    const uint32_t high = ((a >> 16) + (b >> 16)) & 0xFFFF;
    const uint32_t low = ((a & 0xFFFF) + (b & 0xFFFF)) & 0xFFFF;
    return (high << 16) | low;
}

int32_t LengthSquared3(int16_t x, int16_t y, int16_t z) {
    return static_cast<int32_t>(static_cast<uint32_t>(x * x) + static_cast<uint32_t>(y * y) +
                                static_cast<uint32_t>(z * z));
}

int32_t DistanceSquaredOffset(const uint16_t* p, const uint16_t* q, int32_t heightOffsetP, int32_t heightOffsetQ) {
    const int32_t dx = Low16(int32_t{p[0]} - q[0]);
    const int32_t dy = Low16(int64_t{p[1]} + heightOffsetP - q[1] - heightOffsetQ);
    const int32_t dz = Low16(int32_t{p[2]} - q[2]);
    return static_cast<int32_t>(static_cast<uint32_t>(dx * dx) + static_cast<uint32_t>(dy * dy) +
                                static_cast<uint32_t>(dz * dz));
}

int32_t Atan2Lookup(int32_t y, int32_t x) {
    if (y == 0 && x == 0) return 0;
    // Magnitudes and the scaled operand in 64 bits: in 32 bits, 512 x a magnitude
    // above 4,194,303 (and the magnitude of -2^31) would index outside the table.
    const int64_t ax = x < 0 ? -int64_t{x} : int64_t{x};
    const int64_t ay = y < 0 ? -int64_t{y} : int64_t{y};
    int32_t c = ax < ay ? 512 - ArctangentTableEntry(static_cast<uint32_t>(ax * 512 / ay))
                        : ArctangentTableEntry(static_cast<uint32_t>(ay * 512 / ax));
    if (x < 0) c = 1024 - c;
    return y < 0 ? -2 * c : 2 * c;
}

// ---- Vectors ----

LongVector& AddLongVectors(LongVector& dst, const LongVector& a, const LongVector& b) {
    dst.x = Low32(int64_t{a.x} + b.x);
    dst.y = Low32(int64_t{a.y} + b.y);
    dst.z = Low32(int64_t{a.z} + b.z);
    return dst;
}

LongVector& SubtractLongVectors(LongVector& dst, const LongVector& a, const LongVector& b) {
    dst.x = Low32(int64_t{a.x} - b.x);
    dst.y = Low32(int64_t{a.y} - b.y);
    dst.z = Low32(int64_t{a.z} - b.z);
    return dst;
}

LongVector& CopyLongVector(LongVector& dst, const LongVector& src) {
    dst.x = src.x;
    dst.y = src.y;
    dst.z = src.z;
    return dst;
}

int32_t SumLongVectors(const LongVector& a, const LongVector& b, LongVector& out) {
    return AddLongVectors(out, a, b).z;
}

int32_t AddShortToLongVector(const ShortVector& a, const LongVector& b, LongVector& out) {
    out.x = Low32(int64_t{a.x} + b.x);
    out.y = Low32(int64_t{a.y} + b.y);
    out.z = Low32(int64_t{a.z} + b.z);
    return out.z;
}

int32_t AddLongAndShortVector(const LongVector& a, const ShortVector& b, LongVector& out) {
    out.x = Low32(int64_t{a.x} + b.x);
    out.y = Low32(int64_t{a.y} + b.y);
    out.z = Low32(int64_t{a.z} + b.z);
    return out.z;
}

void ShortToLongVector(const ShortVector& in, LongVector& out) {
    out.x = in.x;
    out.y = in.y;
    out.z = in.z;
}

void LongToShortVector(const LongVector& in, ShortVector& out) {
    out.x = Low16(in.x);
    out.y = Low16(in.y);
    out.z = Low16(in.z);
}

LongVector& WidenShortVector(LongVector& dst, const ShortVector& src) {
    dst.x = src.x * 4096;
    dst.y = src.y * 4096;
    dst.z = src.z * 4096;
    return dst;
}

LongVector& ScaleLongVector(LongVector& dst, const LongVector& src, int32_t factor) {
    dst.x = MultiplyFixed(src.x, factor);
    dst.y = MultiplyFixed(src.y, factor);
    dst.z = MultiplyFixed(src.z, factor);
    return dst;
}

int32_t LongVectorLength(const LongVector& v) {
    const int32_t x = v.x >> 12, y = v.y >> 12, z = v.z >> 12;
    const uint32_t sum = static_cast<uint32_t>(x) * static_cast<uint32_t>(x) +
                         static_cast<uint32_t>(y) * static_cast<uint32_t>(y) +
                         static_cast<uint32_t>(z) * static_cast<uint32_t>(z);
    return static_cast<int32_t>(static_cast<uint32_t>(IntegerSquareRoot(static_cast<int32_t>(sum))) << 12);
}

uint64_t NormalizeFixedVector(const LongVector& v, LongVector& out) {
    LongVector whole;
    whole.x = v.x >> 12;
    whole.y = v.y >> 12;
    whole.z = v.z >> 12;
    return NormalizeLongVector(whole, out);
}

LongVector* SquareVector(const LongVector* in, LongVector* out) {
    if (!in || !out) Fatal("Vector square requires input and output");
    const int32_t x = Low16(in->x), y = Low16(in->y), z = Low16(in->z);
    out->x = x * x;
    out->y = y * y;
    out->z = z * z;
    return out;
}

// ---- Matrices ----

Matrix4096* MultiplyRotationMatrices(const Matrix4096* a, const Matrix4096* b, Matrix4096* out) {
    if (!a || !b || !out) Fatal("Rotation matrix product requires all matrices");
    Multiply3x3Saturated(a->m, b->m, out->m);
    return out;
}

void PreMultiplyMatrix(const Matrix4096* a, Matrix4096* m) { MultiplyRotationMatrices(a, m, m); }
void PreMultiplyMatrixAlt(const Matrix4096* a, Matrix4096* m) { MultiplyRotationMatrices(a, m, m); }
Matrix4096* LeftMultiplyMatrix(const Matrix4096* a, Matrix4096* m) { return MultiplyRotationMatrices(a, m, m); }
Matrix4096* PostMultiplyMatrix(Matrix4096* m, const Matrix4096* b) { return MultiplyRotationMatrices(m, b, m); }

Matrix4096* EulerRotationMatrix(const ShortVector* angles, Matrix4096* out) {
    if (!angles || !out) Fatal("Euler rotation requires input and output");
    const int64_t sx = SineFixed(angles->x), cx = CosineFixed(angles->x);
    const int64_t sy = SineFixed(angles->y), cy = CosineFixed(angles->y);
    const int64_t sz = SineFixed(angles->z), cz = CosineFixed(angles->z);
    // Products four times larger, so that the sums keep two more bits before >> 2.
    const int32_t r = Low32((4 * sz * sy) >> 12);
    const int32_t a = Low32((4 * sz * cy) >> 12);
    const int32_t w = Low32((4 * cz * sy) >> 12);
    const int32_t v = Low32((4 * cz * cy) >> 12);
    const auto fine = [sx](int32_t product, int32_t term) {
        return Low16((Low32(Low32((sx * product) >> 12) + int64_t{term})) >> 2);
    };
    int16_t* m = out->m;
    m[0] = fine(r, v);
    m[1] = fine(w, -a);
    m[2] = Low16((cx * sy) >> 12);
    m[3] = Low16((cx * sz) >> 12);
    m[4] = Low16((cx * cz) >> 12);
    m[5] = Low16(-sx);
    m[6] = fine(a, -w);
    m[7] = fine(v, r);
    m[8] = Low16((cx * cy) >> 12);
    return out;
}

void AnglesToRotationMatrix(const ShortVector& angles, Matrix4096& out) {
    const int32_t sx = SineFixed(angles.x), cx = CosineFixed(angles.x);
    const int32_t sy = SineFixed(angles.y), cy = CosineFixed(angles.y);
    const int32_t sz = SineFixed(angles.z), cz = CosineFixed(angles.z);
    // Intermediates with 10 fractional bits, two more than the 4.12 result keeps.
    const int32_t p = (sz * sx) >> 10, q = (sz * cx) >> 10, s = (cz * sx) >> 10, t = (cz * cx) >> 10;
    int16_t* m = out.m;
    m[0] = Low16((cz * cy) >> 12);
    m[1] = Low16((((s * sy) >> 12) - q) >> 2);
    m[2] = Low16((((t * sy) >> 12) + p) >> 2);
    m[3] = Low16((sz * cy) >> 12);
    m[4] = Low16((((p * sy) >> 12) + t) >> 2);
    m[5] = Low16((((q * sy) >> 12) - s) >> 2);
    m[6] = Low16(-sy);
    m[7] = Low16((sx * cy) >> 12);
    m[8] = Low16((cx * cy) >> 12);
}

Matrix4096& ScaleMatrixSaturated(Matrix4096& m, const LongVector& scale) {
    const int32_t s[3] = {Low16(scale.x), Low16(scale.y), Low16(scale.z)};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.m[r * 3 + c] = static_cast<int16_t>(Limit<int32_t>((m.m[r * 3 + c] * s[c]) >> 12, -32768, 32767));
    return m;
}

void BuildLookAtMatrix(const LongVector& from, const LongVector& to, Matrix4096& out) {
    LongVector delta, forward, right, up, across;
    SubtractLongVectors(delta, to, from);
    NormalizeLongVector(delta, forward);
    const LongVector down{0, -4096, 0, 0};
    CrossProduct(forward, down, across);
    NormalizeLongVector(across, right);
    CrossProduct(right, forward, across);
    NormalizeLongVector(across, up);
    const LongVector* columns[3] = {&right, &up, &forward};
    for (int c = 0; c < 3; ++c) {
        out.m[0 * 3 + c] = Low16(columns[c]->x);
        out.m[1 * 3 + c] = Low16(columns[c]->y);
        out.m[2 * 3 + c] = Low16(columns[c]->z);
    }
}

void BuildDirectionMatrix(const LongVector& direction, Matrix4096& out) {
    const int32_t x = Low16(direction.x >> 12), y = Low16(direction.y >> 12), z = Low16(direction.z >> 12);
    const int32_t yaw = Atan2Fixed(x, z);
    const int32_t flat = static_cast<int32_t>(static_cast<uint32_t>(x * x) + static_cast<uint32_t>(z * z));
    const int32_t pitch = Atan2Fixed(y, IntegerSquareRoot(flat));
    const ShortVector angles{Low16(pitch), Low16(yaw), 0, 0};
    RotationMatrixFromAngles(angles, out);
}

void SetIdentityRotation(Matrix4096& m) {
    for (int16_t& element : m.m) element = 0;
    m.m[0] = m.m[4] = m.m[8] = 4096;
    m.pad = 0;
}

void SetIdentityTransform(const ShortVector& translation, Matrix4096& out) {
    SetIdentityRotation(out);
    out.t[0] = translation.x;
    out.t[1] = translation.y;
    out.t[2] = translation.z;
}

// ---- Table-driven roots ----

int32_t ReciprocalRootLookup(int32_t a, int32_t* value, int32_t* shift) {
    if (!value || !shift) Fatal("Source reciprocal root requires both output pointers");
    const int32_t k = LeadingSignCount(a);
    if (k == 32) return a;
    const int32_t index = RootTableIndex(a, k);
    *value = RootTableEntry(index);
    *shift = (30 - (k & ~1)) / 2;
    return *shift;
}

int32_t NormalizeWithRootTable(const LongVector* in, LongVector* out) {
    if (!in || !out) Fatal("Source normalization requires input and output vectors");
    const int32_t x = Low16(in->x), y = Low16(in->y), z = Low16(in->z);
    const int32_t squared = LengthSquared3(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(z));
    const int32_t k = LeadingSignCount(squared);
    // k is 32 only for 0 (a sum of three squares below 2^32 never wraps to -1).
    if (squared == 0 || k == 32) {
        out->x = out->y = out->z = 0;
        return squared;
    }
    const int32_t g = RootTableEntry(RootTableIndex(squared, k));
    const int32_t sh = 15 - k / 2;
    out->x = (x * g) >> sh;
    out->y = (y * g) >> sh;
    out->z = (z * g) >> sh;
    return squared;
}

}  // namespace OV::Render
