/*
 * Polls the menu and title card screens the way a frame loop would and checks their answer codes,
 * the help text on show and the window states. Each test starts from reset game state, with the
 * screen globals pointed into one buffer that the fixture owns. Buttons are simulated by writing
 * g_Pads.pressed before a poll and clearing it afterwards, because a value left there would still
 * read as pressed in the next poll.
 */
#include "game/save/CardScreens.h"

#include "game/base/Pads.h"
#include "game/save/CardImages.h"
#include "game/save/SaveController.h"
#include "game/save/SaveScreenWindows.h"
#include "game/session/GameServices.h"

#include <gtest/gtest.h>

#include <vector>

namespace OV::Game::Save {
namespace {

// The card pages over the card library, which never finds a card.
class CardScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        buffer_.assign(kSaveScreenBufferBytes, 0);
        g_SaveScreenResources.buffer = buffer_.data();
        g_SaveScreenResources.summaries = buffer_.data() + kCardSummaryOffset;
        g_MenuSaveScreen.textBlock = buffer_.data() + kSaveTextBlockOffset;
        g_MenuSaveScreen.textBlockBytes = 4096;
    }
    // Offset of the current help text inside the text block, which tells messages apart without
    // comparing their contents.
    size_t Help() const { return size_t(g_MenuSaveScreen.helpText - g_MenuSaveScreen.textBlock); }
    // Polls until the routine answers (or gives up after `limit` polls).
    template <typename F>
    int32_t Until(F poll, int32_t limit = 200) {
        for (int32_t i = 0; i < limit; ++i) {
            // The windows advance after each poll, the answering one included. A result of 0 from
            // Until means that `limit` polls passed without an answer.
            const int32_t r = poll();
            UpdateMenuSaveWindows(0);
            if (r != 0) return r;
        }
        return 0;
    }
    std::vector<uint8_t> buffer_;
};

TEST_F(CardScreensTest, StatusCheckAndPortScanReportNoCard) {
    StartMenuCardCheck(1 | (1 << 4));
    EXPECT_EQ(Until([] { return StartMenuCardCheck(0); }), -1);
    EXPECT_EQ(Help(), 454u);
    EXPECT_EQ(Until([] { return ScanMenuCardPorts(); }), -2);
}

TEST_F(CardScreensTest, PagesWaitForAButtonAfterTheirErrorAndEndCancelled) {
    EXPECT_EQ(Until([] { return RunMenuCardLoadScreen(1); }, 20), 0);  // waiting on the error
    EXPECT_EQ(Help(), 454u);
    g_Pads.pressed = kPadCross;
    RunMenuCardLoadScreen(1);
    g_Pads.pressed = 0;
    EXPECT_EQ(Until([] { return RunMenuCardLoadScreen(1); }), -1);
    EXPECT_EQ(Until([] { return RunTitleCardSaveScreen(2); }, 20), 0);
}

TEST_F(CardScreensTest, FormatDeclinedAndLoadOfASavedSlotFailsTheCardCheck) {
    RunMenuCardFormatFlow(1);
    EXPECT_EQ(Help(), 1192u);
    int32_t r = 0;
    for (int32_t i = 0; i < 30 && r == 0; ++i) {
        g_Pads.pressed = i == 20 ? kPadCircle : 0;  // Circle on the preselected "no"
        r = RunMenuCardFormatFlow(1);
        UpdateMenuSaveWindows(0);
    }
    g_Pads.pressed = 0;
    EXPECT_EQ(r, -1);
    EXPECT_EQ(Help(), 1372u);

    // Only the first slot gets a summary, so windows[5] stays selectable while windows[6] is
    // dimmed.
    CardSummaryTable()[0].identity = 3;
    CardSummaryTable()[0].generation = 4;
    RunMenuCardLoadFlow(1);
    EXPECT_EQ(g_MenuSaveScreen.windows[5].kind, 0);
    EXPECT_EQ(g_MenuSaveScreen.windows[6].dimmed, 1);  // no saved game there
    EXPECT_EQ(g_MenuSaveScreen.windows[5].dimmed, 0);
    g_Pads.pressed = kPadCircle;
    RunMenuCardLoadFlow(1);
    g_Pads.pressed = 0;
    EXPECT_EQ(Until([] { return RunMenuCardLoadFlow(1); }, 10), 0);  // the check failed: showing it
    EXPECT_EQ(Help(), 956u);
    g_Pads.pressed = kPadCross;
    EXPECT_EQ(RunMenuCardLoadFlow(1), -1);
    g_Pads.pressed = 0;
    EXPECT_EQ(g_MenuSaveScreen.windows[5].state, 0);
}

}  // namespace
}  // namespace OV::Game::Save
