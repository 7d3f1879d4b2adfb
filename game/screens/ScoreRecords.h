#pragma once
// The player's long-term records: the live score record, the earned clear titles, the
// score and its rank (one routine for the records screen, the result tally and the
// ending's tally), time-trial placement, the action and grade bonuses, map completion
// and chest counts, and the clear-time text of the records screen.

#include "game/base/ScoreRecord.h"

#include <array>
#include <cstdint>
#include <span>

namespace OV::Game {

inline constexpr uint32_t kScoreCap = 999999999;
inline constexpr uint32_t kNoTrialTime = 0x800000;       // a trial word's time when no time is set
inline constexpr uint32_t kSlowestTrialTime = 0x3B3B63;  // 59:59.99
inline constexpr int32_t kTrialCount = 8;
inline constexpr int32_t kCountedRooms = 361;  // rooms that count for map completion
inline constexpr int32_t kChestCount = 52;
inline constexpr int32_t kChestFlagsFirst = 992;  // one script flag per chest, 992..1055
inline constexpr int32_t kChestFlagCount = 64;
inline constexpr int32_t kTitleCount = 32;
inline constexpr int32_t kRankCount = 16;

// Actions counted towards the action bonus (kept after the score words).
extern uint16_t g_ResultActionCount;
// One bit per room list entry: the rooms that count for map completion.
extern std::array<uint32_t, 16> g_MapCompletionMask;
// The score and rank the records screen last computed.
extern uint32_t g_RecordScore;
extern uint16_t g_RecordRank;

// The score of a record for the round (the clear count of the game state): weighted kills
// and attacks, trials with a time, the chain, 100,000 a round, the clear-time bonus and the
// score words, summed in 64 bits and capped at 999,999,999.
uint32_t ScoreOfRecord(const ScoreRecord& record, uint32_t round);
// Rank 0..15 from the titles among bits 0..15 and the score.
int32_t RankOfScore(uint32_t titles, uint32_t score);

// Sets the titles the records earn (never clears one).
void UpdateClearTitleFlags();
// g_ScoreRecord at script flag 0's round; stored in g_RecordScore and returned.
uint32_t ComputeRecordTotals();
// The rank of g_RecordScore; stored in g_RecordRank and returned.
int32_t ComputeClearRank();
// The tally's names for the same routines.
inline uint32_t ComputeTallyScore() { return ComputeRecordTotals(); }
inline int32_t ComputeTallyRank() { return ComputeClearRank(); }

// Places a finished trial time (minutes, seconds, hundredths in bits 16-23, 8-15, 0-7;
// 0 counts as 59:59.99) in the trial's three best times, ties ahead of the old time.
// Returns the place 0..2, 3 when slower than all three (nothing written), or -1 for a
// trial outside 0..7 (logged, nothing written).
int32_t PlaceTrialTime(int32_t trial, uint32_t time, uint32_t round, uint32_t difficulty);
// misc_score += max(0, 100,000 - 100 x action count), capped; the count becomes 0.
void ApplyActionBonus();
// The grade bonus of grade 0..15 added to misc_score, saturating at 2^32 - 1.
uint32_t GradeBonus(int32_t grade);
void AddGradeBonus(int32_t grade);

// Visited rooms that count (the visit bitmap masked) and opened chests (nonzero chest flags).
int32_t CountCompletedRooms();
int32_t CountOpenedChests();
// Raises map_completion and opened_chests to the current counts.
void RaiseCompletionRecords();
// count x 100 / total in 64 bits, capped at 999 (a three-digit field).
uint32_t PercentOf(uint64_t count, uint32_t total);

// The clear-time text: the unknown text for a game never cleared, else code 27, the clear
// count + 1, a pen move of 12, hours (99 from 6000 minutes), a colon, minutes (59 from
// 6000), the end code. Cut at the buffer's capacity, always ended. Returns its length.
size_t FormatClearTimeEntry(std::span<uint8_t> text, uint32_t clearFlag, uint32_t count, uint32_t minutes,
                            std::span<const uint8_t> unknownText);

// A record with no titles, counts or trial times.
ScoreRecord EmptyScoreRecord();

void ResetScoreRecordsState();

}  // namespace OV::Game
