/*
 * Tests how crates slide, fall, stack, settle and hold up actors, in a room of 8 by 8 tiles. The
 * fixture resets the game state, parses a built room file for the floor, and owns the crates that
 * g_GimmickTable points to. A test places crates, starts a motion by a push or by setting
 * motionState, then steps UpdateGimmickMotion one tick at a time. Height is negative upwards, so a
 * crate standing on the floor at 0 has its top at -128.
 */
#include "game/field/Crates.h"

#include "game/ai/AiRecords.h"
#include "game/base/GameHeap.h"
#include "game/base/RoomData.h"
#include "game/field/Actors.h"
#include "game/field/Locomotion.h"
#include "game/field/Terrain.h"
#include "game/session/GameServices.h"
#include "support/ActorFixture.h"
#include "support/LogCapture.h"
#include "support/RoomFileBuilder.h"

#include <gtest/gtest.h>

namespace OV::Game {
namespace {

class CratesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
        // 8 x 8 tiles at height 0; tile (6, 2) is 16 lower.
        std::vector<uint8_t> bytes(64, 50);
        bytes[6 + 2 * 8] = 49;
        OV::Test::RoomFileSpec spec;
        spec.sections[1] = OV::Test::BuildTileHeightGrid(8, 8, 100, bytes);
        spec.sections[2] = OV::Test::BuildTileWords(std::vector<uint32_t>(64, 0));
        file_ = OV::Test::BuildRoomFile(spec);
        std::span<const uint8_t> view(reinterpret_cast<const uint8_t*>(file_.data()), file_.size());
        RoomFileHeader header{};
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a floor that
        // did not parse.
        ASSERT_TRUE(CheckRoomFile(view, "ROOM.MPD", &header));
        ASSERT_EQ(ParseRoomSections(0, view.subspan(header.pairs[kRoomPairData].offset)), 1);
    }
    // Puts a crate at the centre of a tile, replacing what the slot held. The links start at -1
    // because 0 is a valid slot. Tile (3, 2) gives x = 448, z = 320 and tilePosition 0x00020003,
    // which all name the same place.
    Gimmick& Crate(int32_t slot, int32_t tileX, int32_t tileZ, int16_t y = 0, uint32_t kind = 5) {
        Gimmick& g = crates_[static_cast<size_t>(slot)];
        g = {};
        g.present = 1;
        g.carrier = g.restsOn = -1;
        g.flags = kind;
        g.stackKind = static_cast<uint8_t>(kind);
        g.x = static_cast<int16_t>(tileX * 128 + 64), g.z = static_cast<int16_t>(tileZ * 128 + 64), g.y = y;
        g.tileX = static_cast<uint8_t>(tileX), g.tileZ = static_cast<uint8_t>(tileZ);
        g.tilePosition = static_cast<uint32_t>(tileX | tileZ << 16);
        g_GimmickTable[static_cast<size_t>(slot)] = &g;
        return g;
    }
    // The frame limit makes a motion that never ends fail the checks instead of hanging the test.
    void Run(Gimmick& g, int frames) {
        for (int i = 0; i < frames && g.motionState != 0; ++i) UpdateGimmickMotion(&g, 1);
    }
    std::array<Gimmick, 16> crates_{};
    std::string file_;
};

TEST_F(CratesTest, APushSlidesAlongTilesAndStopsBeforeALowerFloor) {
    Gimmick& crate = Crate(0, 2, 2);
    // The player two tiles west of it, facing east (+x).
    const OV::Test::TestActor player = OV::Test::PlaceTestActor(0, {.x = 1 * 128 + 64, .z = 2 * 128 + 64, .facing = 3072});
    ASSERT_EQ(FindGimmickAhead(0), 0);
    PushGimmick(0);
    EXPECT_EQ(crate.motionState, kGimmickPushed);
    EXPECT_EQ(g_CratePush.pushedGimmick, 0);
    EXPECT_EQ(CountMovingGimmicks(), 1);
    Run(crate, 200);
    EXPECT_EQ(crate.motionState, 0);
    // From x = 320 to 704 is three whole tiles; the next tile, 6, is the lower one.
    EXPECT_EQ(crate.x, 5 * 128 + 64) << "stopped at the centre before the tile 16 lower";
    EXPECT_EQ(crate.tileX, 5);
    EXPECT_EQ(CountMovingGimmicks(), 0);
    (void)player;
}

