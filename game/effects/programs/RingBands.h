#pragma once
// Bands of 16 textured quads between rings of 16 projected vertices, the shape the
// stacked ring, the closed ring and the layered shells share. Quad j of a band joins
// vertices j and j + 1 (the last closes the ring from vertex 15 to vertex 0): ring a
// gives the first two corners, its colour and v; ring b the last two.

#include "game/effects/programs/ProgramDraw.h"

#include <cstdint>

namespace OV::Game {

inline constexpr int32_t kRingVertices = 16;

// The u of each quad's left and right corners.
struct RingColumns {
    uint8_t left[kRingVertices];
    uint8_t right[kRingVertices];
};
// The frame once around the ring: column k at u + (w × k >> 4), the last at u + w.
RingColumns SingleWrapColumns(int32_t u, int32_t width);
// The frame four times around: u, u + w/4, u + w/2, u + 3w/4, u + w, repeated.
RingColumns FourWrapColumns(int32_t u, int32_t width);

// Draws the bands between rings i and i + 1 for i = 0 .. ringCount − 2; each quad
// passes the four-depth test. Returns the quads drawn.
int32_t DrawRingBands(const ProjectedPoint (*rings)[kRingVertices], int32_t ringCount, const uint32_t* colours,
                      const uint8_t* v, const RingColumns& columns, uint16_t clut, uint16_t texturePage);

}  // namespace OV::Game
