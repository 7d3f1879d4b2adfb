/*
 * Checks the AI's terrain height queries, which read one tile, follow a segment or look at the
 * tiles around an actor. Heights grow downward, so a smaller number is higher ground. Tiles are
 * 128 units wide on a grid of 32 by 32, with the fixture's floor at 640. The tests change
 * occupancy words or heights in the room and then query again.
 */
#include "game/ai/AiHeights.h"

#include "game/ai/RoomAi.h"
#include "game/session/GameServices.h"
#include "support/AiRoomFixture.h"

#include <gtest/gtest.h>

namespace OV::Game {
namespace {

class AiHeightsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        room.Install();
    }
    OV::Test::AiRoomFixture room;
};

TEST_F(AiHeightsTest, HeightWordsReadInTheRawAndFifteenBitForms) {
    struct Case {
        uint16_t word;
        int32_t raw, fifteen;
    };
    // The low ten bits are a signed count of 64 units, so 0x03ff is -1 and gives -64. 0x0100 gives
    // 16384, which is bit 14, and the fifteen-bit form reads that as 16384 - 32768 = -16384.
    // 0x0800 is 2 << 10, two gimmicks that each raise the surface by 128.
    const Case cases[] = {
        {0x0100, 16384, -16384},  // the forms part where bit 14 is the sign
        {0x03ff, -64, -64},
        {0x0800, -256, -256},     // two gimmicks at height 0
        {0x000a, 640, 640},
        {0x200a, 640, 640},       // the fill mark does not change the height
    };
    for (const Case& c : cases) {
        room.Occupancy(3, 4) = c.word;
        EXPECT_EQ(GetAiTileHeightRaw(3, 4), c.raw) << c.word;
        EXPECT_EQ(GetAiTileHeight(3, 4), c.fifteen) << c.word;
        EXPECT_EQ(GetAiTileHeightPacked(PackTile(3, 4)), c.fifteen);
        // X 511 is the last unit of tile 3 and Z 512 the first of tile 4.
        EXPECT_EQ(GetAiHeightAtPosition(3 * 128 + 127, 4 * 128), c.fifteen);
    }
}

TEST_F(AiHeightsTest, TheCheckedFormAnswersZeroOffTheGrid) {
    int32_t out = 1234;
    EXPECT_EQ(TryGetAiTileHeight(32, 0, &out), 0);
    // A refused query leaves the output as it was, so a caller has to look at the return value.
    EXPECT_EQ(out, 1234);
    EXPECT_EQ(TryGetAiTileHeight(31, 0, &out), 1);
    EXPECT_EQ(out, 640);
    EXPECT_DEATH(GetAiTileHeight(32, 0), "Terrain height requires a grid and valid tile \\(32,0\\)");
    EXPECT_DEATH(GetAiTileHeightPacked(PackTile(0, 0x20)), "Terrain height requires a grid and valid tile");
    EXPECT_DEATH(GetAiHeightAtPosition(4096, 0), "Terrain height requires a grid and valid tile \\(32,0\\)");
}

TEST_F(AiHeightsTest, SegmentsMeetTheGroundAtOrBelowItsSurface) {
    // The last two arguments of the query are subtracted from the Y of the end points: 0 - (-640)
    // puts the segment at 640. It runs from X 64 to 1088, so it ends on tile 8.
    const int16_t from[3] = {64, 0, 64}, to[3] = {64 + 16 * 64, 0, 64};
    // The floor is at 640 everywhere: a segment at 640 meets it at its first sample,
    // one a unit above it never does.
    EXPECT_EQ(AiSegmentMeetsTerrain(from, to, -640, -640), 1);
    EXPECT_EQ(AiSegmentMeetsTerrain(from, to, -639, -639), 0);
    room.SetHeight(8, 0, 0);  // a pillar on the way
    EXPECT_EQ(AiSegmentMeetsTerrain(from, to, -639, -639), 1);
    room.Occupancy(8, 0) |= kOccupancyFilled;
    EXPECT_EQ(AiSegmentMeetsTerrain(from, to, -639, -639), 1) << "a filled tile counts as height 0";
    EXPECT_EQ(IsAiPointAboveTerrain(8 * 128, -1, 0), 1);
    EXPECT_EQ(IsAiPointAboveTerrain(8 * 128, 0, 0), 0);
    EXPECT_DEATH(AiSegmentMeetsTerrain(nullptr, to, 0, 0), "Terrain segment query requires both endpoints");
}

TEST_F(AiHeightsTest, SegmentSamplesAndNeighbourHeightsKeepOnlyGroundAboveZero) {
    EXPECT_EQ(SampleAiSegmentHeights(64, 64, 64 + 16 * 128, 64), 0) << "all ground below 0";
    // The result starts at 0 and can only go lower, so the floor at 640 does not count but this
    // tile does.
    room.SetHeight(5, 0, -128);
    EXPECT_EQ(SampleAiSegmentHeights(64, 64, 64 + 16 * 128, 64), -128);
    AiActorState* s = room.AddActor(1, 10, 10);
    EXPECT_EQ(GetLowestPassableNeighbourHeight(s, 0), 0) << "passable neighbours all at positive heights";
    room.SetHeight(10, 9, -192);
    // Cleared so that the second query starts with no neighbour marked as tested by the first.
    g_RoomAiHeader.passableTested = 0;
    EXPECT_EQ(GetLowestPassableNeighbourHeight(s, 0), -192);
}

}  // namespace
}  // namespace OV::Game
