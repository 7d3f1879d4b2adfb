/*
 * Turns the packed words of the room's occupancy grid into ground heights, where a smaller number
 * means higher ground. Tile, packed and world queries check their coordinates, bring world units
 * down to tiles of 128 and end in one of two word decoders. The point, segment and neighbour
 * queries build on these, so the smallest value they gather is the highest ground. The room
 * header's occupancy pointer must be set first; TryGetAiTileHeight answers 0 where the other grid
 * queries stop with a fatal error.
 */
#include "game/ai/AiHeights.h"

#include "game/ai/AiLocomotion.h"
#include "game/ai/RoomAi.h"

#include <algorithm>

namespace OV::Game {

namespace {

[[noreturn]] void FatalHeight(int32_t x, int32_t z) {
    FatalAiErrorf("Terrain height requires a grid and valid tile (%d,%d)", x, z);
}

uint16_t HeightWord(int32_t x, int32_t z) {
    const GimmickOccupancyGrid* grid = g_RoomAiHeader.occupancy;
    if (grid == nullptr || x < 0 || x > 31 || z < 0 || z > 31) FatalHeight(x, z);
    return grid->cells[z][x];
}

int32_t Gimmicks(uint16_t word) { return (word >> 10) & 7; }

void CheckPacked(uint32_t tile) {
    if ((tile & 0xe0) != 0 || ((tile >> 16) & 0xe0) != 0) FatalHeight(PackedTileX(tile), PackedTileZ(tile));
}

void CheckWorld(int32_t x, int32_t z) {
    if (x < 0 || x > 4095 || z < 0 || z > 4095) FatalHeight(x >> 7, z >> 7);
}

}  // namespace

// The shift drops the top six bits and leaves a signed ten-bit height in units of 64. Word 0x07fe
// gives -128 from its low bits, less 128 for one gimmick: -256.
int32_t AiHeightWordRaw(uint16_t word) {
    return static_cast<int16_t>(static_cast<uint16_t>(word << 6)) - 128 * Gimmicks(word);
}

// Wraps to -16384..16383, so it parts from the raw form outside that range: word 0x0100 is 16384
// raw but -16384 here.
int32_t AiHeightWord15(uint16_t word) {
    const int32_t u = static_cast<int32_t>(static_cast<uint16_t>(word << 6)) - 128 * Gimmicks(word);
    return ((u & 0x7fff) ^ 0x4000) - 0x4000;
}

int32_t GetAiTileHeightRaw(int32_t x, int32_t z) { return AiHeightWordRaw(HeightWord(x, z)); }
int32_t GetAiTileHeight(int32_t x, int32_t z) { return AiHeightWord15(HeightWord(x, z)); }

int32_t TryGetAiTileHeight(int32_t x, int32_t z, int32_t* out) {
    if (out == nullptr) FatalAiError("Terrain height query requires an output value");
    const GimmickOccupancyGrid* grid = g_RoomAiHeader.occupancy;
    // On this path the caller's value is left untouched.
    if (grid == nullptr || x < 0 || x > 31 || z < 0 || z > 31) return 0;
    *out = AiHeightWord15(grid->cells[z][x]);
    return 1;
}

int32_t GetAiTileHeightPackedRaw(uint32_t tile) {
    CheckPacked(tile);
    return GetAiTileHeightRaw(PackedTileX(tile), PackedTileZ(tile));
}

int32_t GetAiTileHeightPacked(uint32_t tile) {
    CheckPacked(tile);
    return GetAiTileHeight(PackedTileX(tile), PackedTileZ(tile));
}

int32_t GetAiHeightAtPositionRaw(int32_t x, int32_t z) {
    CheckWorld(x, z);
    return GetAiTileHeightRaw(x >> 7, z >> 7);
}

int32_t GetAiHeightAtPosition(int32_t x, int32_t z) {
    CheckWorld(x, z);
    return GetAiTileHeight(x >> 7, z >> 7);
}

int32_t IsAiPointAboveTerrain(int32_t x, int32_t y, int32_t z) {
    CheckWorld(x, z);
    const uint16_t word = HeightWord(x >> 7, z >> 7);
    // A filled tile counts as ground level 0, whatever height its word holds.
    const int32_t ground = (word & kOccupancyFilled) != 0 ? 0 : AiHeightWord15(word);
    return y < ground ? 1 : 0;
}

int32_t AiSegmentMeetsTerrain(const int16_t* from, const int16_t* to, int32_t fromOffset, int32_t toOffset) {
    if (from == nullptr || to == nullptr) FatalAiError("Terrain segment query requires both endpoints");
    const auto fits = [](int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
    const int64_t y1 = static_cast<int64_t>(from[1]) - fromOffset;
    const int64_t y2 = static_cast<int64_t>(to[1]) - toOffset;
    const int64_t dy = y2 - y1;
    if (!fits(y1) || !fits(y2) || !fits(dy)) FatalAiError("Terrain segment coordinate overflows source arithmetic");
    // The shifts round down: a span of 100 advances 6 per sample, so the last of the 16 samples
    // lies at 96. The start point itself is not sampled.
    const int32_t sx = (to[0] - from[0]) >> 4, sz = (to[2] - from[2]) >> 4;
    int32_t px = from[0] + sx, pz = from[2] + sz;
    int64_t y = y1;
    const int32_t step = static_cast<int32_t>(dy) >> 4;
    for (int32_t i = 0; i < 16; ++i) {
        y += step;
        if (!fits(y)) FatalAiError("Terrain segment coordinate overflows source arithmetic");
        CheckWorld(px, pz);
        const uint16_t word = HeightWord(px >> 7, pz >> 7);
        const int32_t u = (word & kOccupancyFilled) != 0 ? 0 : AiHeightWord15(word);
        if (u <= y) return 1;
        px += sx;
        pz += sz;
    }
    return 0;
}

int32_t SampleAiSegmentHeights(int32_t x1, int32_t z1, int32_t x2, int32_t z2) {
    const int32_t sx = (x2 - x1) >> 4, sz = (z2 - z1) >> 4;
    // Starting from 0 means ground below level 0 (a positive height) does not show in the result.
    int32_t lowest = 0;
    for (int32_t k = 1; k <= 16; ++k) lowest = std::min(lowest, GetAiHeightAtPositionRaw(x1 + k * sx, z1 + k * sz));
    return lowest;
}

int32_t GetLowestPassableNeighbourHeight(AiActorState* state, int32_t angle) {
    // An exact cardinal angle looks at one neighbour. Any other takes the cardinal before it and
    // the next two directions: 1300 gives 2, 3 and 4.
    const int32_t d = (angle >> 9) & 6;
    const int32_t n = (angle & 1023) != 0 ? 3 : 1;
    int32_t lowest = 0;
    const uint32_t own = state->tileWord;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t direction = (d + i) & 7;
        if (IsAiFlightPassable(state, direction) == 0) continue;
        const uint8_t offsets = g_RoomAiHeader.directionOffsets[direction];
        lowest = std::min(lowest, GetAiTileHeight(PackedTileX(own) + DirectionStepX(offsets),
                                                  PackedTileZ(own) + DirectionStepZ(offsets)));
    }
    return lowest;
}

}  // namespace OV::Game
