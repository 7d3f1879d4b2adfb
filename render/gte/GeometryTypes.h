#pragma once
// Fixed-point types shared by the geometry registers, the math library and all
// game logic. 4096 is 1.0; angles use 4096 units per turn. The layouts match the
// console's, because the same records occur inside module data copied at boot.

#include <cstddef>
#include <cstdint>

namespace OV::Render {

struct ShortVector {
    int16_t x = 0;
    int16_t y = 0;
    int16_t z = 0;
    int16_t pad = 0;
};

struct LongVector {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    int32_t pad = 0;
};

// 3x3 rotation in rows (element (row, column) at row * 3 + column), then a translation.
struct Matrix4096 {
    int16_t m[9] = {};
    int16_t pad = 0;
    int32_t t[3] = {};
};

// A colour as the drawing packets carry it: three channel bytes and a code byte.
struct RgbQuad {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t code = 0;
};

static_assert(sizeof(ShortVector) == 8 && offsetof(ShortVector, pad) == 6);
static_assert(sizeof(LongVector) == 16 && offsetof(LongVector, pad) == 12);
static_assert(sizeof(Matrix4096) == 32 && offsetof(Matrix4096, t) == 20);
static_assert(sizeof(RgbQuad) == 4);

}  // namespace OV::Render
