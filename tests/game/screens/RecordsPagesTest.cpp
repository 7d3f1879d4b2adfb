// The records screen's title, statistics and time-trial pages: list navigation, the
// slide in and out, the trial windows and what they show.

#include "game/screens/RecordsPages.h"

#include "../menu/MenuTestSupport.h"
#include "game/base/InGameState.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/menu/MenuFrame.h"
#include "game/screens/ScoreRecords.h"
#include "game/ui/MenuWindows.h"
#include "support/SoundCommandRecorder.h"

#include <gtest/gtest.h>

#include <optional>

namespace OV::Game {
namespace {

// Each test starts with the menu windows allocated and an empty score record, so it fills in the
// records it needs and picks a page through g_RecordsScreen.pageState.
class RecordsPagesTest : public OV::Test::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        OV::Test::InstallSfxRecorder();
        // Held in an optional so that it is built after MenuTest::SetUp and destroyed before
        // MenuTest::TearDown.
        frame_.emplace();
        ASSERT_TRUE(AllocateMenuWindowBlock());
        g_ScoreRecord = EmptyScoreRecord();
    }
    void TearDown() override {
        frame_.reset();
        MenuTest::TearDown();
    }
    // Runs one frame with the given buttons and returns the page's result. A press goes into both
    // masks, while repeat alone stands for a held button; both are cleared afterwards so that the
    // next frame starts without them.
    int32_t Frame(uint32_t pressed = 0, uint32_t repeat = 0) {
        frame_->Restart();
        g_Pads.pressed = pressed;
        g_Pads.repeat = pressed | repeat;
        const int32_t r = RunRecordsPage();
        DrawMenuFrame();
        g_Pads.pressed = g_Pads.repeat = 0;
        return r;
    }
    std::optional<OV::Test::MenuFrameFixture> frame_;
};

// The chosen entry is top + row, so 32 entries in eight rows give a last top of 24, and 24 + 7 =
// 31. Away from the ends the cursor keeps its row and the list moves under it: from 5 + 6 = 11,
// Down gives 6 + 6 = 12.
TEST_F(RecordsPagesTest, EightRowListNavigationJumpsAtBothEnds) {
    struct Case {
        const char* name;
        uint8_t top, row;
        uint32_t pressed, repeat;
        uint8_t wantTop, wantRow;
    };
    const Case cases[] = {
        {"Up at the first row jumps to the last page", 0, 0, kPadUp, 0, 24, 7},
        {"a repeated Up there does not", 0, 0, 0, kPadUp, 0, 0},
        {"Down from the first row", 0, 0, 0, kPadDown, 0, 1},
        {"Down at the last row jumps to the first", 24, 7, kPadDown, 0, 0, 0},
        {"a repeated Up from the last row", 24, 7, 0, kPadUp, 24, 6},
        {"Up scrolls once the cursor is on row 1", 3, 1, 0, kPadUp, 2, 1},
        {"Up from row 1 at the top", 0, 1, 0, kPadUp, 0, 0},
        {"Down scrolls from row 6", 5, 6, 0, kPadDown, 6, 6},
        {"Down reaches row 7 at the last top", 24, 6, 0, kPadDown, 24, 7},
        {"Up and Down together move up", 2, 3, 0, kPadUp | kPadDown, 2, 2},
    };
    for (const Case& c : cases) {
        uint8_t top = c.top, row = c.row;
        g_Pads.pressed = c.pressed;
        g_Pads.repeat = c.pressed | c.repeat;
        EXPECT_FALSE(NavigateRecordsList(32, top, row)) << c.name;
        EXPECT_EQ(top, c.wantTop) << c.name;
        EXPECT_EQ(row, c.wantRow) << c.name;
    }
    // Emptied so that the one sound expected below can come only from Triangle.
    OV::Test::g_RecordedSfx.clear();
    uint8_t top = 4, row = 4;
    g_Pads.pressed = g_Pads.repeat = kPadTriangle;
    // The helper starts the exit itself: it sets the exit code and moves pageState from 5, where
    // the title page takes input, to 6, its slide out.
    g_RecordsScreen.pageState = 5;
    EXPECT_TRUE(NavigateRecordsList(32, top, row));
    EXPECT_EQ(g_RecordsScreen.exitCode, 1);
    EXPECT_EQ(g_RecordsScreen.pageState, 6);
    EXPECT_EQ(OV::Test::g_RecordedSfx, std::vector<int32_t>{6});
    g_Pads.pressed = g_Pads.repeat = 0;
}

