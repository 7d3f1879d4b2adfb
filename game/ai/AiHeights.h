#pragma once
// The AI's ground heights, read from the occupancy grid of the current room (never from
// the collision grid): by tile, packed tile and world position, in the raw form (the
// word shifted into place as a signed 16-bit value) and the 15-bit form the movement
// code compares, each less 128 per gimmick standing on the tile. A bad tile or a
// missing grid is fatal.

#include "game/ai/AiRecords.h"

#include <cstdint>

namespace OV::Game {

// The two forms of one height word.
int32_t AiHeightWordRaw(uint16_t word);
int32_t AiHeightWord15(uint16_t word);

int32_t GetAiTileHeightRaw(int32_t x, int32_t z);
int32_t GetAiTileHeight(int32_t x, int32_t z);
int32_t TryGetAiTileHeight(int32_t x, int32_t z, int32_t* out);
int32_t GetAiTileHeightPackedRaw(uint32_t tile);
int32_t GetAiTileHeightPacked(uint32_t tile);
int32_t GetAiHeightAtPositionRaw(int32_t x, int32_t z);
int32_t GetAiHeightAtPosition(int32_t x, int32_t z);
int32_t IsAiPointAboveTerrain(int32_t x, int32_t y, int32_t z);
// Points are {x, y, z} position words.
int32_t AiSegmentMeetsTerrain(const int16_t* from, const int16_t* to, int32_t fromOffset, int32_t toOffset);
int32_t SampleAiSegmentHeights(int32_t x1, int32_t z1, int32_t x2, int32_t z2);
int32_t GetLowestPassableNeighbourHeight(AiActorState* state, int32_t angle);

}  // namespace OV::Game
