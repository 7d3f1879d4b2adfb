/*
 * Checks the score tally from its parts up to the whole result screen, then the ending rank and
 * the record kept of a clear. The code under test works mostly on shared globals, so a test fills
 * them first and inspects them afterwards. The fixture supplies the heap, the disc files and the
 * player actor that the screen relies on. Screen tests step one frame at a time, each with its own
 * drawing frame, under a frame limit so that a stuck screen fails instead of hanging.
 */
#include "game/screens/ScoreTally.h"

#include "ScreensTestSupport.h"
#include "content/ContentSeams.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/Pads.h"
#include "game/base/ScriptFlags.h"
#include "game/base/ViewContext.h"
#include "game/field/MapProgress.h"
#include "game/screens/ResultScreens.h"
#include "game/screens/ScoreRecords.h"
#include "support/ActorFixture.h"
#include "support/ScreenDataBuilder.h"

#include <gtest/gtest.h>

namespace OV::Game {
namespace {

class ScoreTallyTest : public OV::Test::ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // Comes after the base SetUp, which resets all game state.
        InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
        OV::Test::ResultDiscFiles().clear();
        Content::g_ContentSeams.discSectorReader = &OV::Test::ReadResultDiscSectors;
        player_ = OV::Test::PlaceTestActor(0);
        g_PlayerActor = player_.actor;
    }
    void TearDown() override {
        // The global only borrows the fixture's actor, so it is cleared before the fixture goes
        // away.
        g_PlayerActor = nullptr;
        Content::ResetContentSeams();
        ScreensTest::TearDown();
    }
    OV::Test::TestActor player_{};
};

