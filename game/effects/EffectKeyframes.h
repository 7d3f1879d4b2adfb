#pragma once
// The octant sine table the keyframe helpers read (the routines themselves are
// declared with the program services).

#include <cstdint>

namespace OV::Game {

inline constexpr uint32_t kOctantSineEntries = 513;
// (sine, cosine) of the first eighth of a turn, copied at boot.
extern int16_t g_OctantSines[kOctantSineEntries][2];

}  // namespace OV::Game
