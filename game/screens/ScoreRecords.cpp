/*
 * Turns the counters in g_ScoreRecord into a score, title bits, a rank and trial places, and
 * builds the clear-time text line. Most functions work on that shared record, while ScoreOfRecord
 * and RankOfScore are pure calculations on their arguments. The order of calls matters: completion
 * records feed the title bits, bonuses feed the score through miscScore, and the rank reads both
 * the titles and the last computed score. ComputeClearRank therefore comes after
 * UpdateClearTitleFlags and ComputeRecordTotals.
 */
#include "game/screens/ScoreRecords.h"

#include "core/Log.h"
#include "game/base/ActionTable.h"
#include "game/base/ScriptFlags.h"
#include "game/field/MapProgress.h"
#include "game/ui/GameText.h"

#include <algorithm>
#include <bit>
#include <cstdio>

namespace OV::Game {

ScoreRecord g_ScoreRecord{};
uint16_t g_ResultActionCount = 0;
std::array<uint32_t, 16> g_MapCompletionMask{};
uint32_t g_RecordScore = 0;
uint16_t g_RecordRank = 15;

namespace {

// Weights pair by index with classKills and weaponAttacks. The score loops run over the table
// sizes, so a table must not outgrow its record array.
constexpr std::array<uint32_t, 6> kKillWeights = {20, 20, 40, 80, 100, 60};
constexpr std::array<uint32_t, 10> kAttackWeights = {20, 40, 20, 100, 60, 100, 60, 100, 80, 60};
constexpr std::array<uint32_t, 16> kGradeBonus = {100,  200,  400,  600,  800,  1000, 2000,  3000,
                                                  4000, 5000, 6000, 7000, 8000, 9000, 10000, 20000};

struct RankRow {
    int32_t titles;
    uint32_t score;
};
// Ordered best to worst, because RankOfScore takes the first row that fits. From the fourth row
// on, score alone decides.
constexpr std::array<RankRow, 15> kRankRows = {{{16, 100000000},
                                                {12, 75000000},
                                                {8, 60000000},
                                                {0, 40000000},
                                                {0, 32000000},
                                                {0, 24000000},
                                                {0, 16000000},
                                                {0, 12000000},
                                                {0, 8000000},
                                                {0, 5000000},
                                                {0, 4000000},
                                                {0, 3000000},
                                                {0, 2000000},
                                                {0, 1000000},
                                                {0, 500000}}};

// The factor applies to the whole chain, so the product jumps at each threshold: 5 gives 50, 6
// gives 120, 50 gives 32,000 and 51 gives 65,280.
uint64_t ChainMultiplier(uint32_t chain) {
    if (chain < 6) return 10;
    if (chain < 11) return 20;
    if (chain < 16) return 40;
    if (chain < 21) return 80;
    if (chain < 26) return 160;
    if (chain < 31) return 320;
    if (chain < 51) return 640;
    return 1280;
}

// The top byte holds round and difficulty, so only the low 24 bits are compared.
bool TrialHasTime(uint32_t word) { return (word & 0xFFFFFF) != kNoTrialTime; }

// Ranges include both ends; {34, 34} tests a single action.
bool AllActionsKnown(std::initializer_list<std::pair<int32_t, int32_t>> ranges) {
    for (const auto& [first, last] : ranges)
        for (int32_t action = first; action <= last; ++action)
            if (IsActionKnown(action) == 0) return false;
    return true;
}

}  // namespace

// Sums in 64 bits and caps only at the end, so large counters cannot wrap.
uint32_t ScoreOfRecord(const ScoreRecord& record, uint32_t round) {
    uint64_t s = 0;
    for (size_t i = 0; i < kKillWeights.size(); ++i) s += uint64_t(kKillWeights[i]) * record.classKills[i];
    for (size_t i = 0; i < kAttackWeights.size(); ++i) s += uint64_t(kAttackWeights[i]) * record.weaponAttacks[i];
    for (const auto& trial : record.trials)
        if (TrialHasTime(trial[0])) s += 20000;
    s += uint64_t(record.maximumChain) * ChainMultiplier(record.maximumChain);
    s += uint64_t(round) * 100000;
    // The time bonus scales everything added so far and needs a nonzero round. A subtotal of
    // 1,000,000 becomes 1,250,000 at 540 to 599 minutes, 1,500,000 at 300 to 539 and 2,000,000
    // below 300.
    if (round != 0 && record.completionMinutes < 600) {
        if (record.completionMinutes >= 540)
            s += s >> 2;
        else if (record.completionMinutes >= 300)
            s += s >> 1;
        else
            s += s;
    }
    // Added after the time bonus, so these two parts are not multiplied.
    s += uint64_t(record.streakScore) + record.miscScore;
    return uint32_t(std::min<uint64_t>(s, kScoreCap));
}

// Only title bits 0..15 count towards the rank. Ten titles with 80,000,000 points miss the first
// two rows on titles and get rank 2; 15 means no row fits.
int32_t RankOfScore(uint32_t titles, uint32_t score) {
    const int32_t n = std::popcount(titles & 0xFFFFu);
    for (size_t rank = 0; rank < kRankRows.size(); ++rank)
        if (n >= kRankRows[rank].titles && score >= kRankRows[rank].score) return int32_t(rank);
    return 15;
}

// Bits are only ever added, so a title once earned stays even if its condition no longer holds.
void UpdateClearTitleFlags() {
    ScoreRecord& r = g_ScoreRecord;
    uint32_t t = uint32_t(r.titles);
    const auto set = [&t](int32_t bit, bool condition) {
        if (condition) t |= 1u << bit;
    };
    set(0, GetScriptFlag(0) != 0);
    set(2, r.openedChests >= uint32_t(kChestCount));
    set(3, r.mapCompletion >= uint32_t(kCountedRooms));
    for (int32_t i = 0; i < 6; ++i) set(4 + i, GetScriptFlag(204 + i) != 0);
    set(10, std::all_of(r.trials.begin(), r.trials.end(), [](const auto& trial) { return TrialHasTime(trial[0]); }));
    set(11, r.maximumChain >= 30);
    set(12, GetScriptFlag(899) != 0);
    set(13, GetScriptFlag(903) != 0);
    set(14, AllActionsKnown({{184, 223}}));
    set(15, AllActionsKnown({{22, 32}, {34, 34}, {35, 35}, {37, 37}, {40, 53}}));
    set(20, std::all_of(r.classKills.begin(), r.classKills.end(), [](uint16_t k) { return k >= 5000; }));
    set(21, std::all_of(r.weaponAttacks.begin(), r.weaponAttacks.end(), [](uint16_t k) { return k >= 5000; }));
    // Weapons 1..9 use bits 22..30; weapon 0 takes bit 31.
    for (int32_t i = 1; i <= 9; ++i) set(21 + i, r.weaponAttacks[size_t(i)] >= 500);
    set(31, r.weaponAttacks[0] >= 500);
    r.titles = int32_t(t);
}

uint32_t ComputeRecordTotals() {
    g_RecordScore = ScoreOfRecord(g_ScoreRecord, GetScriptFlag(0));
    return g_RecordScore;
}

// Uses the stored g_RecordScore, which is stale unless ComputeRecordTotals ran after the last
// change to the record.
int32_t ComputeClearRank() {
    g_RecordRank = uint16_t(RankOfScore(uint32_t(g_ScoreRecord.titles), g_RecordScore));
    return g_RecordRank;
}

// Returns the place 0..2, 3 when the time is too slow, or -1 for a bad trial number. A tie places
// the new time ahead of the equal one.
int32_t PlaceTrialTime(int32_t trial, uint32_t time, uint32_t round, uint32_t difficulty) {
    if (trial < 0 || trial >= kTrialCount) {
        Core::LogFormat(Core::LogLevel::Warn, "screens", "time trial {} is outside the eight trials; the time is not recorded", trial);
        return -1;
    }
    time &= 0xFFFFFF;
    // Zero would otherwise beat every real time.
    if (time == 0) time = kSlowestTrialTime;
    auto& entries = g_ScoreRecord.trials[size_t(trial)];
    // Time in bits 0..23, round modulo 128 in 24..30, difficulty as a single bit in 31.
    const uint32_t word = time | ((round & 0x7F) << 24) | ((difficulty != 0 ? 1u : 0u) << 31);
    for (int32_t place = 0; place < 3; ++place) {
        if ((entries[size_t(place)] & 0xFFFFFF) < time) continue;
        // Shifts from the last place upwards so no entry is overwritten before it is copied.
        for (int32_t i = 2; i > place; --i) entries[size_t(i)] = entries[size_t(i - 1)];
        entries[size_t(place)] = word;
        return place;
    }
    return 3;
}

// Fewer than 1,000 actions earn a bonus, more cost 100 points each. Computed signed and
// kept in 0..999,999,999, so that many actions lower the score without wrapping it.
void ApplyActionBonus() {
    // 700 actions add 30,000 points; 1,500 take away 50,000.
    const int64_t sum = int64_t(g_ScoreRecord.miscScore) + 100000 - 100 * int64_t(g_ResultActionCount);
    g_ScoreRecord.miscScore = uint32_t(std::clamp<int64_t>(sum, 0, kScoreCap));
    // The count is used up here. Another call would see zero actions and add the full 100,000, so
    // apply this once per result.
    g_ResultActionCount = 0;
}

uint32_t GradeBonus(int32_t grade) { return kGradeBonus[size_t(std::clamp(grade, 0, 15))]; }

// Saturates at the 32-bit limit; ScoreOfRecord applies the lower score cap later.
void AddGradeBonus(int32_t grade) {
    const uint64_t sum = uint64_t(g_ScoreRecord.miscScore) + GradeBonus(grade);
    g_ScoreRecord.miscScore = uint32_t(std::min<uint64_t>(sum, 0xFFFFFFFFu));
}

// Counts only progress bits also set in the mask, so an all-zero mask, as after a reset, gives 0.
int32_t CountCompletedRooms() {
    int32_t count = 0;
    for (size_t i = 0; i < g_MapCompletionMask.size(); ++i)
        count += std::popcount(g_MapProgressBitmap[i] & g_MapCompletionMask[i]);
    return count;
}

int32_t CountOpenedChests() {
    int32_t count = 0;
    for (int32_t i = 0; i < kChestFlagCount; ++i) count += g_ScriptFlags.bytes[size_t(kChestFlagsFirst + i)] != 0;
    return count;
}

// Keeps the highest counts reached, which UpdateClearTitleFlags then tests for bits 2 and 3.
void RaiseCompletionRecords() {
    g_ScoreRecord.mapCompletion = std::max(g_ScoreRecord.mapCompletion, uint32_t(CountCompletedRooms()));
    g_ScoreRecord.openedChests = std::max(g_ScoreRecord.openedChests, uint32_t(CountOpenedChests()));
}

// Rounds down, so 2 of 3 gives 66, and stops at 999. A zero total gives 0 instead of dividing by
// zero.
uint32_t PercentOf(uint64_t count, uint32_t total) {
    if (total == 0) return 0;
    return uint32_t(std::min<uint64_t>(count * 100 / total, 999));
}

// Shows the count plus one, then hours and minutes: count 2 with 754 minutes gives 3 and 12:34.
// Without the clear flag it copies unknownText instead.
size_t FormatClearTimeEntry(std::span<uint8_t> text, uint32_t clearFlag, uint32_t count, uint32_t minutes,
                            std::span<const uint8_t> unknownText) {
    if (text.empty()) return 0;
    if (clearFlag == 0) return CopyGameText(text, unknownText);
    std::array<uint8_t, 32> codes{};
    size_t n = 0;
    codes[n++] = 27;
    // Widened first, so the largest 32-bit count does not wrap to 0.
    const uint64_t shown = uint64_t(count) + 1;
    char digits[24];
    const int length = std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(shown));
    for (int i = 0; i < length; ++i) codes[n++] = uint8_t(kTextDigitZero + (digits[i] - '0'));
    codes[n++] = kTextPenMove;
    codes[n++] = 12;
    // Hours have two digits, so 6,000 minutes and above stay at 99:59.
    const uint32_t hours = minutes >= 6000 ? 99 : minutes / 60;
    const uint32_t mins = minutes >= 6000 ? 59 : minutes % 60;
    codes[n++] = uint8_t(hours / 10);
    codes[n++] = uint8_t(hours % 10);
    codes[n++] = kTextColon;
    codes[n++] = uint8_t(mins / 10);
    codes[n++] = uint8_t(mins % 10);
    codes[n++] = kTextEnd;
    return CopyGameText(text, std::span<const uint8_t>(codes.data(), n));
}

// Trial places get the marker TrialHasTime looks for, so unplayed trials earn neither points nor
// the trial title.
ScoreRecord EmptyScoreRecord() {
    ScoreRecord record{};
    for (auto& trial : record.trials) trial.fill(kNoTrialTime);
    return record;
}

void ResetScoreRecordsState() {
    g_ScoreRecord = EmptyScoreRecord();
    g_ResultActionCount = 0;
    g_MapCompletionMask = {};
    g_RecordScore = 0;
    g_RecordRank = 15;
}

}  // namespace OV::Game
