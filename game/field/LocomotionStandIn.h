#pragma once
// Stand-in for the player's locomotion until it lands: the terrain material table
// maps every material to kind 0.

#include <cstdint>

namespace OV::Game {

// The kind the terrain material table gives a tile material (tile word bits 0-4).
int32_t TerrainMaterialKind(int32_t material);

}  // namespace OV::Game
