/*
 * Builds small target volumes and asks IsPointInTargetShape whether a point lies in them, giving
 * the point as an offset from the volume's centre and expecting 1 for inside and 0 for outside.
 */
#include "game/combat/TargetShapes.h"

#include <gtest/gtest.h>

namespace OV::Game {
namespace {

// The centre (1000, -200, 2000) is off the origin on each axis, so a test that failed to subtract
// it would miss the points expected inside. A yaw of 1024 is a quarter turn.
TargetShape Shape(uint8_t kind, uint8_t rx, uint8_t ry, uint8_t rz, int16_t yaw = 0) {
    TargetShape s{};
    s.kind = kind;
    s.shapeClass = 1;
    s.radiusX = rx;
    s.radiusY = ry;
    s.radiusZ = rz;
    s.yaw = yaw;
    s.x = 1000;
    s.y = -200;
    s.z = 2000;
    return s;
}

TEST(TargetShapesTest, PointsInsideAndOutside) {
    struct Case {
        const char* name;
        TargetShape shape;
        int32_t dx, dy, dz;
        int32_t inside;
    };
    // Radius bytes are 32 units each; heights point down, so "above" is negative y.
    const Case cases[] = {
        {"ellipsoid, just inside", Shape(1, 2, 2, 2), 63, 0, 0, 1},
        {"ellipsoid, on the surface", Shape(1, 2, 2, 2), 64, 0, 0, 0},
        {"ellipsoid, long axis", Shape(1, 2, 2, 4), 0, 0, 120, 1},
        {"ellipsoid, beyond the long axis", Shape(1, 2, 2, 4), 0, 0, 130, 0},
        {"display bit 7 does not change the shape", Shape(0x81, 2, 2, 2), 10, 10, 10, 1},
        {"turned a quarter: the long axis lies along x", Shape(1, 1, 2, 4, 1024), 100, 0, 0, 1},
        {"turned a quarter: no longer along z", Shape(1, 1, 2, 4, 1024), 0, 0, 100, 0},
        {"cylinder above its centre", Shape(3, 2, 2, 2), 0, -32, 0, 1},
        {"cylinder, above its top", Shape(3, 2, 2, 2), 0, -70, 0, 0},
        {"cylinder, below its base", Shape(3, 2, 2, 2), 0, 10, 0, 0},
        {"cylinder, beyond its radius", Shape(3, 2, 2, 2), 70, -10, 0, 0},
        {"centred cylinder, below", Shape(2, 2, 1, 2), 0, 20, 0, 1},
        {"centred cylinder, above", Shape(2, 2, 1, 2), 0, -20, 0, 1},
        {"centred cylinder, beyond", Shape(2, 2, 1, 2), 0, 40, 0, 0},
        {"cone at its base", Shape(4, 2, 4, 2), 50, 0, 0, 1},
        {"cone narrows upwards", Shape(4, 2, 4, 2), 50, -64, 0, 0},
        {"cone, near its axis", Shape(4, 2, 4, 2), 20, -64, 0, 1},
        {"rectangle prism", Shape(6, 2, 2, 1), 60, -10, 30, 1},
        {"rectangle prism, past an edge", Shape(6, 2, 2, 1), 60, -10, 40, 0},
        {"diamond prism", Shape(7, 2, 2, 2), 30, -10, 30, 1},
        {"diamond prism, past an edge", Shape(7, 2, 2, 2), 40, -10, 40, 0},
        {"kind 0", Shape(0, 2, 2, 2), 0, 0, 0, 0},
        {"no radius", Shape(1, 0, 2, 2), 0, 0, 0, 0},
        {"ellipsoid without height", Shape(1, 2, 0, 2), 0, 0, 0, 0},
        {"cylinder without height", Shape(3, 2, 0, 2), 0, 0, 0, 0},
        {"cone without height", Shape(4, 2, 0, 2), 0, 0, 0, 0},
        {"prism without height", Shape(6, 2, 0, 2), 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The offset is added to the shape's own centre, and the bounds are strict: radius 2 gives
        // 64 units, so 63 is inside and 64 is not. The cone is 4 x 32 = 128 high, so 64 up its
        // radius has shrunk from 64 to 32, which leaves 50 outside and 20 inside. The diamond
        // compares the sum of the two distances: 30 + 30 = 60 fits within 64, 40 + 40 = 80 does
        // not.
        EXPECT_EQ(IsPointInTargetShape(c.shape, c.shape.x + c.dx, c.shape.y + c.dy, c.shape.z + c.dz), c.inside)
            << c.name;
    }
}

}  // namespace
}  // namespace OV::Game
