#pragma once
// Stand-in for the effect texture block parser until it lands: a package's texture
// block is recorded by nobody, so the context keeps no frame tables.

#include "game/effects/EffectRecords.h"

#include <cstdint>

namespace OV::Game {

void ParseEffectTextureBlock(EffectBlockTable& table, uint8_t* payload, uint32_t length);

}  // namespace OV::Game