TEST_F(RecordsPagesTest, APageSlidesInBeforeInputAndOutBeforeHandingBack) {
    g_ScoreRecord.titles = 0x5;  // titles 1 and 3
    g_RecordsScreen.pageState = 4;
    Frame();
    EXPECT_EQ(g_RecordsScreen.pageState, 5);
    EXPECT_EQ(g_RecordEntries[0].enabled, 1);
    EXPECT_EQ(g_RecordEntries[1].enabled, 0);
    // The first frame set the page up; eight more bring slide to 8, and the tenth frame is the
    // first to act on a button.
    for (int i = 0; i < 8; ++i) {
        Frame(kPadCross);  // ignored while it slides in
        EXPECT_EQ(g_RecordsScreen.pageState, 5) << i;
    }
    EXPECT_EQ(g_RecordsScreen.slide, 8);
    Frame(0, kPadDown);
    EXPECT_EQ(g_RecordsCursor[1], 1);
    // Earned titles light up when selected; others do not.
    EXPECT_EQ(g_RecordEntries[1].fade, 0);
    Frame(0, kPadDown);
    EXPECT_EQ(g_RecordEntries[2].fade, 8);
    Frame(kPadCross);
    EXPECT_EQ(g_RecordsScreen.exitCode, 0);
    // The bound of 20 ends the loop even if the page stays in state 6.
    int32_t frames = 0, r = 0;
    while (g_RecordsScreen.pageState == 6 && frames < 20) r = Frame(), ++frames;
    EXPECT_EQ(frames, 8);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(g_RecordsScreen.pageState, 1) << "back to the score page";

    // Triangle on the statistics page leaves the menu.
    g_RecordsScreen.pageState = 7;
    // One frame of set-up and eight of sliding, as on the title page, so that Triangle reaches a
    // page that takes input.
    for (int i = 0; i < 9; ++i) Frame();
    Frame(kPadTriangle);
    r = 0;
    // Stops at the first nonzero result, so r keeps what the page handed back: 2 for exit code 1,
    // against 0 for the Cross exit above.
    for (int i = 0; i < 20 && r == 0; ++i) r = Frame();
    EXPECT_EQ(r, 2);
    EXPECT_EQ(g_RecordsScreen.exitCode, 1);
}

TEST_F(RecordsPagesTest, TrialWindowsStartOneAFrameAndShowTimesOrDashes) {
    OV::Test::InstallLabelFont();
    // Minutes, seconds and hundredths take a byte each below the round: 0x01, 0x1E = 30 and 0x05.
    g_ScoreRecord.trials[2][0] = 1u << 24 | 0x011E05;  // round 2, 01:30:05
    g_RecordsScreen.pageState = 10;
    Frame();
    EXPECT_EQ(g_RecordsScreen.pageState, 11);
    // Windows 10 to 17 belong to trials 0 to 7. This frame starts window 10, and the seven frames
    // further down bring in the rest up to 17.
    Frame();
    EXPECT_NE(GetMenuWindow(10)->state, kWindowFree);
    EXPECT_EQ(GetMenuWindow(11)->state, kWindowFree);
    EXPECT_EQ(GetMenuWindow(10)->restricted, 1) << "trial 0 has no time";
    for (int i = 0; i < 7; ++i) Frame();
    EXPECT_NE(GetMenuWindow(17)->state, kWindowFree);
    EXPECT_EQ(GetMenuWindow(12)->restricted, 0);
    for (int i = 0; i < 40; ++i) Frame();
    // Up from trial 0 wraps to 7, Down back to 0 and on to 2.
    Frame(0, kPadUp);
    EXPECT_EQ(g_RecordsCursor[6], 7);
    Frame(0, kPadDown), Frame(0, kPadDown), Frame(0, kPadDown);
    EXPECT_EQ(g_RecordsCursor[6], 2);
    EXPECT_EQ(GetMenuWindow(12)->selected, 1);

    // The selected trial's first time in grey, the two others as dark dashes, and
    // its reference time.
    frame_->Restart();
    // Called directly, not through Frame(), so that the fixture draws this frame and its label
    // runs can be read back.
    RunRecordsPage();
    frame_->Draw();
    int32_t dashes = 0;
    bool time = false, reference = false;
    for (const auto& run : OV::Test::LabelRuns(frame_->Head())) {
        // A run without glyphs shows nothing and must not count as a dash or a time.
        if (run.glyphs == 0) continue;
        if (run.colour == 0x505050) ++dashes;
        // The upper half of firstPosition is the signed y. Eight glyphs are the length of a time
        // such as 01:30:05.
        if (run.colour == 0x808080 && run.glyphs == 8 && int16_t(run.firstPosition >> 16) == 50) time = true;
        if (int16_t(run.firstPosition >> 16) == 158) reference = true;
    }
    EXPECT_EQ(dashes, 2);
    EXPECT_TRUE(time);
    EXPECT_TRUE(reference);

    // Leaving slides the started windows out, then hides them.
    Frame(kPadCross);
    EXPECT_EQ(GetMenuWindow(10)->targetX, 320);
    int32_t r = 0;
    for (int i = 0; i < 20 && g_RecordsScreen.pageState == 12; ++i) r = Frame();
    EXPECT_EQ(r, 0);
    EXPECT_EQ(g_RecordsScreen.pageState, 1);
}

}  // namespace
}  // namespace OV::Game
