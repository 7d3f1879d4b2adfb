/*
 * Checks that entering a room is recorded once, in two bitmaps: one indexed by the room's position
 * in the room list, the other by its area code. A test sets the current zone and room, marks a
 * visit as pending and then asks for it to be recorded.
 */
#include "game/field/MapProgress.h"

#include "game/base/RoomData.h"
#include "game/base/RoomScene.h"
#include "game/session/GameServices.h"
#include "support/HostTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace OV::Game {
namespace {

class MapProgressTest : public ::testing::Test {
protected:
    // The current room's information record carries its area code.
    void SetAreaCode(int16_t area) {
        // The code is a 16-bit value at byte 80 of the record.
        std::memcpy(info_ + 80, &area, 2);
        g_RoomSections.sections[10] = info_;
        g_RoomSections.lengths[10] = sizeof info_;
    }
    uint8_t info_[88] = {};

    void SetUp() override {
        ResetAllGameState();
        g_RoomList[0] = {1, 0};
        g_RoomList[5] = {4, 2};
        g_RoomList[9] = {4, 2};  // a later duplicate never wins
    }
};

TEST_F(MapProgressTest, LookUpTakesTheFirstMatchAndZeroWhenAbsent) {
    EXPECT_EQ(FindRoomListIndex(1, 0), 0);
    EXPECT_EQ(FindRoomListIndex(4, 2), 5);
    // An absent pair gives the same answer as the first entry.
    EXPECT_EQ(FindRoomListIndex(9, 9), 0);
    g_RoomScene.currentZone = 4;
    g_RoomScene.currentRoom = 2;
    EXPECT_EQ(GetCurrentRoomListIndex(), 5);
}

TEST_F(MapProgressTest, OneEntryRecordsTheRoomOnce) {
    g_RoomScene.currentZone = 4;
    g_RoomScene.currentRoom = 2;
    SetAreaCode(40);
    MarkRoomVisited();  // nothing pending
    EXPECT_EQ(g_VisitedRoomBitmap, 0u);

    SetVisitPending();
    MarkRoomVisited();
    // Area code 40 sets bit 40, while list position 5 sets bit 5.
    EXPECT_EQ(g_VisitedRoomBitmap, uint64_t{1} << 40);
    EXPECT_EQ(g_MapProgressBitmap[0], 1u << 5);
    g_VisitedRoomBitmap = 0;
    g_MapProgressBitmap = {};
    // Recording used up the pending mark, so this call leaves the cleared bitmaps empty.
    MarkRoomVisited();
    EXPECT_EQ(g_VisitedRoomBitmap, 0u);
    EXPECT_EQ(g_MapProgressBitmap[0], 0u);
}

TEST_F(MapProgressTest, AMissingPairSetsBitZeroAndABadAreaCodeSetsNoAreaBit) {
    OV::Test::LogRecorder log;
    g_RoomScene.currentZone = 30;
    // The valid codes are 0 to 63, so 64 is the first one outside.
    SetAreaCode(64);
    SetVisitPending();
    MarkRoomVisited();
    EXPECT_EQ(g_VisitedRoomBitmap, 0u);
    EXPECT_EQ(g_MapProgressBitmap[0], 1u);
    EXPECT_EQ(log.Count("map", "room area code 64 is outside the 64 area bits; not recorded"), 1u);
    SetAreaCode(-1);
    SetVisitPending();
    MarkRoomVisited();
    EXPECT_EQ(g_VisitedRoomBitmap, 0u);
}

}  // namespace
}  // namespace OV::Game
