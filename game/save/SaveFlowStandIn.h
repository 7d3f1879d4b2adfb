#pragma once
// Stand-in for the resume of a room's enemies until it lands: no enemy of the room is
// resumed from a loaded game.

#include "game/combat/InventoryRecords.h"

#include <array>
#include <cstdint>

namespace OV::Game {

// What a loaded game kept of a room enemy.
struct ResumedEnemy {
    uint32_t position;
    int16_t hp, mp;
    std::array<int16_t, 3> stats;
    std::array<int16_t, 6> partHp;
    uint32_t statuses;
    int32_t resumeWord;
};

// The resumed record of the current room's placement (by placement byte 1), or null.
const ResumedEnemy* FindResumedEnemy(int32_t placementByte);

}  // namespace OV::Game
