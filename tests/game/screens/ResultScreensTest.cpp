#include "game/screens/ResultScreens.h"

#include "ScreensTestSupport.h"
#include "content/ContentSeams.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/Pads.h"
#include "game/base/ScriptFlags.h"
#include "game/field/ModelTextures.h"
#include "game/observe/SessionObservation.h"
#include "game/screens/ResultSprites.h"
#include "game/screens/ScoreRecords.h"
#include "game/screens/ScoreTally.h"
#include "support/ActorFixture.h"
#include "support/LogCapture.h"
#include "support/ScreenDataBuilder.h"

#include <gtest/gtest.h>

namespace OV::Game {
namespace {

class ResultScreensTest : public OV::Test::ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
        OV::Test::ResultDiscFiles().clear();
        Content::g_ContentSeams.discSectorReader = &OV::Test::ReadResultDiscSectors;
    }
    void TearDown() override {
        Content::ResetContentSeams();
        ScreensTest::TearDown();
    }
    // One game frame of direct screen 15: the screen step, then the disc service.
    int32_t Frame(uint32_t pressed = 0) {
        g_Pads.pressed = pressed;
        OV::Test::ScreensFrame frame;
        const int32_t done = RunResultScreen(&step_);
        ServiceFileLoadSlots();
        return done;
    }
    // Frames until the screen ends (at most limit); returns the frames run.
    int32_t RunUntilDone(int32_t limit, uint32_t pressEvery = 0) {
        for (int32_t i = 1; i <= limit; ++i)
            if (Frame(pressEvery != 0 && i % int32_t(pressEvery) == 0 ? 0x20 : 0) != 0) return i;
        return -1;
    }
    uint8_t step_ = 0;
};

TEST_F(ResultScreensTest, ActionBonusKindAndUnknownKindsEndInTheirFirstCall) {
    SetScriptFlag(182, 3);
    g_ScoreRecord.miscScore = 999950000;
    g_ResultActionCount = 0;
    EXPECT_EQ(Frame(), 0);  // the preparation step: nothing to prepare
    EXPECT_EQ(Frame(), 1);
    EXPECT_EQ(step_, 0);
    EXPECT_EQ(g_ScoreRecord.miscScore, 999999999u);
    EXPECT_EQ(g_ResultActionCount, 0);

    SetScriptFlag(182, 9);
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(Frame(), 1);
    EXPECT_EQ(step_, 0);
    step_ = 7;  // a step the dispatcher does not know changes nothing
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(step_, 7);
}

TEST_F(ResultScreensTest, TrialRecordPlacesTheTimeUploadsItsPictureAndReleasesVram) {
    SetScriptFlag(182, 2);
    SetScriptFlag(196, 1);
    SetScriptFlag(197, 0);  // 0:45.00
    SetScriptFlag(198, 45);
    SetScriptFlag(199, 0);
    SetScriptFlag(0, 2);
    g_ScoreRecord.trials[1] = {0x002D00, 0x003000, 0x800000};
    OV::Test::ResultDiscFiles()[86232] = OV::Test::ResultPictureFile(
        34816, {OV::Test::TimFile(832, 0, 4, 2, 0x1234, 16, 0x7FFF)});
    const int32_t frames = RunUntilDone(2000, 0);
    ASSERT_GT(frames, 0);
    // A tie goes first; the old best moves down, the slowest drops out.
    EXPECT_EQ(g_ScoreRecord.trials[1][0], 0x002D00u | (2u << 24));
    EXPECT_EQ(g_ScoreRecord.trials[1][1], 0x002D00u);
    EXPECT_EQ(g_ScoreRecord.trials[1][2], 0x003000u);
    EXPECT_EQ(g_ResultScreenState.placement, 0);
    // The picture lands at y 256 whatever its own y; the palette's first two entries are cleared.
    EXPECT_EQ(Render::GetSoftwareGpu().VramAt(832, 256), 0x1234);
    EXPECT_EQ(Render::GetSoftwareGpu().VramAt(835, 257), 0x1234);
    EXPECT_EQ(Render::GetSoftwareGpu().VramAt(768, 511), 0);
    EXPECT_EQ(Render::GetSoftwareGpu().VramAt(770, 511), 0x7FFF);
    // The slot is released.
    EXPECT_EQ(g_VramSlotOwners[kResultVramFirstSlot], kPageReleasedNow);
}

// The trace's results_leaving is the ending's results screen's flag: the trial record
// screen holding its full rows (phase 1) with nothing pressed is not leaving.
TEST_F(ResultScreensTest, TheTrialRecordsLaterPhasesAreNotTheResultsScreenLeaving) {
    SetScriptFlag(182, 2);
    SetScriptFlag(196, 0);
    g_ScoreRecord.trials[0] = {0x800000, 0x800000, 0x800000};
    OV::Test::ResultDiscFiles()[86232] = OV::Test::ResultPictureFile(34816, {});
    for (int32_t i = 0; i < 400 && g_ResultScreenState.phase < 1; ++i) ASSERT_EQ(Frame(), 0);
    ASSERT_EQ(g_ResultScreenState.phase, 1);
    EXPECT_FALSE(Observe::ObserveSession(Observe::ObservationSnapshot{})["ending"]["results_leaving"].get<bool>());
    EXPECT_GT(RunUntilDone(2000, 5), 0);
    EXPECT_FALSE(Observe::ObserveSession(Observe::ObservationSnapshot{})["ending"]["results_leaving"].get<bool>())
        << "nor afterwards, back in the field";
}

