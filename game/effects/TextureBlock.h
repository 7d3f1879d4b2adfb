#pragma once
// The texture block (type 1) of an effect package: up to four frame tables of frame
// entries (u16 descriptor count, u16 first descriptor) and one array of 24-byte
// texture descriptors. The block is checked whole before it is recorded in slots
// 36-41 of the current block table; a block that fails stops the game.

#include "game/effects/EffectRecords.h"

#include <cstdint>

namespace OV::Game {

inline constexpr uint32_t kTextureDescriptorBytes = 24;
inline constexpr uint32_t kTextureFrameTableLimit = 4;

// What a checked block records.
struct TextureBlockLayout {
    uint32_t tableCount;  // 0..4 (2 where effect 84 shares its one table)
    uint32_t tableStart[kTextureFrameTableLimit];  // payload offsets
    uint32_t tableBytes[kTextureFrameTableLimit];
    uint32_t descriptorOffset;
    uint32_t descriptorCount;
};

// Checks a block without recording it: null when valid (layout filled), else the
// reason text. `shareSingleTable` gives a one-table block a second table equal to
// the first.
const char* CheckEffectTextureBlock(const uint8_t* payload, uint32_t length, bool shareSingleTable,
                                    TextureBlockLayout& layout);

// Checks the block and records it in the current block table; a block that fails
// logs "Invalid effect texture block: <reason>" on "effects.material" and aborts.
void ParseEffectTextureBlock(uint8_t* payload, uint32_t length);

}  // namespace OV::Game
