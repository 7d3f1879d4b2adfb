#pragma once
// The start-room entry of a new game, staged again as the restart point after a clear.

#include <array>
#include <cstddef>
#include <cstdint>

namespace OV::Game {

// tileWord: tile_x bits 0-4, tile_z bits 5-9, floor_layer bits 10-12, entry_direction bits 13-15.
// conditionWord: required_flag_value bits 0-7, entry_tile_x bits 8-12, entry_elevation
// bits 13-14, has_entry_step bit 15, required_flag_id bits 16-25, entry_tile_z bits 26-30,
// reserved_bit bit 31.
struct NewGameEntry {
    uint8_t zone;
    uint8_t room;
    uint16_t tileWord;
    uint32_t conditionWord;
    uint8_t doorId;
    uint8_t reserved09;
    uint8_t reserved0a;
    uint8_t reserved0b;
};

// Layout checks: sizes and offsets are part of the record's contract.
static_assert(sizeof(NewGameEntry) == 12 && offsetof(NewGameEntry, conditionWord) == 4 &&
              offsetof(NewGameEntry, doorId) == 8);

}  // namespace OV::Game
