#pragma once
// What an effect does to the room's tiles: a sealed exit or a locked container opened.

#include <cstdint>

namespace OV::Game {

// The position's record word: kind in bits 4-8, an exit index in the low 4 bits; its
// world point {x, y, z} shows the banner when nothing opens (may be null).
void UnsealByEffect(uint32_t positionWord, const int16_t* point);

}  // namespace OV::Game
