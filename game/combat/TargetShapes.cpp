/*
 * Answers whether a world point lies in a targeting shape by turning its offset from the shape's
 * origin into the shape's own axes and running the test for that kind. The heights there grow
 * downward, so a shape standing on its origin spans negative y. Kinds 2 and 5 only shift y, then
 * share the test of the kind below them.
 */
#include "game/combat/TargetShapes.h"

#include "render/gte/Geometry.h"

#include <algorithm>
#include <array>

namespace OV::Game {

namespace {

// Saturates, so a far point stays far instead of wrapping round to look near.
int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// A local coordinate scaled so that the radius r (a byte, x 32 units) is 256.
int32_t Scaled(int32_t c, int32_t r) { return c * (0x8000 / r) >> 12; }

// Whether (-y) as the 16-bit value it is leaves the height span 0..-ry x 32.
bool BeyondHeight(int32_t y, int32_t ry) { return static_cast<uint16_t>(-y) > ry * 32; }

// Twice the signed area of the triangle; its sign tells on which side of the edge the first point
// lies.
int64_t NormalClip(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return int64_t{x0} * y1 + int64_t{x1} * y2 + int64_t{x2} * y0 - int64_t{x0} * y2 - int64_t{x1} * y0 -
           int64_t{x2} * y1;
}

}  // namespace

int32_t IsPointInTargetShape(const TargetShape& shape, int32_t px, int32_t py, int32_t pz) {
    const Render::ShortVector d{Clamp16(px - shape.x), Clamp16(py - shape.y), Clamp16(pz - shape.z), 0};
    Render::Matrix4096 m{};
    Render::RotationMatrixFromAngles({static_cast<int16_t>(shape.pitch * 16), static_cast<int16_t>(-shape.yaw), 0, 0},
                                     m);
    Render::ShortVector local{};
    Render::ApplyMatrixSaturated(m, d, local);
    int32_t x = local.x, y = local.y, z = local.z;
    const int32_t rx = shape.radiusX, rz = shape.radiusZ;
    int32_t ry = shape.radiusY;
    // A zero radius on any axis holds no point (and is never divided by).
    if (rx == 0 || rz == 0 || ry == 0) return 0;
    // The top bit only hides a shape from drawing, so it is masked off here.
    switch (shape.kind & 0x7F) {
        case 1: {
            if (ry == 0) return 0;
            const int32_t sx = Scaled(x, rx), sy = Scaled(y, ry), sz = Scaled(z, rz);
            return sx * sx + sy * sy + sz * sz < 0x10000 ? 1 : 0;
        }
        case 2:
            // Centred: twice the height, half of it below the centre.
            ry = (ry & 0x7F) * 2;
            // With radiusY 10, ry is 20 and y drops by 320, so local y from -320 to 320 passes.
            y -= ry * 16;
            [[fallthrough]];
        case 3: {
            if (BeyondHeight(y, ry)) return 0;
            const int32_t sx = Scaled(x, rx), sz = Scaled(z, rz);
            return sx * sx + sz * sz < 0x10000 ? 1 : 0;
        }
        case 5:
            y -= ry * 32;
            [[fallthrough]];
        case 4: {
            if (ry == 0 || BeyondHeight(y, ry)) return 0;
            const int32_t sx = Scaled(x, rx), sz = Scaled(z, rz);
            // The allowed radius shrinks from 256 at the base to 0 at the tip: with ry 10 and y
            // -160 it is 128.
            const int32_t o = 256 - static_cast<uint16_t>(-y) * 8 / ry;
            return sx * sx + sz * sz < o * o ? 1 : 0;
        }
        case 6:
        case 7: {
            if (BeyondHeight(y, ry)) return 0;
            const int32_t ax = 32 * rx, az = 32 * rz;
            using Corner = std::array<int32_t, 2>;
            const std::array<Corner, 4> rectangle{{{-ax, -az}, {ax, -az}, {ax, az}, {-ax, az}}};
            const std::array<Corner, 4> diamond{{{-ax, 0}, {0, -az}, {ax, 0}, {0, az}}};
            const std::array<Corner, 4>& corners = (shape.kind & 0x7F) == 6 ? rectangle : diamond;
            for (size_t i = 0; i < 4; ++i) {
                const Corner& a = corners[i];
                const Corner& b = corners[(i + 1) % 4];
                // Both corner lists run the same way round, so a negative area means outside; a
                // point on an edge counts as inside.
                if (NormalClip(x, z, a[0], a[1], b[0], b[1]) < 0) return 0;
            }
            return 1;
        }
        default: return 0;
    }
}

}  // namespace OV::Game
