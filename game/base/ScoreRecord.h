#pragma once
// The score record: titles, kill and attack tallies, trial times, clears and the
// defeated-enemy bitmap.

#include <array>
#include <cstddef>
#include <cstdint>

namespace OV::Game {

// A trial word: time bits 0-23, round bits 24-30, difficulty bit 31.
struct ScoreRecord {
    int32_t titles;
    std::array<uint16_t, 6> classKills;
    uint32_t reserved10;  // not carried by the document
    std::array<uint16_t, 10> weaponAttacks;
    std::array<std::array<uint32_t, 3>, 8> trials;
    uint16_t maximumChain;
    uint16_t reserved8a;  // not carried by the document
    uint32_t clearCount;
    uint32_t completionMinutes;
    uint32_t mapCompletion;
    uint32_t openedChests;
    std::array<uint32_t, 26> defeatedEnemies;
    uint32_t streakScore;
    uint32_t miscScore;
    uint8_t killStreakClass;
    uint8_t killStreakCount;
    uint8_t weaponStreakCategory;
    uint8_t weaponStreakCount;
    uint16_t chainStreak;
    uint16_t healCount;
};

// Layout checks: sizes and offsets are part of the record's contract.
static_assert(sizeof(ScoreRecord) == 276 && offsetof(ScoreRecord, weaponAttacks) == 20 &&
              offsetof(ScoreRecord, trials) == 40 && offsetof(ScoreRecord, clearCount) == 140 &&
              offsetof(ScoreRecord, defeatedEnemies) == 156 && offsetof(ScoreRecord, chainStreak) == 272);

// The live score record (saved as the "score" object; the field's defeat tallies are
// among its fields). Kept and reset by the score records of the screens.
extern ScoreRecord g_ScoreRecord;

}  // namespace OV::Game