TEST_F(CratesTest, CratesOfOneKindStackAndOthersDoNot) {
    Crate(0, 3, 3);
    Gimmick& same = Crate(1, 3, 3, -300);
    same.motionState = kGimmickFalling;
    static NavTileGrid nav{};
    static GimmickOccupancyGrid occupancy{};
    occupancy = {};
    g_NavTileGrid = &nav;
    g_GimmickOccupancyGrid = &occupancy;
    Run(same, 100);
    EXPECT_EQ(same.y, -128);
    EXPECT_EQ(same.restsOn, 0) << "stacked";
    EXPECT_EQ(occupancy.cells[3][3], 2 * 1024) << "a stacked crate counts twice on its tile";
    // The second pair falls with both grid pointers null, so landing has to work without the grids
    // too.
    g_NavTileGrid = nullptr;
    g_GimmickOccupancyGrid = nullptr;
    Crate(2, 4, 4, 0, 5);
    Gimmick& other = Crate(3, 4, 4, -300, 6);
    other.motionState = kGimmickFalling;
    Run(other, 100);
    EXPECT_EQ(other.y, -128) << "lands on it";
    EXPECT_EQ(other.restsOn, -1) << "but a different kind does not stack";
    // Releasing the bottom crate lets the stacked one fall.
    ReleaseGimmickSlot(0);
    EXPECT_EQ(g_GimmickTable[0], nullptr);
    EXPECT_EQ(same.motionState, kGimmickFalling);
    // With slot 0 gone nothing holds the crate at -128, so it drops the last 128 units to the
    // floor.
    Run(same, 100);
    EXPECT_EQ(same.y, 0);
}

TEST_F(CratesTest, ACountingCrateSettlesWhenItsLandingsCountDownToOne) {
    Gimmick& crate = Crate(0, 3, 3, -50, 1);
    // The landing count sits in bits 8 to 15, above the kind: 1 | 3 << 8 = 0x301.
    crate.flags |= 3u << 8;
    const uint16_t expected[] = {kGimmickAtRest, kGimmickSettleCountdown, kGimmickSettleCountdown};
    for (int drop = 0; drop < 3; ++drop) {
        crate.y = -50;
        crate.motionState = kGimmickFalling;
        // Run would continue through the settle countdown. This loop stops when the crate leaves
        // the falling state, so the state right after landing can be checked.
        for (int i = 0; i < 100 && crate.motionState == kGimmickFalling; ++i) UpdateGimmickMotion(&crate, 1);
        EXPECT_EQ(crate.y, 0);
        EXPECT_EQ(crate.motionState, expected[drop]) << "drop " << drop;
        Run(crate, 10);
    }
    // Three landings from a count of 3 leave 1, not 0: the count stops there, and a further
    // landing starts the countdown again.
    EXPECT_EQ((crate.flags >> 8) & 0xFF, 1u);
    EXPECT_EQ(crate.motionState, kGimmickAtRest);
}

TEST_F(CratesTest, ActorsAtRestSettleOntoTheCrateUnderThem) {
    Crate(0, 2, 2);
    // A height of -40 lies between the crate's top and the floor, so the same start must settle
    // upwards here and downwards on an empty tile.
    const OV::Test::TestActor on = OV::Test::PlaceTestActor(1, {.x = 2 * 128 + 64, .y = -40, .z = 2 * 128 + 64});
    const OV::Test::TestActor off = OV::Test::PlaceTestActor(2, {.x = 4 * 128 + 64, .y = -40, .z = 2 * 128 + 64});
    const OV::Test::TestActor moving = OV::Test::PlaceTestActor(3, {.x = 2 * 128 + 64, .y = -40, .z = 2 * 128 + 64});
    moving.model->motion = 3;
    SettleActorsOntoGimmicks();
    EXPECT_EQ(on.model->y, -128) << "on the crate's top";
    EXPECT_EQ(off.model->y, 0) << "on the floor";
    EXPECT_EQ(moving.model->y, -40) << "a falling actor is left alone";
}

TEST_F(CratesTest, ARingOfRestingCratesIsCarriedAtMostSeventeenSteps) {
    Gimmick& a = Crate(0, 1, 1);
    Gimmick& b = Crate(1, 1, 1, -128);
    a.restsOn = 1;  // a cycle a script could make
    // Following either link leads back to the start, so only a step limit can end the walk.
    b.restsOn = 0;
    a.motionState = 3;
    a.moveRemainder = {0, -30, 0};
    OV::Test::LogCapture log;
    Run(a, 10);  // returns: the walk ends
    EXPECT_TRUE(log.Has("stack above slot=0 loops; carried no further"));
}

}  // namespace
}  // namespace OV::Game
