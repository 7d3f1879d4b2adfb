/*
 * Checks the arithmetic behind the score records and the lists the records pages build from it.
 * Most tests fill the global g_ScoreRecord, and script flags where a rule needs them, then call
 * one function and read the result back from its return value or from the record. The score cases
 * work on a local record instead, passing the round as an argument. The cases sit on both sides of
 * a threshold where they can, so a changed limit or weight shows up as one named or printed case.
 * The last test goes on to the page entries, which are built from the same record.
 */
#include "game/screens/ScoreRecords.h"

#include "game/base/ScriptFlags.h"
#include "game/field/MapProgress.h"
#include "game/session/GameServices.h"
#include "game/ui/GameText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace OV::Game {
namespace {

class ScoreRecordsTest : public ::testing::Test {};

// The total is summed in full, then capped at 999,999,999. For the clear-time cases it is 100 x 20
// = 2,000 for the kills plus 100,000 for the round, and the bonus applies to both: 102,000 doubles
// below 300 minutes, and gains half at 300 and a quarter at 540.
TEST_F(ScoreRecordsTest, ScoreSumsWeightsBonusesAndCapsIn64Bits) {
    struct Case {
        const char* name;
        uint32_t round;
        std::function<void(ScoreRecord&)> fill;
        uint32_t score;
    };
    // 100 kills of class 0: 2,000 points; a round adds 100,000 before the clear-time bonus.
    const auto kills = [](uint32_t minutes) {
        // Minutes is captured by value because the returned function runs after kills() has ended.
        return [minutes](ScoreRecord& r) {
            r.classKills[0] = 100;
            r.completionMinutes = minutes;
        };
    };
    // The points per link grow with the chain's length: 5 x 10 = 50, but 6 x 20 = 120; 30 x 320 =
    // 9,600, but 31 x 640 = 19,840. The whole chain is paid at the higher rate, not just the links
    // past the step.
    const auto chain = [](uint16_t c) { return [c](ScoreRecord& r) { r.maximumChain = c; }; };
    const std::vector<Case> cases = {
        {"empty", 0, [](ScoreRecord&) {}, 0},
        {"no round, no time bonus", 0, kills(100), 2000},
        {"299 minutes doubles", 1, kills(299), 204000},
        {"300 minutes adds half", 1, kills(300), 153000},
        {"540 minutes adds a quarter", 1, kills(540), 127500},
        {"600 minutes adds nothing", 1, kills(600), 102000},
        {"chain 5", 0, chain(5), 50},
        {"chain 6", 0, chain(6), 120},
        {"chain 10", 0, chain(10), 200},
        {"chain 11", 0, chain(11), 440},
        {"chain 30", 0, chain(30), 9600},
        {"chain 31", 0, chain(31), 19840},
        {"chain 50", 0, chain(50), 32000},
        {"chain 51", 0, chain(51), 65280},
        {"weights", 0,
         [](ScoreRecord& r) {
             // One of each gives the sum of the weights: 320 for the six classes and 640 for the
             // ten weapons.
             r.classKills = {1, 1, 1, 1, 1, 1};
             r.weaponAttacks = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
         },
         320 + 640},
        {"trials with a first time", 0,
         [](ScoreRecord& r) {
             // Trial 0 is the one that qualifies here, so a first time is worth 20,000.
             r.trials[0][0] = 0x000100;
             r.trials[7][0] = 0x800000 | (5u << 24);  // empty whatever the round bits
             r.trials[6][1] = 0x000100;                // only first entries count
         },
         20000},
        {"score words", 0,
         [](ScoreRecord& r) {
             r.streakScore = 7;
             r.miscScore = 5;
         },
         12},
        {"cap", 0, [](ScoreRecord& r) { r.miscScore = 999999999; r.streakScore = 1; }, 999999999},
        {"a sum past 32 bits", 0,
         [](ScoreRecord& r) {
             // In 32 bits this sum would wrap to 1 and slip under the cap.
             r.streakScore = 0xFFFFFFFF;
             r.miscScore = 2;
         },
         999999999},
    };
    for (const Case& c : cases) {
        ScoreRecord record = EmptyScoreRecord();
        c.fill(record);
        EXPECT_EQ(ScoreOfRecord(record, c.round), c.score) << c.name;
    }
}

// The score alone reaches rank 3 at best; above that the low sixteen title bits count too.
// 100,000,000 is rank 0 with all sixteen set but rank 1 with fifteen, and 999,999,999 with seven
// stays at 3.
TEST_F(ScoreRecordsTest, RankNeedsTitlesForTheTopThreeRows) {
    struct Case {
        uint32_t titles, score;
        int32_t rank;
    };
    const Case cases[] = {
        {0xFFFF, 100000000, 0},     {0x7FFF, 100000000, 1},    {0x0FFF, 75000000, 1}, {0x00FF, 74999999, 2},
        {0x00FF, 60000000, 2},      {0x007F, 999999999, 3},    {0xFFFF0000, 100000000, 3},  // bits 16.. do not count
        {0, 40000000, 3},           {0, 39999999, 4},          {0, 1000000, 13},      {0, 500000, 14},
        {0, 499999, 15},            {0, 0, 15},
    };
    for (const Case& c : cases) EXPECT_EQ(RankOfScore(c.titles, c.score), c.rank) << c.titles << " " << c.score;

    // The records screen's pair reads the live record and the round of script flag 0.
    g_ScoreRecord.miscScore = 120000000;
    g_ScoreRecord.titles = 0xFFFF;
    // Round 0 keeps the round and clear-time bonuses out, so the total is miscScore itself.
    SetScriptFlag(0, 0);
    EXPECT_EQ(ComputeRecordTotals(), 120000000u);
    EXPECT_EQ(ComputeClearRank(), 0);
    EXPECT_EQ(ComputeTallyScore(), g_RecordScore);
}

// The bonus is 100 x (1,000 - count), negative past 1,000 actions: 999 actions pay 100, and 1,001
// take 100 away, turning 500 into 400. The result is held between 0 and the score cap.
TEST_F(ScoreRecordsTest, ActionAndGradeBonuses) {
    struct Case {
        uint32_t misc;
        uint16_t count;
        uint32_t after;
    };
    const Case cases[] = {
        {0, 0, 100000},
        {0, 999, 100},
        {0, 1000, 0},
        {0, 1001, 0},        // never below zero, never wrapped to the cap
        {500, 1001, 400},    // the penalty beyond 1,000 actions is kept
        {500, 65535, 0},
        {999950000, 0, 999999999},
        {999999999, 65535, 993546499},  // the penalty is taken from the score
    };
    for (const Case& c : cases) {
        g_ScoreRecord.miscScore = c.misc;
        g_ResultActionCount = c.count;
        ApplyActionBonus();
        EXPECT_EQ(g_ScoreRecord.miscScore, c.after) << c.misc << " " << c.count;
        // The count is used up by the call. It has to be set again for each case, since a count of
        // 0 earns the full 100,000.
        EXPECT_EQ(g_ResultActionCount, 0);
    }
    g_ScoreRecord.miscScore = 5;
    AddGradeBonus(15);
    EXPECT_EQ(g_ScoreRecord.miscScore, 20005u);  // no score cap here
    // Grade 0 still pays 100, as the time grade screen shows by turning 7 into 107. Added to
    // 0xFFFFFFF0 that would wrap to 84.
    g_ScoreRecord.miscScore = 0xFFFFFFF0u;
    AddGradeBonus(0);
    EXPECT_EQ(g_ScoreRecord.miscScore, 0xFFFFFFFFu);  // saturates instead of wrapping
}

// The return value is the place taken, 0 to 2; 3 means too slow for the list, and -1 a trial
// number outside the eight.
TEST_F(ScoreRecordsTest, TrialPlacementTiesSlowTimesAndBadTrials) {
    auto& trial = g_ScoreRecord.trials[2];
    trial = {0x000500, 0x000700, 0x800000};
    EXPECT_EQ(PlaceTrialTime(2, 0x000500, 3, 1), 0);  // a tie goes ahead of the old best
    // The top byte holds the round in bits 24 to 30 and the last argument in bit 31. Comparisons
    // must leave it out: 0x000600 is placed behind this entry below, although the whole word is
    // far larger.
    EXPECT_EQ(trial[0], 0x000500u | (3u << 24) | (1u << 31));
    EXPECT_EQ(trial[1], 0x000500u);
    EXPECT_EQ(trial[2], 0x000700u);
    EXPECT_EQ(PlaceTrialTime(2, 0x000800, 0, 0), 3);  // slower than all three
    EXPECT_EQ(trial[2], 0x000700u);
    // The times are now 0x500, 0x500 and 0x700, so 0x600 takes the last place and 0x700 drops out.
    // 0x85 & 0x7F = 5.
    EXPECT_EQ(PlaceTrialTime(2, 0x000600, 0x85, 0), 2);  // round keeps its low seven bits
    EXPECT_EQ(trial[2], 0x000600u | (5u << 24));

    g_ScoreRecord.trials[4] = {0x800000, 0x800000, 0x800000};
    EXPECT_EQ(PlaceTrialTime(4, 0, 0, 0), 0);  // 0 counts as 59:59.99
    EXPECT_EQ(g_ScoreRecord.trials[4][0], kSlowestTrialTime);

    // Copied so that the comparison covers the whole record: a bad trial number must not write
    // into neighbouring fields.
    const ScoreRecord before = g_ScoreRecord;
    EXPECT_EQ(PlaceTrialTime(8, 0x000100, 0, 0), -1);
    EXPECT_EQ(PlaceTrialTime(-1, 0x000100, 0, 0), -1);
    EXPECT_EQ(std::memcmp(&before, &g_ScoreRecord, sizeof before), 0);
}

TEST_F(ScoreRecordsTest, ClearTitlesFollowTheRecordsAndStayEarned) {
    ScoreRecord& r = g_ScoreRecord;
    r.titles = int32_t(1u << 1);  // set elsewhere, kept
    r.openedChests = 52;
    r.mapCompletion = 360;
    r.maximumChain = 30;
    // Weapon 1 stops one attack short of the 500 given to weapons 0, 2 and 9.
    r.weaponAttacks = {500, 499, 500, 0, 0, 0, 0, 0, 0, 500};
    for (auto& t : r.trials) t[0] = 0x000100;
    SetScriptFlag(0, 1);
    SetScriptFlag(205, 1);
    SetScriptFlag(903, 2);
    UpdateClearTitleFlags();
    const uint32_t expected = (1u << 0) | (1u << 1) | (1u << 2) | (1u << 5) | (1u << 10) | (1u << 11) |
                              (1u << 13) | (1u << 23) | (1u << 30) | (1u << 31);
    // Titles is signed and bit 31 is set here, so both sides are compared as unsigned bits.
    EXPECT_EQ(uint32_t(r.titles), expected);
    // Losing the chest count must not take a title back: the update adds bits to the mask and
    // leaves earned ones set.
    r.openedChests = 0;
    UpdateClearTitleFlags();
    EXPECT_EQ(uint32_t(r.titles), expected);
}

TEST_F(ScoreRecordsTest, CompletionCountsAndPercentages) {
    g_MapCompletionMask[0] = 0x0000FFFF;
    // A room counts when its bit is set in both words: 0x0000FFFF & 0x00FF00FF = 0xFF, eight
    // rooms. The top bit of word 15 makes nine, which replaces the saved 4.
    g_MapProgressBitmap[0] = 0x00FF00FF;  // 8 of the visited rooms count
    g_MapCompletionMask[15] = 0x80000000;
    g_MapProgressBitmap[15] = 0x80000000;
    // Five open chests are fewer than the saved nine, so that record has to stay.
    for (int32_t i = 0; i < 5; ++i) SetScriptFlag(kChestFlagsFirst + i * 10, 1);
    g_ScoreRecord.mapCompletion = 4;
    g_ScoreRecord.openedChests = 9;
    RaiseCompletionRecords();
    EXPECT_EQ(g_ScoreRecord.mapCompletion, 9u);
    EXPECT_EQ(g_ScoreRecord.openedChests, 9u);  // never lowered
    EXPECT_EQ(PercentOf(361, 361), 100u);
    // 18,000 / 361 is 49.86, and the fraction is dropped.
    EXPECT_EQ(PercentOf(180, 361), 49u);
    EXPECT_EQ(PercentOf(0xFFFFFFFFull, 361), 999u);  // a saved count past the room count
}

TEST_F(ScoreRecordsTest, ClearTimeText) {
    std::array<uint8_t, 32> text{};
    const uint8_t unknown[] = {40, 41, kTextEnd};
    FormatClearTimeEntry(text, 0, 3, 100, unknown);
    EXPECT_EQ(text[0], 40);
    EXPECT_EQ(text[2], kTextEnd);
    const size_t n = FormatClearTimeEntry(text, 1, 11, 125, unknown);
    // Index 11 is shown as 12, and 125 minutes as 02:05. The returned length leaves out kTextEnd,
    // hence the + 1 when the bytes are copied.
    const std::vector<uint8_t> expected = {27, 1, 2, kTextPenMove, 12, 0, 2, kTextColon, 0, 5, kTextEnd};
    EXPECT_EQ(std::vector<uint8_t>(text.begin(), text.begin() + long(n) + 1), expected);
    // Index 0 is shown as the single digit 1, so the hours start at byte 4, one earlier than
    // above.
    FormatClearTimeEntry(text, 1, 0, 6000, unknown);
    EXPECT_EQ(text[4], 9);  // 99:59 from 6000 minutes on
    EXPECT_EQ(text[8], 9);
    std::array<uint8_t, 4> small{};
    FormatClearTimeEntry(small, 1, 0, 6000, unknown);
    EXPECT_LT(GameTextLength(small), small.size());  // cut, and ended inside the buffer
}

}  // namespace
}  // namespace OV::Game

