#pragma once
// In-game frame state that a save keeps: visited maps and areas, the random generators
// and where the player stands.

#include <array>
#include <cstddef>
#include <cstdint>

namespace OV::Game {

// Bit n of a bitmap is bit n % 32 of word n / 32. The 64-bit area map sits at an
// offset that is not 8-aligned, so it is kept as two words, low word first.
struct SavedVisits {
    std::array<uint32_t, 16> maps;
    std::array<uint32_t, 2> areas;
};

struct SavedRandom {
    uint32_t biosState;
    uint32_t interfaceState;
    std::array<int32_t, 97> shuffle;
    uint32_t shuffleIndex;
    uint32_t movementState;
};

struct TilePosition {
    uint8_t x;
    uint8_t z;
    uint8_t layer;
};

struct SavedPlacement {
    TilePosition tile;
    uint8_t facing;
};

struct SavedLocation {
    uint16_t zone;
    uint16_t room;
    uint16_t scene;
    uint16_t reserved06;  // not carried by the document
    std::array<int32_t, 3> position;
    int32_t facing;
    int32_t cameraYaw;
    uint8_t floorLayer;
    TilePosition previousTile;
    int16_t previousFacing;
    SavedPlacement savedPlacement;
    uint16_t reserved26;  // not carried by the document
};

// Layout checks: sizes and offsets are part of the record's contract.
static_assert(sizeof(TilePosition) == 3);
static_assert(sizeof(SavedVisits) == 72 && offsetof(SavedVisits, areas) == 64);
static_assert(sizeof(SavedRandom) == 404);
static_assert(sizeof(SavedLocation) == 40 && offsetof(SavedLocation, position) == 8 &&
              offsetof(SavedLocation, floorLayer) == 28 && offsetof(SavedLocation, previousFacing) == 32 &&
              offsetof(SavedLocation, savedPlacement) == 34);

}  // namespace OV::Game
