#include "game/menu/SpellList.h"

#include "MenuTestSupport.h"
#include "game/field/MapProgress.h"
#include "game/menu/FieldMenuTexts.h"

#include <gtest/gtest.h>

namespace OV::Game {
namespace {

class SpellListTest : public OV::Test::MenuTest {
protected:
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

}  // namespace
}  // namespace OV::Game
