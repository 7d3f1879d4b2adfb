#pragma once
// Matrix helpers of the geometry and fixed-point tests: literal matrices, element
// checks, and double-precision rotations to compare fixed-point products against.

#include "render/gte/GeometryTypes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace OV::Render::Test {

inline Matrix4096 FromRows(std::initializer_list<int16_t> elements) {
    Matrix4096 m;
    int k = 0;
    for (int16_t e : elements) m.m[k++] = e;
    return m;
}

inline void ExpectRotation(const Matrix4096& m, std::initializer_list<int16_t> expected) {
    int k = 0;
    for (int16_t e : expected) {
        EXPECT_EQ(e, m.m[k]) << "element " << k;
        ++k;
    }
}

// Double-precision rotations about one axis, for checking products of angles.
using Mat = std::array<double, 9>;

inline Mat Mul(const Mat& a, const Mat& b) {
    Mat out{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) out[i * 3 + j] += a[i * 3 + k] * b[k * 3 + j];
    return out;
}

inline double Rad(int angle) { return angle * 2.0 * M_PI / 4096.0; }
inline Mat Rx(int a) { const double s = std::sin(Rad(a)), c = std::cos(Rad(a)); return {1, 0, 0, 0, c, -s, 0, s, c}; }
inline Mat Ry(int a) { const double s = std::sin(Rad(a)), c = std::cos(Rad(a)); return {c, 0, s, 0, 1, 0, -s, 0, c}; }
inline Mat Rz(int a) { const double s = std::sin(Rad(a)), c = std::cos(Rad(a)); return {c, -s, 0, s, c, 0, 0, 0, 1}; }

inline void ExpectNear(const Mat& expected, const Matrix4096& m, int tolerance) {
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(expected[k] * 4096.0, m.m[k], tolerance) << "element " << k;
}

}  // namespace OV::Render::Test
