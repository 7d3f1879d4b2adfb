#pragma once
// The game logic's own fixed-point helpers beside the geometry registers:
// clamping, vector arithmetic, lengths and square roots, table-driven angles and
// reciprocal roots, saturating matrix products and a few matrix constructors.
// All are pure functions of their arguments (apart from the console table block)
// and bit-exact; none allocates or throws. Vector arithmetic wraps at 32 bits, and
// outputs may be the same records as inputs.
//
// The entries that take pointers treat a missing record as a broken invariant: they
// log the reason at debug level on "math" and abort the process.

#include "render/gte/GeometryTypes.h"

#include <cstdint>

namespace OV::Render {

// Restores the geometry registers and clears the console table block (tests).
void ResetFixedPointGlobals();

// ---- Scalars ----
int32_t ClampToRange(int16_t value, int16_t bound1, int16_t bound2);
int32_t ToBcd(int32_t a);
int32_t MultiplyFixed(int32_t a, int32_t b);
int32_t IdentityInt(int32_t a);
int32_t IntegerSquareRoot(int32_t a);
uint64_t SineCosinePair(int32_t angle);  // sine in the low 32 bits, cosine in the high 32 bits
int32_t MaxMagnitude2(int32_t a, int32_t b);
int32_t MaxMagnitude3(int32_t a, int32_t b, int32_t c);
uint32_t AddPacked16(uint32_t a, uint32_t b);
int32_t LengthSquared3(int16_t x, int16_t y, int16_t z);
// p and q point at three unsigned 16-bit coordinates x, y, z.
int32_t DistanceSquaredOffset(const uint16_t* p, const uint16_t* q, int32_t heightOffsetP, int32_t heightOffsetQ);
int32_t Atan2Lookup(int32_t y, int32_t x);

// ---- Vectors ----
LongVector& AddLongVectors(LongVector& dst, const LongVector& a, const LongVector& b);
LongVector& SubtractLongVectors(LongVector& dst, const LongVector& a, const LongVector& b);
LongVector& CopyLongVector(LongVector& dst, const LongVector& src);
int32_t SumLongVectors(const LongVector& a, const LongVector& b, LongVector& out);
int32_t AddShortToLongVector(const ShortVector& a, const LongVector& b, LongVector& out);
int32_t AddLongAndShortVector(const LongVector& a, const ShortVector& b, LongVector& out);
void ShortToLongVector(const ShortVector& in, LongVector& out);
void LongToShortVector(const LongVector& in, ShortVector& out);
LongVector& WidenShortVector(LongVector& dst, const ShortVector& src);  // to 20.12
LongVector& ScaleLongVector(LongVector& dst, const LongVector& src, int32_t factor);
int32_t LongVectorLength(const LongVector& v);                          // v in 20.12
uint64_t NormalizeFixedVector(const LongVector& v, LongVector& out);    // v in 20.12
LongVector* SquareVector(const LongVector* in, LongVector* out);

// ---- Matrices ----
Matrix4096* MultiplyRotationMatrices(const Matrix4096* a, const Matrix4096* b, Matrix4096* out);
void PreMultiplyMatrix(const Matrix4096* a, Matrix4096* m);     // m = a x m
void PreMultiplyMatrixAlt(const Matrix4096* a, Matrix4096* m);  // m = a x m
Matrix4096* LeftMultiplyMatrix(const Matrix4096* a, Matrix4096* m);
Matrix4096* PostMultiplyMatrix(Matrix4096* m, const Matrix4096* b);
Matrix4096* EulerRotationMatrix(const ShortVector* angles, Matrix4096* out);  // Ry * Rx * Rz, extra precision
void AnglesToRotationMatrix(const ShortVector& angles, Matrix4096& out);      // Rz * Ry * Rx
Matrix4096& ScaleMatrixSaturated(Matrix4096& m, const LongVector& scale);
void BuildLookAtMatrix(const LongVector& from, const LongVector& to, Matrix4096& out);
void BuildDirectionMatrix(const LongVector& direction, Matrix4096& out);
void SetIdentityRotation(Matrix4096& m);
void SetIdentityTransform(const ShortVector& translation, Matrix4096& out);

// ---- Table-driven roots ----
// 4096 / sqrt(a) is about value / 2^shift; returns the shift. For a = 0 or -1 it
// returns a and leaves both outputs untouched.
int32_t ReciprocalRootLookup(int32_t a, int32_t* value, int32_t* shift);
// Unit vector in 4.12 of the low 16 bits of in's components; returns the squared length.
int32_t NormalizeWithRootTable(const LongVector* in, LongVector* out);

}  // namespace OV::Render
