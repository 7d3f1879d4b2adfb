#pragma once
// The screen radial warp: after a frame's packets are built and before they are
// drawn, every vertex of every polygon packet linked at ordering-table entries
// 0..2046 moves radially about the screen centre (160, 112) by a factor taken
// from a falloff table of its distance. A neutral scale (4096) and falloff (0)
// change nothing; a falloff below 0 pinches, above 0 bulges.

#include <array>
#include <cstdint>

namespace OV::Game {

// The two words of the screen-effect record the warp reads.
struct ScreenWarpParameters {
    uint16_t scale = 4096;  // 4096 = 1.0
    int16_t falloff = 0;    // 0 = neutral
};

inline constexpr int32_t kWarpTableEntries = 444;
inline constexpr int32_t kWarpCentreX = 160;
inline constexpr int32_t kWarpCentreY = 112;

// Factor per pixel of distance from the centre (8192 = 1.0). Products are taken in
// 64 bits and entries above 65535 saturate, so a strong bulge does not wrap.
std::array<uint16_t, kWarpTableEntries> BuildWarpFalloffTable(uint16_t scale, int16_t falloff);
// Distance in whole pixels used as the table index, 443 at most.
int32_t WarpTableIndex(int32_t dx, int32_t dy);

// Warps the current frame's ordering table. A null record, no ordering table, a
// link to no registered packet, a cycle or a polygon longer than its packet stop
// the program (FatalRadialWarp).
void ApplyScreenRadialWarp(const ScreenWarpParameters* active);

[[noreturn]] void FatalRadialWarp(const char* message);

}  // namespace OV::Game
