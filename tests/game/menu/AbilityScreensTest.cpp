/*
 * Tests the ability menus: assigning abilities to buttons, scrolling the list, offering new
 * abilities by kill count, the shortcut pages and the announcement of a learned art. The fixture's
 * frame helpers rebuild the frame, relink the menu's ordering table, run one step of the screen
 * and draw the windows, in that order. Screen state lives in globals such as g_AbilityScreens and
 * g_Arts, so tests set these up directly and read them back. Only one assign list can be open at a
 * time, which is why loops close theirs with Cross before the next pass.
 */
#include "game/menu/AbilityScreens.h"

#include "MenuTestSupport.h"
#include "game/base/ActionTable.h"
#include "game/base/InGameState.h"
#include "game/base/OptionSettings.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/combat/ArtsProgress.h"
#include "game/menu/MenuDrive.h"
#include "game/ui/MenuLists.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/MessageWindows.h"
#include "support/ActorFixture.h"
#include "support/SoundCommandRecorder.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace OV::Game {
namespace {

class AbilityScreensTest : public OV::Test::MenuScreenTest {
protected:
    AbilityScreensTest() : MenuScreenTest({.windows = true}) {}
    // One frame of the assign list with the windows' motion.
    int32_t ListFrame(uint32_t pressed = 0) {
        frame_->Restart();
        LinkMenuOrderingTable();
        // The press goes into both the fresh and the repeat word, and both are zeroed after
        // drawing so that it lasts one frame only.
        g_Pads.pressed = g_Pads.repeat = pressed;
        const int32_t r = StepAbilityAssignList();
        DrawMenuWindows();
        g_Pads.pressed = g_Pads.repeat = 0;
        return r;
    }
    // Steps the list without input until its drawn value reaches 17, for at most 100 frames. A
    // failed ASSERT here returns from this helper only, not from the calling test.
    void UntilActive() {
        for (int i = 0; i < 100 && g_AbilityScreens.list.drawn != 17; ++i) ListFrame();
        ASSERT_EQ(g_AbilityScreens.list.drawn, 17);
    }
    // The argument 0 advances a choice list that is already open; the tests pass 1 to ask whether
    // an offer is due and to open it.
    void ChoiceFrames(int32_t n) {
        for (int i = 0; i < n; ++i) {
            frame_->Restart();
            LinkMenuOrderingTable();
            RunAbilityChoiceList(0);
            UpdateMenuListRows();
            DrawMenuWindows();
        }
    }
};

TEST_F(AbilityScreensTest, AssigningMovesAnAbilityBetweenButtonsAndAgainClears) {
    const uint8_t ids[2] = {24, 25};
    ASSERT_EQ(OpenAbilityAssignList(2, kChainListId, ids), 1);
    EXPECT_EQ(OpenAbilityAssignList(2, kChainListId, ids), 0) << "one list at a time";
    g_OptionSettings.chainBindings = {24, 0, 0, 0};
    // The arguments are list, button and row. Row 0 is ability 24, which leaves button 0 for
    // button 1 because an ability sits on one button at a time. Repeating the same assignment
    // clears it, and the two calls record sounds 35 and 6.
    AssignAbilityToButton(kChainListId, 1, 0);
    EXPECT_EQ(g_OptionSettings.chainBindings, (std::array<uint8_t, 4>{0, 24, 0, 0}));
    AssignAbilityToButton(kChainListId, 1, 0);
    EXPECT_EQ(g_OptionSettings.chainBindings, (std::array<uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(OV::Test::g_RecordedSfx, (std::vector<int32_t>{35, 6}));
    // The defense list keeps its own slots, bytes 16..18 of the settings.
    AssignAbilityToButton(kDefenseListId, 2, 1);
    EXPECT_EQ(g_OptionSettings.defenseBindings[2], 25);
}

TEST_F(AbilityScreensTest, EightRowsDoNotScrollNineScrollBelowRowSix) {
    struct Case {
        int32_t rows, presses, cursor, top;
    };
    std::vector<uint8_t> ids(12);
    for (size_t i = 0; i < ids.size(); ++i) ids[i] = uint8_t(24 + i);
    // The chosen row is top + cursor. With nine rows, seven presses give 1 + 6 = row 7: the cursor
    // holds at 6 while the list scrolls. The eighth press reaches the last row, where the top can
    // go no further and the cursor drops to 7.
    for (const Case& c : {Case{8, 7, 7, 0}, Case{9, 6, 6, 0}, Case{9, 7, 6, 1}, Case{9, 8, 7, 1}, Case{9, 9, 0, 0}, Case{12, 8, 6, 2}}) {  // a fresh press at the end wraps
        // The remembered position is reset so that every case counts its presses from row 0.
        g_MenuCursorMemory.pairs[kChainListId] = {0, 0};
        ASSERT_EQ(OpenAbilityAssignList(c.rows, kChainListId, ids.data()), 1);
        UntilActive();
        for (int32_t p = 0; p < c.presses; ++p) ListFrame(kPadDown), ListFrame();
        EXPECT_EQ(g_AbilityScreens.list.cursor, c.cursor) << c.rows << " rows, " << c.presses << " presses";
        EXPECT_EQ(g_AbilityScreens.list.top, c.top) << c.rows << " rows, " << c.presses << " presses";
        EXPECT_EQ(ListFrame(kPadCross), 1);
        EXPECT_EQ(g_AbilityScreens.list.rows, nullptr);
    }
}

TEST_F(AbilityScreensTest, OffersFollowTheThresholdsAndTheOfferCount) {
    g_AbilityTables.thresholds.fill(10);
    g_Arts.totalKills = 9;
    EXPECT_EQ(RunAbilityChoiceList(1), 1) << "below the next threshold";
    g_Arts.totalKills = 10;
    // Kills now meet the threshold, so the refusal comes from the offer count alone, both at 22
    // and above it.
    for (uint16_t saved : {22, 40}) {
        g_Arts.abilitiesUnlocked = saved;
        EXPECT_EQ(RunAbilityChoiceList(1), 1) << saved << " offered: all offered";
        EXPECT_EQ(RemainingForNextAbility(), 0);
    }
    // Every chain ability known: only the defense heading opens.
    g_Arts.abilitiesUnlocked = 3;
    for (uint8_t id : g_AbilityTables.chain) LearnAction(id);
    for (int32_t k = 0; k < 8; ++k) LearnAction(g_AbilityTables.defense[size_t(k)]);
    ASSERT_EQ(RunAbilityChoiceList(1), 0);
    // A successful offer raises the count by one, from 3 to 4.
    EXPECT_EQ(g_Arts.abilitiesUnlocked, 4);
    EXPECT_EQ(g_AbilityScreens.chainCount, 0);
    EXPECT_EQ(g_AbilityScreens.defenseCount, 3);
    ChoiceFrames(1);
    // The missing chain heading does not hold the screen up: one frame leads to step 3, and the
    // list itself is up at step 5.
    EXPECT_EQ(g_AbilityScreens.choiceStep, 5 - 2);
    ASSERT_NE(GetMenuWindow(1), nullptr);
    EXPECT_NE(GetMenuWindow(1)->state, kWindowFree);
    // Three offered: the list shows two; the last offered waits for a later offer.
    ChoiceFrames(40);
    ASSERT_EQ(g_AbilityScreens.choiceStep, 5);
    EXPECT_EQ(g_MenuList.count, 2);
}

// The shortcuts open their own page straight away: the known abilities of that page's
// table, in page order.
TEST_F(AbilityScreensTest, EachShortcutOpensTheKnownAbilitiesOfItsPage) {
    g_AbilityTables.chainPage = {30, 31, 32};
    g_AbilityTables.defensePage = {40, 41, 42};
    for (uint8_t id : {31, 32, 40, 42}) LearnAction(id);
    struct Case {
        uint8_t kind;
        int32_t listId;
        uint8_t step;
        std::vector<uint8_t> ids;
    };
    // Entry 30 is in the chain page and 41 in the defense page, but neither is learned, so they
    // must be missing from the rows while the others keep their table order.
    for (const Case& c : {Case{7, kChainListId, 6, {31, 32}}, Case{8, kDefenseListId, 7, {40, 42}}}) {
        g_MenuDrive.kind = c.kind;
        uint8_t step = 3;
        for (int i = 0; i < 4; ++i) {
            frame_->Restart();
            LinkMenuOrderingTable();
            RunBattleAbilityScreen(&step);
            DrawMenuWindows();
        }
        EXPECT_EQ(step, c.step);
        EXPECT_EQ(g_AbilityScreens.list.listId, c.listId);
        std::vector<uint8_t> shown;
        for (int32_t r = 0; r < g_AbilityScreens.list.count; ++r) shown.push_back(g_AbilityScreens.list.rows[r].id);
        EXPECT_EQ(shown, c.ids) << "kind " << int(c.kind);
        UntilActive();
        EXPECT_EQ(ListFrame(kPadCross), 1);
    }
}

TEST_F(AbilityScreensTest, AReachedArtIsAnnouncedAndLearned) {
    OV::Test::TestActor player = OV::Test::PlaceTestActor(0);
    player.stats->weapon.blade.category = 3;
    // The art index is the number already learned. With one learned, entry 1 of category 3 needs
    // 20 kills, which is met exactly, and its action id is 180 + 4 * 3 + 1 = 193. Entry 2 needs 40
    // and stays out of reach.
    g_KillThresholds[3][1] = 20;
    g_KillThresholds[3][2] = 40;
    g_Arts.learned[3] = 1;
    g_Arts.weaponKills[3] = 20;
    g_MenuDrive.artReached = 1;
    uint8_t step = 0;
    RunAbilityLearnedScreen(&step);
    EXPECT_EQ(step, 2);
    EXPECT_EQ(IsActionKnown(180 + 4 * 3 + 1), 1);
    EXPECT_EQ(g_Arts.learned[3], 2);
    // Read: any face button goes on; the next art is not reached, so the screen ends.
    GetMessageWindow(kHelpWindow)->typingPosition = kTypingRead;
    g_Pads.pressed = kPadCircle;
    RunAbilityLearnedScreen(&step);
    g_Pads.pressed = 0;
    EXPECT_EQ(step, 1);
    RunAbilityLearnedScreen(&step);
    EXPECT_EQ(step, 3);
    RunAbilityLearnedScreen(&step);
    EXPECT_EQ(step, 5) << "no ability reached";
}

}  // namespace
}  // namespace OV::Game
