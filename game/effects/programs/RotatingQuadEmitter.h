#pragma once
// The rotating quad emitter's shared pieces: the base colour table its second body
// reads from the battle module, and the ring shapes.

#include <cstdint>

namespace OV::Game {

inline constexpr uint32_t kRotatingQuadColourCount = 8;
// R, G, B per base colour index (definition byte 7 bits 2-4), copied at boot.
extern uint8_t g_RotatingQuadColours[kRotatingQuadColourCount][3];

// Radii and heights of the inner, middle and outer rings for the band width w, the
// band height v, the tilt angle (4096 per turn) and the V stretch k (4096 = 1).
void RotatingQuadRings(int32_t w, int32_t v, int32_t tilt, int32_t k, int32_t (&radii)[3], int32_t (&heights)[3]);

}  // namespace OV::Game
