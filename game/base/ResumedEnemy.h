#pragma once
// What a loaded game kept of each room enemy: the actor spawn asks for it by the
// placement, and takes the enemy's position, points and statuses from it.

#include <array>
#include <cstdint>

namespace OV::Game {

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
