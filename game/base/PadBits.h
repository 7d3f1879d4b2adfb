#pragma once
// The console pad's button bits, as the pad masks hold them.

#include <cstdint>

namespace OV::Game {

inline constexpr uint32_t kPadL2 = 0x0001, kPadTriangle = 0x0010, kPadCircle = 0x0020, kPadCross = 0x0040,
                          kPadSquare = 0x0080, kPadR3 = 0x0400, kPadStart = 0x0800, kPadUp = 0x1000,
                          kPadRight = 0x2000, kPadDown = 0x4000, kPadLeft = 0x8000;

}  // namespace OV::Game
