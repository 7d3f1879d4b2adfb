#pragma once
// Stand-in for the save flow until it lands: no enemy of the room is resumed from a
// loaded game, no save is found at the title, Continue is cancelled at once and the
// clear-game save finishes at once.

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

// The title's save services: whether a native save exists (false), staging the clear-game
// save (nothing), one poll of the Continue load (-1: cancelled) and of the clear-game
// save (0: done), and the card images' scramble seed (nothing).
bool HasNativeSaves();
void StageEndingClearSave();
int32_t PollTitleLoad();
int32_t PollEndingClearSave();
void AdvanceScrambleSeed();

}  // namespace OV::Game
