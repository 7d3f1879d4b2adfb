/*
 * Builds the texture columns for a 16-sided ring and draws the quads between neighbouring rings. A
 * caller picks one of the column layouts, projects its rings and hands both to the band loop,
 * which tests and adds each quad on its own.
 */
#include "game/effects/programs/RingBands.h"

namespace OV::Game {

RingColumns SingleWrapColumns(int32_t u, int32_t width) {
    RingColumns c{};
    for (int32_t k = 0; k < kRingVertices; ++k) {
        // Multiplying before the shift spreads the rounding: a width of 24 gives offsets 0, 1, 3,
        // 4 and so on.
        c.left[k] = uint8_t(u + (width * k >> 4));
        c.right[k] = uint8_t(k + 1 < kRingVertices ? u + (width * (k + 1) >> 4) : u + width);
    }
    return c;
}

RingColumns FourWrapColumns(int32_t u, int32_t width) {
    const uint8_t t[5] = {uint8_t(u), uint8_t(u + (width >> 2)), uint8_t(u + (width >> 1)),
                          uint8_t(u + (3 * width >> 2)), uint8_t(u + width)};
    RingColumns c{};
    for (int32_t k = 0; k < kRingVertices; ++k) {
        c.left[k] = t[k % 4];
        // The fourth column ends at t[4], not back at t[0], so its quad does not run backwards
        // across the frame.
        c.right[k] = t[k % 4 + 1];
    }
    return c;
}

// colours and v need one entry per ring. Fewer than two rings draw nothing, and quads refused by
// the depth test or the packet space are left out of the count.
int32_t DrawRingBands(const ProjectedPoint (*rings)[kRingVertices], int32_t ringCount, const uint32_t* colours,
                      const uint8_t* v, const RingColumns& columns, uint16_t clut, uint16_t texturePage) {
    int32_t drawn = 0;
    for (int32_t a = 0; a + 1 < ringCount; ++a) {
        const int32_t b = a + 1;
        for (int32_t j = 0; j < kRingVertices; ++j) {
            const int32_t k = (j + 1) % kRingVertices;
            const ProjectedPoint& p0 = rings[a][j];
            const ProjectedPoint& p1 = rings[a][k];
            const ProjectedPoint& p2 = rings[b][j];
            const ProjectedPoint& p3 = rings[b][k];
            int32_t depth = 0;
            if (!QuadDepthFromSum(p0.depth + p1.depth + p2.depth + p3.depth, depth)) continue;
            const PrimitiveCorner corners[4] = {
                {colours[a], p0.xy, columns.left[j], v[a]},
                {colours[a], p1.xy, columns.right[j], v[a]},
                {colours[b], p2.xy, columns.left[j], v[b]},
                {colours[b], p3.xy, columns.right[j], v[b]},
            };
            drawn += AddTexturedQuad(depth, corners, clut, texturePage) ? 1 : 0;
        }
    }
    return drawn;
}

}  // namespace OV::Game