TEST_F(ResultScreensTest, TrialIndexPastTheEightTrialsEndsAtOnceWithoutWriting) {
    OV::Test::LogCapture log;
    for (int32_t kind : {1, 2}) {
        SetScriptFlag(182, kind);
        SetScriptFlag(196, 8);
        const ScoreRecord before = g_ScoreRecord;
        EXPECT_EQ(RunUntilDone(3), 2) << kind;  // preparation, then the screen
        EXPECT_EQ(std::memcmp(&before, &g_ScoreRecord, sizeof before), 0);
    }
    EXPECT_TRUE(log.Has("trial record: trial 8 is outside the eight trials"));
}

TEST_F(ResultScreensTest, MissingPictureFileStillRunsTheScreen) {
    // No heap room: logged, the screen goes on without its pictures.
    ResetGameHeap();
    OV::Test::LogCapture log;
    SetScriptFlag(182, 6);
    EXPECT_GT(RunUntilDone(400, 70), 0);
    EXPECT_TRUE(log.Has(Core::LogLevel::Error, "result pictures (sector 86315, 34816 bytes): no room in the game heap; shown without them"));
}

TEST_F(ResultScreensTest, TimeGradeAgainstTheReference) {
    struct Case {
        int32_t minutes, seconds, hundredths, reference, offset, grade;
    };
    const Case cases[] = {
        {0, 30, 0, 30, 1, 14},   // exactly the reference: 15 - offset
        {0, 30, 1, 30, 1, 13},   // 0.01 s slower
        {0, 32, 0, 30, 1, 13},   // 2 s slower: still the same step
        {0, 32, 1, 30, 1, 12},   // each further 2 s one lower
        {59, 59, 99, 30, 1, 0},  // never below 0
        {0, 10, 0, 30, 0, 15},   // faster than the reference
        {0, 10, 0, 30, -3, 15},  // never above 15
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeGrade(c.minutes, c.seconds, c.hundredths, c.reference, c.offset), c.grade)
            << c.minutes << ":" << c.seconds << "." << c.hundredths;
}

TEST_F(ResultScreensTest, ReferenceTableLookupTakesTheFirstMatch) {
    const int16_t table[] = {5, 6, 100, 2, 7, 8, 200, 3, 7, 8, 300, 4};
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(table);
    LookUpReferenceTime(bytes, sizeof table, 7, 8);
    EXPECT_EQ(g_ResultScreenState.referenceSeconds, 200);
    EXPECT_EQ(g_ResultScreenState.gradeOffset, 3);
    LookUpReferenceTime(bytes, sizeof table, 8, 7);
    EXPECT_EQ(g_ResultScreenState.referenceSeconds, 600);
    EXPECT_EQ(g_ResultScreenState.gradeOffset, 1);
    LookUpReferenceTime(bytes, 8, 7, 8);  // the table's end bounds the scan
    EXPECT_EQ(g_ResultScreenState.referenceSeconds, 600);
}

TEST_F(ResultScreensTest, ReferenceTimeFirstPressSkipsAheadSecondEnds) {
    SetScriptFlag(182, 4);
    OV::Test::ResultDiscFiles()[86282] = OV::Test::ResultPictureFile(67584, {});
    int32_t frames = 0;
    while (step_ != 2 && frames < 50) Frame(), ++frames;
    ASSERT_EQ(step_, 2);
    Frame();
    Frame();
    EXPECT_EQ(Frame(0x20), 0);
    EXPECT_EQ(g_ResultScreenState.frame, 78);
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(Frame(0x20), 1);
}

TEST_F(ResultScreensTest, TimeGradeScreenPaysTheGradeBonus) {
    SetScriptFlag(182, 5);
    SetScriptFlag(163, 1);  // timed out: 59:59.99
    OV::Test::ResultDiscFiles()[86282] = OV::Test::ResultPictureFile(67584, {});
    g_ScoreRecord.miscScore = 7;
    EXPECT_GT(RunUntilDone(600, 150), 0);
    EXPECT_EQ(GetScriptFlag(162), 59);
    EXPECT_EQ(GetScriptFlag(163), 0);
    EXPECT_EQ(g_ResultScreenState.grade, 0);
    EXPECT_EQ(g_ScoreRecord.miscScore, 107u);
}

TEST_F(ResultScreensTest, TrialTimeClasses) {
    EXPECT_EQ(TrialTimeClass(0x001D63), 0);
    EXPECT_EQ(TrialTimeClass(0x001E00), 1);
    EXPECT_EQ(TrialTimeClass(0x011D63), 2);
    EXPECT_EQ(TrialTimeClass(0x011E00), 3);
    EXPECT_EQ(TrialTimeClass(0x020000), 4);
}

}  // namespace
}  // namespace OV::Game
