#pragma once
// The player's saved block: statistics, statuses, the six body parts and the camera
// words that travel with the player.

#include <array>
#include <cstddef>
#include <cstdint>

namespace OV::Game {

struct SavedLimb {
    uint16_t hp;
    uint16_t maximumHp;
    std::array<uint16_t, 4> types;
    std::array<uint16_t, 8> affinities;
};

struct SavedPlayer {
    uint32_t headWord;  // not carried by the document
    int16_t hp;
    int16_t maximumHp;
    int16_t mp;
    int16_t maximumMp;
    int16_t strength;
    int16_t totalStrength;
    int16_t intelligence;
    int16_t totalIntelligence;
    int16_t agility;
    int16_t totalAgility;
    int16_t risk;
    uint16_t recovery;
    int32_t statuses;
    std::array<uint8_t, 8> statusTimers;
    std::array<SavedLimb, 6> limbs;
    int32_t weaponDrawn;
    int32_t cameraPitch;
    int32_t cameraDistance;
};

// Layout checks: sizes and offsets are part of the record's contract.
static_assert(sizeof(SavedLimb) == 28);
static_assert(sizeof(SavedPlayer) == 220 && offsetof(SavedPlayer, statuses) == 28 &&
              offsetof(SavedPlayer, limbs) == 40 && offsetof(SavedPlayer, weaponDrawn) == 208);

}  // namespace OV::Game
