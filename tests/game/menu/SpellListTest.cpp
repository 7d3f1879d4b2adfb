#include "game/menu/SpellList.h"

#include "MenuTestSupport.h"
#include "game/base/ActionTable.h"
#include "game/base/BootImage.h"
#include "game/base/FileLoad.h"
#include "game/base/InGameState.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/base/RoomData.h"
#include "game/field/MapProgress.h"
#include "game/field/MapProgress.h"
#include "game/field/Mechanisms.h"
#include "game/menu/FieldMenuTexts.h"
#include "game/menu/MenuDrive.h"
#include "game/ui/MenuLists.h"
#include "game/ui/MenuWindows.h"
#include "support/ActorFixture.h"
#include "support/RoomFileBuilder.h"
#include "support/SoundCommandRecorder.h"

#include <gtest/gtest.h>

#include <optional>

namespace OV::Game {
namespace {

class SpellListTest : public OV::Test::MenuScreenTest {
protected:
    SpellListTest() : MenuScreenTest({.disc = true}) {}
    void SetUp() override {
        MenuScreenTest::SetUp();
        player_ = OV::Test::PlaceTestActor(0);
        player_.stats->mp = 40;
    }
    void TearDown() override {
        for (const int32_t i : {1, 2, 8}) {
            g_RoomSections.sections[static_cast<size_t>(i)] = nullptr;
            g_RoomSections.lengths[static_cast<size_t>(i)] = 0;
        }
        MenuScreenTest::TearDown();
    }
    // A 4 x 4 room whose tile (0, 0), under the player, is a save point when `on`.
    void StandOnSavePoint(bool on) {
        grid_ = OV::Test::BuildFlatCollisionGrid(4, 4, 100, 50);
        std::vector<uint32_t> words(16, 0);
        words[0] = on ? 0x10000 : 0;
        tiles_ = OV::Test::BuildTileWords(words);
        const TileEventRecord point{0, 0, 0, kSavePointKind, {}, 1, 0};
        events_.assign(reinterpret_cast<const char*>(&point), sizeof point);
        for (auto [i, bytes] : {std::pair{1, &grid_}, std::pair{2, &tiles_}, std::pair{8, &events_}}) {
            g_RoomSections.sections[static_cast<size_t>(i)] = reinterpret_cast<uint8_t*>(bytes->data());
            g_RoomSections.lengths[static_cast<size_t>(i)] = static_cast<uint32_t>(bytes->size());
        }
    }
    std::string grid_, tiles_, events_;
    void UntilClosed() {
        for (int i = 0; i < 300 && g_MenuStatusBlock.status != 2; ++i) Frame();
        ASSERT_EQ(g_MenuStatusBlock.status, 2);
    }
    OV::Test::TestActor player_{};
    // Places 0..34 defined, with room list numbers 100 + p; the current room is the
    // room list's entry 100 + here.
    void Places(int32_t here) {
        for (int32_t p = 0; p < 35; ++p) g_FieldMenuTables.travelPlaces[size_t(p)] = uint32_t(100 + p);
        g_RoomList.fill({1, 1});
        g_RoomList[size_t(100 + here)] = {0, 0};  // the current zone and room
        ASSERT_EQ(GetCurrentRoomListIndex(), 100 + here);
    }
};

TEST_F(SpellListTest, TravelCostGrowsByFourAStepFromTheCurrentPlace) {
    Places(10);
    EXPECT_EQ(FindCurrentTravelPlace(), 10);
    struct Case {
        int32_t place, cost;
    };
    for (const Case& c : {Case{10, 15}, Case{12, 23}, Case{8, 23}, Case{0, 55}, Case{34, 111}})
        EXPECT_EQ(GetTravelPlaceCost(c.place), c.cost) << c.place;
    // Away from every place the distance runs to the table's end, whose last step is free.
    g_RoomList[110] = {1, 1};
    g_RoomList[200] = {0, 0};
    EXPECT_EQ(FindCurrentTravelPlace(), kTravelPlaceCount);
    EXPECT_EQ(GetTravelPlaceCost(46), 15 + 4);
    EXPECT_EQ(GetTravelPlaceCost(47), 15);
}

TEST_F(SpellListTest, TheListOpensWithTheCurrentPlaceUnderTheCursor) {
    struct Case {
        int32_t count, start, cursor, top;
    };
    for (const Case& c : {Case{20, 15, 3, 12}, Case{20, 10, 3, 7}, Case{20, 7, 7, 0}, Case{20, 19, 7, 12},
                          Case{8, 6, 6, 0}, Case{20, 12, 3, 9}, Case{20, 13, 1, 12}}) {
        const TravelListView v = TravelListStart(c.count, c.start);
        EXPECT_EQ(v.cursor, c.cursor) << c.count << " rows, start " << c.start;
        EXPECT_EQ(v.top, c.top) << c.count << " rows, start " << c.start;
        EXPECT_EQ(v.top + v.cursor, c.start);
    }
}

TEST_F(SpellListTest, AChosenPlaceIsPackedForTheTravelRequest) {
    // Room list number 0x1A5, coordinates 0x23 and 0x07 (low five bits 3 and 7), cost 23.
    g_FieldMenuTables.travelPlaces[4] = 0x1A5u | 0x23u << 16 | 0x07u << 24;
    const int32_t r = PackTravelChoice(4, 23);
    const uint32_t value = uint32_t(r - 1);
    EXPECT_EQ(value & 0x1FF, 0x1A5u);
    EXPECT_EQ((value >> 9) & 31, 3u);
    EXPECT_EQ((value >> 14) & 31, 7u);
    EXPECT_EQ(value >> 19, 23u);
}

TEST_F(SpellListTest, TheFifthRowOpensOnlyOnASavePointWithAKnownPlace) {
    ASSERT_TRUE(AllocateMenuWindowBlock());
    struct Case {
        uint8_t rowState, place;
        int32_t savePoint;
        bool restricted;
    };
    for (const Case& c : {Case{1, 1, 1, false}, Case{1, 1, 0, true}, Case{1, 0, 1, true}, Case{2, 1, 1, true}}) {
        g_TravelState.rowState = c.rowState;
        g_TravelState.places[3] = c.place;
        StandOnSavePoint(c.savePoint != 0);
        uint8_t step = 4;
        RunSpellListScreen(&step);
        ASSERT_EQ(g_MenuList.count, 5);
        EXPECT_EQ((g_MenuList.rows[4].value & kRowRestricted) != 0, c.restricted)
            << int(c.rowState) << " " << int(c.place) << " " << c.savePoint;
        CloseMenuList();
    }
    // Without a travel row state there are four rows.
    g_TravelState.rowState = 0;
    uint8_t step = 4;
    RunSpellListScreen(&step);
    EXPECT_EQ(g_MenuList.count, 4);
    CloseMenuList();
}

TEST_F(SpellListTest, ChoosingAPlaceClosesTheMenuWithTheTravelRequest) {
    Places(10);
    LearnAction(1);  // a spell of group 0, so the first category is open
    g_TravelState.rowState = 1;
    g_TravelState.places[10] = 1;
    g_TravelState.places[12] = 1;
    g_TravelState.places[20] = 2;  // known but barred
    g_TravelState.places[3] = 1;   // 15 + 28 = 43: dearer than the 40 MP
    StandOnSavePoint(true);
    ASSERT_EQ(OpenInGameMenu(1 | kMenuFromMainMenu, 0), 1);
    UntilList(5);
    for (int i = 0; i < 4; ++i) Frame(kPadDown), Frame();
    ASSERT_EQ(GetMenuListSelection(), 4);
    Frame(kPadCircle);
    UntilList(4);
    // Places 3, 10, 12, 20 in table order; the current place is under the cursor.
    EXPECT_EQ(GetMenuListSelection(), 1);
    EXPECT_NE(g_MenuList.rows[0].value & kRowRestricted, 0u) << "43 MP with 40 noted";
    EXPECT_NE(g_MenuList.rows[1].value & kRowPalette1, 0u);
    EXPECT_EQ(g_MenuList.rows[2].value & kRowRestricted, 0u);
    EXPECT_NE(g_MenuList.rows[3].value & kRowRestricted, 0u);
    Frame(kPadDown);
    Frame(kPadCircle);
    UntilClosed();
    EXPECT_EQ(g_MenuStatusBlock.followUp, kSpellFollowUpTravel);
    EXPECT_EQ(g_MenuStatusBlock.value, uint32_t(PackTravelChoice(12, 23) - 1));
    EXPECT_EQ(g_MenuDrive.state, kMenuClosed);
}

TEST_F(SpellListTest, ACastClosesTheMenuAndTheResumedMenuReturnsToTheList) {
    // The category reads action group 1; a count beyond the category's six is not followed.
    static const uint8_t group1[] = {20, 21, 22, 23, 24, 25, 26, 27};
    g_ActionGroupLists[1] = group1;
    g_ActionGroupCounts[1] = 8;
    for (int32_t a : {21, 22, 26}) LearnAction(a);
    g_ActionTable.records[22].flags = uint8_t(kCostMp << 1);
    g_ActionTable.records[22].cost = 50;  // more than the player's 40 MP
    ASSERT_EQ(OpenMenuShortcut(2), 1);
    UntilList(2);
    ASSERT_EQ(g_MenuList.count, 2);
    EXPECT_EQ(g_MenuList.rows[0].value & kRowRestricted, 0u);
    EXPECT_NE(g_MenuList.rows[1].value & kRowRestricted, 0u);
    // The unaffordable spell is refused and the list stays.
    Frame(kPadDown);
    OV::Test::g_RecordedSfx.clear();
    Frame(kPadCircle);
    EXPECT_EQ(OV::Test::g_RecordedSfx, (std::vector<int32_t>{7}));
    EXPECT_EQ(g_MenuList.result, kListOpen);
    Frame(kPadUp);
    Frame(kPadCircle);
    UntilClosed();
    EXPECT_EQ(g_MenuStatusBlock.followUp, kSpellFollowUpCast);
    EXPECT_EQ(g_MenuStatusBlock.value, 21u);
    // The game casts, then resumes the menu: the same list, the cursor on the same spell.
    g_MenuStatusBlock.followUp = 0;
    ResumeInterruptedMenu();
    UntilList(2);
    EXPECT_EQ(GetMenuListSelection(), 0);
    // Opened by a shortcut, Cross closes the whole menu.
    Frame(kPadCross);
    UntilClosed();
    EXPECT_EQ(g_MenuStatusBlock.followUp, 0);
    EXPECT_EQ(g_MenuDrive.state, kMenuClosed);
}

// A group list at the end of the battle data whose count runs past it: the list shows
// only the actions inside the data.
TEST_F(SpellListTest, AGroupListRunningPastTheBattleDataShowsWhatLiesInside) {
    uint8_t* list = BattleDataImage + kBattleDataSize - 2;
    list[0] = 20, list[1] = 21;
    g_ActionGroupLists[1] = list;
    g_ActionGroupCounts[1] = 6;
    // Every record known, record 0 too: whatever bytes lay beyond would show as rows.
    for (ActionRecord& record : g_ActionTable.records) record.knownFlags |= kActionKnownBit;
    OV::Test::LogCapture log;
    ASSERT_EQ(OpenMenuShortcut(2), 1);
    UntilList(2);
    EXPECT_EQ(g_MenuList.count, 2);
    EXPECT_TRUE(log.Has(Core::LogLevel::Warn, "action group 1: 6 actions run past the battle data; 2 kept"));
}

TEST_F(SpellListTest, ALeveledSpellIsCastAtThePickedLevel) {
    static const uint8_t group0[] = {0x6A, 0x10};
    g_ActionGroupLists[0] = group0;
    g_ActionGroupCounts[0] = 2;
    for (int32_t a : {0x6A, 0x6B, 0x6C}) LearnAction(a);  // three levels learned, the fourth not
    ASSERT_EQ(OpenMenuShortcut(1), 1);
    UntilList(1);
    Frame(kPadCircle);
    for (int i = 0; i < 100 && g_SpellList.categories[0].subStep != 4; ++i) Frame();
    ASSERT_EQ(g_SpellList.categories[0].subStep, 4);
    EXPECT_EQ(g_SpellList.levelCount, 3);
    for (int i = 0; i < 4; ++i) Frame(kPadRight);  // stops at the last learned level
    EXPECT_EQ(g_SpellList.levelCursor, 2);
    Frame(kPadLeft);
    Frame(kPadCircle);
    UntilClosed();
    EXPECT_EQ(g_MenuStatusBlock.followUp, kSpellFollowUpCast);
    EXPECT_EQ(g_MenuStatusBlock.value, 0x6Bu);
}

}  // namespace
}  // namespace OV::Game