#include "game/screens/RecordsPages.h"

namespace OV::Game {
namespace {

TEST_F(ScoreRecordsTest, RecordPagesListEarnedTitlesTrialsAndStatistics) {
    // Static because g_RecordsTexts and the entries keep pointers to these texts after the test
    // returns.
    static const uint8_t earned[] = {1, kTextEnd}, unknown[] = {2, kTextEnd}, trial[] = {3, kTextEnd};
    g_RecordsTexts.titleNames[5] = earned;
    g_RecordsTexts.titleNames[6] = earned;
    g_RecordsTexts.unknownName = unknown;
    g_RecordsTexts.trialNames[2] = trial;
    g_ScoreRecord.titles = int32_t(1u << 5);
    BuildTitleRecordList();
    EXPECT_EQ(g_RecordEntries[5].enabled, 1);
    EXPECT_EQ(g_RecordEntries[5].name, earned);
    EXPECT_EQ(g_RecordEntries[6].enabled, 0);
    EXPECT_EQ(g_RecordEntries[6].name, unknown);  // not earned: the unknown title
    EXPECT_EQ(g_RecordEntries[31].number, 32);

    g_ScoreRecord.trials[2][0] = 0x000100;
    SetupTimeTrialPage();
    EXPECT_EQ(g_RecordEntries[2].unset, 0);
    EXPECT_EQ(g_RecordEntries[2].name, trial);
    EXPECT_EQ(g_RecordEntries[3].unset, 1);
    EXPECT_EQ(g_RecordEntries[7].fade, 8);  // one window a frame
    // A fade of 1 marks a window as started, and such a window ends up at x 320. Entry 1, left as
    // the set-up made it, gets 255 instead.
    g_RecordEntries[0].fade = 1;           // started
    StepRecordItemFades();
    EXPECT_EQ(g_RecordEntries[0].x, 320);
    EXPECT_EQ(g_RecordEntries[1].fade, 255);

    // Ten different values, so each result tells which weapon its row reads.
    g_ScoreRecord.weaponAttacks = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    g_ScoreRecord.openedChests = 26;
    EXPECT_EQ(RecordStatOf(13, 1, 0, 0).value, 11u);  // rows 13..21: weapons 1..9
    EXPECT_EQ(RecordStatOf(21, 1, 0, 0).value, 19u);
    EXPECT_EQ(RecordStatOf(22, 1, 0, 0).value, 10u);  // weapon 0 last
    const RecordStatValue chests = RecordStatOf(3, 1, 0, 0);
    EXPECT_TRUE(chests.percent);
    // 26 chests make 50 percent, so the full count is 52.
    EXPECT_EQ(chests.value, 50u);
    EXPECT_EQ(RecordStatOf(4, 1, 0, 361).value, 100u);
}

}  // namespace
}  // namespace OV::Game
