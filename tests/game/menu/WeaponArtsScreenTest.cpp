#include "game/menu/WeaponArtsScreen.h"

#include "MenuTestSupport.h"
#include "game/base/ActionTable.h"
#include "game/base/FileLoad.h"
#include "game/base/InGameState.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/combat/ArtsProgress.h"
#include "game/menu/MenuDrive.h"
#include "game/ui/MenuLists.h"
#include "support/ActorFixture.h"

#include <gtest/gtest.h>

#include <optional>

namespace OV::Game {
namespace {

class WeaponArtsScreenTest : public OV::Test::MenuScreenTest {
protected:
    WeaponArtsScreenTest() : MenuScreenTest({.disc = true, .sfx = false}) {}
    void SetUp() override {
        MenuScreenTest::SetUp();
        player_ = OV::Test::PlaceTestActor(0);
        player_.actor->weaponClass = 3;
        player_.actor->stance = 1;  // weapon drawn: arts can be used
        player_.stats->mp = 40;
        model_.fill(0);
        model_[10] = 0x80;  // the player's model is in place
        player_.actor->model = model_.data();
        Learn(192), Learn(194);     // arts 0 and 2 of category 3
    }
    // A known art that costs 10 HP.
    static void Learn(int32_t action) {
        ActionRecord& r = g_ActionTable.records[size_t(action)];
        r.knownFlags |= kActionKnownBit;
        r.flags = uint8_t(kCostHp << 1);
        r.cost = 10;
    }
    void Choose(int32_t row) {
        while (GetMenuListSelection() < row) Frame(kPadDown), Frame();
        Frame(kPadCircle);
    }
    OV::Test::TestActor player_{};
    std::array<uint8_t, 64> model_{};
};

TEST_F(WeaponArtsScreenTest, KillsStillNeededForTheNextArt) {
    struct Case {
        int32_t category, learned, kills, threshold, expected;
    };
    const Case cases[] = {
        {3, 0, 3, 10, 7},   {3, 1, 50, 40, 0},  // kills beyond the threshold show 0
        {10, 2, 5, 6, 1},   // category 10 is entry 0
        {3, 4, 0, 10, -1},  // all four learned: no line
        {3, 9, 0, 10, -1},  // a saved count above 4 counts as all learned
        {0, 0, 0, 10, -1},  {11, 0, 0, 10, -1},
    };
    for (const Case& c : cases) {
        const size_t i = size_t(c.category % 10);
        g_Arts.learned[i] = uint8_t(c.learned);
        g_Arts.weaponKills[i] = uint16_t(c.kills);
        if (c.learned < 4) g_KillThresholds[i][size_t(c.learned)] = uint16_t(c.threshold);
        EXPECT_EQ(ArtsKillsToNext(c.category), c.expected) << c.category << " " << c.learned;
    }
}

TEST_F(WeaponArtsScreenTest, TheListHoldsTheKnownArtsAndTheCategoryRow) {
    g_Arts.learned[3] = 2;
    g_KillThresholds[3][2] = 30;
    g_Arts.weaponKills[3] = 12;
    g_ActionTable.records[194].cost = 200;  // more HP than the player has
    ASSERT_EQ(OpenInGameMenu(2 | kMenuFromMainMenu, 0), 1);
    UntilList(3);
    EXPECT_EQ(g_WeaponArts.rowActions[0], 192);
    EXPECT_EQ(g_WeaponArts.rowActions[1], 194);
    EXPECT_EQ(g_WeaponArts.rowActions[2], kArtsCategoryRow);
    EXPECT_EQ(g_MenuList.rows[0].value & kRowRestricted, 0u);
    EXPECT_NE(g_MenuList.rows[1].value & kRowRestricted, 0u) << "cannot be afforded";
    EXPECT_NE(g_MenuList.rows[2].value & kRowSecondColour, 0u);
    EXPECT_EQ(g_MenuList.listNumber, 3 + 11);

    // "NEXT" 18 under the three rows once the slide is over.
    for (int i = 0; i < 12; ++i) Frame();
    frame_->Restart();
    UpdateInGameMenu();
    frame_->Draw();
    bool next = false;
    for (const auto& run : OV::Test::LabelRuns(frame_->Head()))
        next |= run.glyphs == 4 && run.firstPosition == PackScreenXY(206, 50 + 16 * 3);
    EXPECT_TRUE(next);

    // Choosing the first art closes the whole menu and leaves the action to use.
    Frame(kPadCircle);
    for (int i = 0; i < 100 && g_MenuStatusBlock.status != 2; ++i) Frame();
    EXPECT_EQ(g_MenuStatusBlock.status, 2);
    EXPECT_EQ(g_MenuStatusBlock.followUp, kArtsFollowUpUse);
    EXPECT_EQ(g_MenuStatusBlock.value, 192u);
    EXPECT_EQ(g_MenuDrive.resumeStep, 5);
}

TEST_F(WeaponArtsScreenTest, TheCategoryListSwitchesOrKeepsTheCategory) {
    ASSERT_EQ(OpenInGameMenu(2 | kMenuFromMainMenu, 0), 1);
    UntilList(3);
    // The category list: none known in category 1 (disabled), the current one marked.
    Choose(2);
    UntilList(10);
    EXPECT_EQ(g_MenuList.listNumber, 22);
    EXPECT_NE(g_MenuList.rows[0].value & kRowRestricted, 0u);
    EXPECT_NE(g_MenuList.rows[2].value & kRowPalette1, 0u);
    // Back keeps category 3.
    Frame(kPadCross);
    UntilList(3);
    EXPECT_EQ(g_WeaponArts.category, 3);
    // Choosing category 5 lists its one known art.
    Learn(180 + 4 * 5 + 1);
    Choose(2);
    UntilList(10);
    Choose(4);
    UntilList(2);
    EXPECT_EQ(g_WeaponArts.category, 5);
    EXPECT_EQ(g_WeaponArts.rowActions[0], 201);
    EXPECT_EQ(g_WeaponArts.rowActions[1], kArtsCategoryRow);
}

TEST_F(WeaponArtsScreenTest, TheRestrictionWordDisablesEveryRow) {
    ASSERT_EQ(OpenInGameMenu(2 | kMenuFromMainMenu, 0), 1);
    g_MenuDrive.availability = 0x100;
    UntilList(3);
    for (int32_t r = 0; r < 3; ++r) EXPECT_NE(g_MenuList.rows[r].value & kRowRestricted, 0u) << r;
}

TEST_F(WeaponArtsScreenTest, AWeaponClassOutsideTheCategoriesShowsNoArts) {
    OV::Test::LogCapture log;
    player_.actor->weaponClass = 11;
    ASSERT_EQ(OpenInGameMenu(2 | kMenuFromMainMenu, 0), 1);
    UntilList(1);
    EXPECT_EQ(g_WeaponArts.rowActions[0], kArtsCategoryRow);
    EXPECT_TRUE(OV::Test::Logged(log, "outside 1..10"));
}

}  // namespace
}  // namespace OV::Game
