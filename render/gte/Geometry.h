#pragma once
// Software model of the console's geometry coprocessor: one global register file
// and the rotate, translate, project, clip and depth operations on it, plus the
// matrix and vector helpers of the console's geometry library. The arithmetic is
// exact to the bit: every shift, truncation, saturation limit and flag below is
// part of the contract that drawing code and game logic rely on.
//
// Notation: x >> n is an arithmetic shift (floor division by 2^n); a value stored
// in fewer bits keeps its low bits. Nothing here allocates or throws.

#include "render/gte/GeometryTypes.h"

#include <cstdint>

namespace OV::Render {

// Flag register bits.
inline constexpr uint32_t kGeometryFlagSaturated = 1u << 24;       // a result was saturated to 16 bits
inline constexpr uint32_t kGeometryFlagDepthClamped = 1u << 18;    // a depth was clamped to 0..0xFFFF
inline constexpr uint32_t kGeometryFlagDivideOverflow = 1u << 17;  // the projection divide overflowed

struct GeometryRegisters {
    int16_t rotation[9];        // rows, 4.12
    int32_t translation[3];
    int32_t screenOffsetX;      // 16.16
    int32_t screenOffsetY;      // 16.16
    uint16_t projectionDistance;
    int16_t depthCueFactor;
    int32_t depthCueOffset;
    int16_t averageDepthScale;
    int32_t farColour[3];       // each channel x 16
    int16_t vertex[3];
    int16_t screenX[3];         // entry 2 is the newest
    int16_t screenY[3];
    uint16_t screenZ[4];        // entry 3 is the newest
    int32_t accumulator;        // depth-cue sum of the last projection, or the last normal-clip value
    int32_t transformed[3];
    int16_t saturated[3];
    int16_t depthCue;           // 0..4096
    uint16_t averageDepth;
    uint32_t flags;
};

// The one register file. Used only on the game fiber.
extern GeometryRegisters g_GeometryRegisters;

// Register loads and reads.
void InitGeometry();
void SetRotationMatrix(const Matrix4096& m);
void SetTranslationFromMatrix(const Matrix4096& m);
void SetTranslationVector(const LongVector& v);
void ClearTranslation();
void SetScreenOffset(int32_t x, int32_t y);
void GetScreenOffset(int32_t& x, int32_t& y);
void SetProjectionDistance(int32_t distance);
void SetFarColour(int32_t r, int32_t g, int32_t b);
int32_t SetFogNear(uint32_t nearDistance, int32_t projectionDistance);
void LoadVertex(const ShortVector& v);
void LoadScreenTriangle(uint32_t p0, uint32_t p1, uint32_t p2);
void ReadScreenXY(uint32_t& out);
void ReadScreenZQuarter(uint32_t& out);
void ReadAverageDepth(uint32_t& out);
void ReadNormalClip(int32_t& out);
void ReadTransformedLong(LongVector& out);
void ReadTransformedShort(ShortVector& out);

// Transform operations.
void TransformVertex();
void TransformVertexNoProjection();
void TransformPerspective();
int32_t TransformPerspectiveFull(const ShortVector& in, uint32_t& screenXY, int32_t& depthCue, uint32_t& flags);
// Three vertices projected as by three TransformPerspectiveFull calls in a row (the
// registers end as after the third): each one's screen XY, depth / 4 and flags.
void TransformPerspectiveTriple(const ShortVector* in, uint32_t* screenXY, int32_t* depth, uint32_t* flags);
// Three vertices projected as by three TransformPerspectiveFull calls in a row (the
// registers end as after the third): each one's screen XY, depth / 4 and flags.
void TransformPerspectiveTriple(const ShortVector* in, uint32_t* screenXY, int32_t* depth, uint32_t* flags);
void TransformVertexToLong(const ShortVector& in, LongVector& out, uint32_t& flags);
int32_t TransformQuad(const ShortVector& v0, const ShortVector& v1, const ShortVector& v2, const ShortVector& v3,
                      uint32_t& xy0, uint32_t& xy1, uint32_t& xy2, uint32_t& xy3, int32_t& depthCue,
                      uint32_t& flags);
int32_t TransformQuadAverage(const ShortVector& v0, const ShortVector& v1, const ShortVector& v2,
                             const ShortVector& v3, uint32_t& xy0, uint32_t& xy1, uint32_t& xy2, uint32_t& xy3,
                             int32_t& depthCue, uint32_t& flags);
void NormalClip();
int32_t NormalClipPoints(uint32_t p0, uint32_t p1, uint32_t p2);

// Matrix and vector operations. Outputs may be the same records as inputs.
Matrix4096& MultiplyMatrix(Matrix4096& a, const Matrix4096& b);
Matrix4096& ComposeMatrix(const Matrix4096& a, const Matrix4096& b, Matrix4096& out);
void ApplyMatrixShort(const Matrix4096& m, const ShortVector& v, LongVector& out);
void ApplyMatrixLong(const Matrix4096& m, const LongVector& v, LongVector& out);
LongVector& ApplyRotationRegisters(const ShortVector& v, LongVector& out);
void ApplyMatrixSaturated(const Matrix4096& m, const ShortVector& v, ShortVector& out);
Matrix4096& RotationMatrixFromAngles(const ShortVector& angles, Matrix4096& out);     // Rx * Ry * Rz
Matrix4096& RotationMatrixFromAnglesAlt(const ShortVector& angles, Matrix4096& out);  // Ry * Rx * Rz
Matrix4096& SetMatrixTranslation(Matrix4096& m, const LongVector& v);
Matrix4096& ScaleMatrix(Matrix4096& m, const LongVector& scale);
void CrossProduct(const LongVector& a, const LongVector& b, LongVector& out);
uint64_t NormalizeLongVector(const LongVector& in, LongVector& out);
uint64_t NormalizeLongToShort(const LongVector& in, ShortVector& out);
uint64_t NormalizeShortVector(const ShortVector& in, ShortVector& out);
int32_t SquareRootFixed(int32_t a);
void FadeFarColour(const RgbQuad& in, int32_t factor, RgbQuad& out);
int32_t SineFixed(int32_t angle);
int32_t CosineFixed(int32_t angle);
int32_t Atan2Fixed(int32_t y, int32_t x);

}  // namespace OV::Render
