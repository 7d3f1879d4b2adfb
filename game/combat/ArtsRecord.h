#pragma once
// What the player has learned of the battle arts, and the kill counts that unlock them.

#include <array>
#include <cstddef>
#include <cstdint>

namespace OV::Game {

struct SavedArts {
    std::array<uint8_t, 12> learned;
    std::array<uint16_t, 10> weaponKills;
    uint16_t abilitiesUnlocked;
    uint16_t totalKills;
};

// Layout checks: sizes and offsets are part of the record's contract.
static_assert(sizeof(SavedArts) == 36);

}  // namespace OV::Game