TEST_F(ScoreTallyTest, BonusRowFollowsTheWeakestAttribute) {
    struct Case {
        int32_t strength, intelligence, agility, row;
    };
    // A tie goes to the earlier attribute in the order strength, intelligence, agility: {12, 10,
    // 10} gives row 1, not 2.
    const Case cases[] = {{10, 10, 10, 0}, {9, 10, 10, 0}, {12, 10, 10, 1}, {12, 10, 11, 1}, {12, 11, 10, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(TallyBonusRow(c.strength, c.intelligence, c.agility), c.row)
            << c.strength << " " << c.intelligence << " " << c.agility;
}

TEST_F(ScoreTallyTest, BonusesRaiseBaseAndCurrentValuesUpTo999) {
    player_.stats->strength = {998, 997};
    player_.stats->maximumHp = 500;
    // Current HP starts above the maximum of 500 to show that its limit is 999, not maximumHp: 998
    // + 3 is cut to 999.
    player_.stats->hp = 998;
    ApplyTallyBonus({13, 3});
    ApplyTallyBonus({16, 3});
    ApplyTallyBonus({99, 5});  // an unknown kind adds nothing
    EXPECT_EQ(player_.stats->strength.current, 999);
    EXPECT_EQ(player_.stats->strength.base, 999);
    EXPECT_EQ(player_.stats->maximumHp, 503);
    EXPECT_EQ(player_.stats->hp, 999);
}

TEST_F(ScoreTallyTest, ReelStopsOnlyWithAnEntryCentred) {
    // An entry spans 16 positions and is centred at offset 8. 200 is already centred (12 * 16 +
    // 8), yet the reel must still slow from 40 to 8 before it may stop.
    for (uint8_t start : {uint8_t(0), uint8_t(3), uint8_t(200), uint8_t(255)}) {
        g_ResultScreenState.phase = 1;
        g_ResultScreenState.reelSpeed = 40;
        g_ResultScreenState.reelPosition = start;
        g_ResultScreenState.frame = 400;
        int32_t frames = 0;
        while (g_ResultScreenState.phase == 1 && frames < 1000) {
            OV::Test::ScreensFrame frame;
            RunScoreTallyScreen();
            ++frames;
        }
        EXPECT_EQ(g_ResultScreenState.phase, 2) << int(start);
        EXPECT_EQ(g_ResultScreenState.reelPosition & 15, 8) << int(start);
        EXPECT_EQ(g_ResultScreenState.reelSpeed, 8) << int(start);
    }
}

TEST_F(ScoreTallyTest, TallyKindScoresRanksAndPaysTheChosenBonus) {
    OV::Test::ResultDiscFiles()[86183] = OV::Test::ResultPictureFile(100352, {});
    SetScriptFlag(182, 0);
    SetScriptFlag(0, 1);
    g_ScoreRecord.classKills[4] = 10;  // 1,000 points
    g_ScoreRecord.completionMinutes = 700;
    g_ResultActionCount = 1001;  // no action bonus, never the cap
    // The mask holds bits 22 and 23 while the bitmap below holds only bit 23, so a mapCompletion
    // of 2 proves that both were counted.
    g_MapCompletionMask[1] = 0x00C00000;
    g_MapProgressBitmap[1] = 0x00800000;  // bit 23 also marks bit 22
    player_.stats->strength = {50, 50};
    // Intelligence is the lowest, which selects bonus row 1.
    player_.stats->intelligence = {40, 40};
    player_.stats->agility = {60, 60};
    // A copy, because the bonus is paid into the same stats object.
    const ActorStats before = *player_.stats;
    uint8_t step = 0;
    int32_t frames = 0;
    bool shownAtOnce = false;
    for (; frames < 5000; ++frames) {
        // A press lasts one frame and comes on frames 59, 119, 179 and so on.
        g_Pads.pressed = frames % 60 == 59 ? 0x20 : 0;
        OV::Test::ScreensFrame frame;
        // Sampled before the call, which can change the step, phase and frame.
        const bool countingUp = step == 2 && g_ResultScreenState.frame < 200 && g_ResultScreenState.phase == 0;
        const int32_t done = RunResultScreen(&step);
        if (countingUp && g_Pads.pressed != 0) shownAtOnce = g_TallyResult.shownScore == g_TallyResult.score;
        ServiceFileLoadSlots();
        if (done != 0) break;
    }
    ASSERT_LT(frames, 5000);
    EXPECT_TRUE(shownAtOnce);  // Circle during the count shows the final values
    EXPECT_EQ(g_TallyResult.score, 101000u);
    EXPECT_EQ(g_TallyResult.rank, 15);
    EXPECT_EQ(g_ScoreRecord.miscScore, 0u);
    EXPECT_EQ(g_ScoreRecord.mapCompletion, 2u);
    // 200 / 361 is below 1 and is truncated; rounding would give 1.
    EXPECT_EQ(g_TallyResult.percent, 0u);  // 2 of 361
    EXPECT_EQ(g_TallyResult.bonusRow, 1);
    // The shift drops the offset within the entry: a reel resting at 40 picks entry 2.
    const TallyBonus& bonus = kTallyBonusTable[1][size_t(g_ResultScreenState.reelPosition >> 4)];
    const ActorStats& after = *player_.stats;
    // The reel decides which stat is raised, so the gains are summed; a bonus paid twice or not at
    // all would change the total.
    const int32_t gained = (after.strength.base - before.strength.base) + (after.agility.base - before.agility.base) +
                           (after.intelligence.base - before.intelligence.base) +
                           (after.maximumHp - before.maximumHp) + (after.maximumMp - before.maximumMp);
    EXPECT_EQ(gained, bonus.amount);
}

TEST_F(ScoreTallyTest, EndingRankTakesTheFirstRowReachedOrKeepsThePrevious) {
    g_EndingRankTitleCounts = {16, 12, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    g_EndingRankScores = {100, 80, 60, 50, 40, 30, 20, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    // The first argument counts by its set bits, and a row needs both its title count and its
    // score. 0xFFFF has 16 and reaches row 0; 0x7FFF has 15, misses row 0 and takes row 1, which
    // needs 12 and 80.
    EXPECT_EQ(EndingRankOf(0xFFFF, 100, 9), 0);
    EXPECT_EQ(EndingRankOf(0x7FFF, 100, 9), 1);
    // With no titles, rows 0 to 2 are out of reach; row 3 needs none and 55 covers its score of
    // 50.
    EXPECT_EQ(EndingRankOf(0, 55, 9), 3);
    EXPECT_EQ(EndingRankOf(0, 1, 9), 9);  // no row reached
}

TEST_F(ScoreTallyTest, CompletionRecordKeepsTheBestTimeAndStartsTheNextRound) {
    g_PlayTime.hours = 2;
    g_PlayTime.minutes = 5;
    SetScriptFlag(0, 3);
    // Flags 15 and 16 sit on either side of the reset boundary: 15 survives the new round, 16 and
    // above are expected to be cleared.
    SetScriptFlag(15, 7);
    SetScriptFlag(16, 7);
    SetScriptFlag(1000, 1);
    g_MapProgressBitmap[3] = 1;
    g_VisitedRoomBitmap = 5;
    g_StartLocation = {9, 9, 0, 0, 0, 0};
    // Zero means no time recorded yet, so it must not win as the smallest: 2 hours 5 minutes is
    // stored as 125.
    g_ScoreRecord.completionMinutes = 0;
    // Returns the next round: flag 0 held 3, which becomes the clear count, and the result is 4.
    EXPECT_EQ(RecordEndingClearAlt(), 4);
    EXPECT_EQ(g_ScoreRecord.completionMinutes, 125u);
    EXPECT_EQ(g_ScoreRecord.clearCount, 3u);
    EXPECT_NE(g_ScoreRecord.titles & (1 << 1), 0);  // under 600 minutes
    EXPECT_EQ(GetScriptFlag(15), 7);
    EXPECT_EQ(GetScriptFlag(16), 0);
    EXPECT_EQ(GetScriptFlag(1000), 0);
    EXPECT_EQ(GetScriptFlag(1), 1);  // the difficulty byte, then the second-completion byte
    EXPECT_EQ(GetScriptFlag(2), 0);
    EXPECT_EQ(g_MapProgressBitmap[3], 0u);
    EXPECT_EQ(g_VisitedRoomBitmap, 0u);
    EXPECT_EQ(g_CompletionMarker, 1);
    EXPECT_EQ(g_StartLocation.zone, 1);
    EXPECT_EQ(g_StartLocation.room, 0);

    // A slower clear keeps the best time; the round stops at 99.
    g_PlayTime.hours = 3;
    SetScriptFlag(0, 99);
    RecordEndingClear();
    EXPECT_EQ(g_ScoreRecord.completionMinutes, 125u);
    EXPECT_EQ(g_ScoreRecord.clearCount, 3u);
    EXPECT_EQ(GetScriptFlag(0), 99);
    // The earlier call left this byte at 0.
    EXPECT_EQ(GetScriptFlag(2), 1);
}

}  // namespace
}  // namespace OV::Game
