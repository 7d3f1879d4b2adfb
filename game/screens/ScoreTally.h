#pragma once
// The score tally: result kind 0 (score, map completion, rank and the stat-bonus
// roulette) and the ending's copy (the same rows with a table-driven rank and a
// full-screen rank picture), and the completion record the ending writes.

#include "game/screens/ResultSprites.h"

#include <array>
#include <cstdint>

namespace OV::Game {

struct TallyResult {
    uint32_t score;
    int32_t rank;  // 0..15
    uint32_t percent;
    int32_t bonusRow;  // 0..2, by the weakest attribute
    int32_t round;
    uint32_t shownScore;
    uint32_t shownCompletion;
    uint8_t scoreTicking;
    uint8_t completionTicking;
    uint8_t pad[2];
};
static_assert(sizeof(TallyResult) == 32);
extern TallyResult g_TallyResult;

// A roulette entry: bonus kind (13 strength, 14 agility, 15 intelligence, 16 max HP,
// 17 max MP) and amount; three rows of 16 by the weakest attribute.
struct TallyBonus {
    uint8_t kind;
    uint8_t amount;
};
extern const std::array<std::array<TallyBonus, 16>, 3> kTallyBonusTable;

// A rank title: word count and up to three word pieces.
struct RankTitle {
    uint8_t count;
    std::array<uint8_t, 3> pieces;
};
extern const std::array<RankTitle, 16> kRankTitles;

// The ending's own tables of the same formats (from the ending module's data; their place
// in it is not known, so they stay empty: the ending tally then draws no pieces).
extern ResultAtlas g_EndingAtlas;
extern std::array<RankTitle, 16> g_EndingRankTitles;
extern std::array<uint32_t, 16> g_EndingRankTitleCounts;
extern std::array<uint32_t, 16> g_EndingRankScores;
extern ResultColours g_EndingColours;

// The completion marker word the ending sets.
extern uint16_t g_CompletionMarker;
// Set when a button press starts the ending's results screen on its way out (its fade);
// cleared when that screen is prepared and when it has finished.
extern uint32_t g_ResultsScreenLeaving;
// The game counter title 16 asks to be 0 (kept beside the pad state).
extern uint16_t g_TitleCounter16;

int32_t PrepareScoreTally();
int32_t RunScoreTallyScreen();
int32_t PrepareEndingTally();
int32_t RunEndingTallyScreen();
// The ending's rank: the first row whose title count and score the result reaches; the
// rank stays as it was when none does.
int32_t EndingRankOf(uint32_t titles, uint32_t score, int32_t previous);

// The bonus row of the player's base attributes (strength, intelligence, agility).
int32_t TallyBonusRow(int32_t strength, int32_t intelligence, int32_t agility);
// Applies a bonus entry to the player's stats, each value capped at 999.
void ApplyTallyBonus(const TallyBonus& bonus);
void AddPlayerStrength(int32_t amount);
void AddPlayerAgility(int32_t amount);
void AddPlayerIntelligence(int32_t amount);
void AddPlayerMaxHp(int32_t amount);
void AddPlayerMaxMp(int32_t amount);

// Loads the result music into music slot 2 (100 + the current music for 31..39 and
// 45..49, else 128).
void LoadResultMusic();

// The completion: best clear time, titles, the next round, the restart point.
void RecordEndingClear();
int32_t RecordEndingClearAlt();
void UpdateEndingTitles();

void ResetScoreTallyState();

}  // namespace OV::Game
