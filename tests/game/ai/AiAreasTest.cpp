/*
 * Checks how an actor gets from one area of a room to another, and how gaps and special points are
 * read from the room's tables. Each test fills an AiRoomSpec, installs it and then asks
 * PlanAiAreaTransition or a lookup function about an actor on a chosen tile. The planner answers
 * with a kind of move and leaves the details in the actor's state, such as the destination, the
 * reserved tile and the gate. Room state and the actor table are global, so actors are added after
 * the room is installed.
 */
#include "game/ai/AiAreas.h"

#include "game/ai/AiCommands.h"
#include "game/ai/RoomAi.h"
#include "game/field/Mechanisms.h"
#include "game/field/TileOccupancy.h"
#include "game/session/GameServices.h"
#include "support/AiRoomFixture.h"

#include <gtest/gtest.h>

namespace OV::Game {
namespace {

using OV::Test::GateTile;
using OV::Test::RoutePoint;

class AiAreasTest : public ::testing::Test {
protected:
    // Areas: x < 16 is area 0, x >= 16 area 1.
    AiActorState* Install(const OV::Test::AiRoomSpec& spec, int32_t x, int32_t z) {
        room.Install(spec);
        for (int zz = 0; zz < 32; ++zz)
            for (int xx = 16; xx < 32; ++xx) room.SetArea(xx, zz, 1);
        room.AddActor(0, 1, 1);
        return room.AddActor(4, x, z);
    }
    OV::Test::AiRoomFixture room;
};

TEST_F(AiAreasTest, AnAreaPairWithoutARouteHasNoSpecialMove) {
    AiActorState* s = Install({}, 10, 10);
    // 9 is neither of the two areas, so any write to the field would show.
    s->allowedArea = 9;
    EXPECT_EQ(PlanAiAreaTransition(s, 0, 1), 6);
    EXPECT_EQ(s->allowedArea, 9);
}

TEST_F(AiAreasTest, TheActorWalksToTheNearerCrossingPointThenStepsOrJumpsAcross) {
    OV::Test::AiRoomSpec spec;
    // From area 0 to area 1: a plain step east (direction index 3 = direction 6) at
    // (15, 5), or a jump of two tiles east at (15, 20).
    spec.routes[0 + 16 * 1] = RoutePoint(15, 5, 3u << 11) | RoutePoint(15, 20, 3u << 11 | 1u << 13) << 16;
    AiActorState* s = Install(spec, 10, 18);
    // The same 6 as for a missing route: no special move yet, but now with a destination to walk
    // to.
    EXPECT_EQ(PlanAiAreaTransition(s, 0, 1), 6);
    EXPECT_EQ(s->destinationTile, PackTile(15, 20)) << "the nearer point";
    EXPECT_EQ(s->allowedArea, 1);

    // This actor already stands on the crossing point, so the planner must choose the crossing
    // itself.
    room.AddActor(5, 15, 5);
    AiActorState* on = g_AiStateTable[5];
    EXPECT_EQ(PlanAiAreaTransition(on, 0, 1), kIntentWalkDirection);
    EXPECT_EQ(on->moveDirection, 6);
    room.Wall(15, 5, 6);
    EXPECT_EQ(PlanAiAreaTransition(on, 0, 1), kIntentStep) << "a wall: step over it";
    EXPECT_EQ(on->reservedTile, PackTile(16, 5));

    room.AddActor(6, 15, 20);
    AiActorState* jumper = g_AiStateTable[6];
    EXPECT_EQ(PlanAiAreaTransition(jumper, 0, 1), kIntentStep);
    EXPECT_EQ(jumper->reservedTile, PackTile(17, 20));
    EXPECT_EQ(jumper->allowedArea, 0) << "a jump keeps the actor's own area allowed";
}

TEST_F(AiAreasTest, AGateIsCrossedOnlyWhileItsPlatformIsThereAndFree) {
    OV::Test::AiRoomSpec spec;
    // Platform p owns gates 2p and 2p + 1, so platform 1 has 2 and 3. Each gate has its near tile
    // first and its platform tile second.
    spec.gates[2] = {GateTile(15, 8), GateTile(16, 8)};  // platform 1's first end
    spec.gates[3] = {GateTile(25, 8), GateTile(24, 8)};  // and its second
    spec.routes[0 + 16 * 1] = RoutePoint(15, 8, 1u << 10 | 1u << 13);  // served by platform 1
    // Platform 1 stands at the centre of tile (16, 8), which is the platform tile of gate 2.
    // Platform 0 is far from both gates.
    spec.platformTops = {{30 * 128, 0, 30 * 128}, {16 * 128 + 64, 0, 8 * 128 + 64}};
    spec.disabledPlatforms = 1;  // only platform 1 is listed
    AiActorState* s = Install(spec, 15, 8);
    EXPECT_EQ(ReadRouteWord(16) & 0x8000u, 0u) << "the platform is active: the gate is open";
    // With 1 as the last argument the gate is found by its near tile, with 0 by its platform tile.
    EXPECT_EQ(FindRouteGate(0, PackTile(15, 8), 1), 2);
    EXPECT_EQ(FindRouteGate(0, PackTile(16, 8), 0), 2);

    SetRoomAiEventBit(3);  // another actor rides platform 1
    EXPECT_EQ(PlanAiAreaTransition(s, 0, 1), kIntentTurn);
    EXPECT_EQ(s->routeGateInUse, 0);

    ClearRoomAiEventBit(3);
    EXPECT_EQ(PlanAiAreaTransition(s, 0, 1), kIntentStep);
    // The stored value is the gate index plus 1, so gate 2 gives 3 and 0 can mean that no gate is
    // in use.
    EXPECT_EQ(s->routeGateInUse, 3);
    EXPECT_EQ(s->reservedTile, PackTile(15, 8) | 3u << 8) << "the gate code rides in bits 8-15";
    EXPECT_EQ(s->gateEntry & kPackedTileMask, PackTile(24, 8)) << "the partner gate's platform tile";
    // The actor has now set the same bit that kept it waiting above, so others must wait for it in
    // turn.
    EXPECT_EQ(g_RoomAiState->eventMask & 0x08, 0x08);
}

TEST_F(AiAreasTest, APlatformThatIsNotListedStandsOnNoGate) {
    OV::Test::AiRoomSpec spec;
    spec.gates[2] = {GateTile(15, 8), GateTile(16, 8)};
    spec.platformTops = {{30 * 128, 0, 30 * 128}, {16 * 128 + 64, 0, 8 * 128 + 64}};
    // The platform still stands on gate 2's platform tile. Just this number differs from the test
    // before, and the gate is no longer found.
    spec.disabledPlatforms = 2;  // platform 1 is not listed
    Install(spec, 15, 8);
    EXPECT_EQ(FindRouteGate(0, PackTile(15, 8), 1), -1);
}

TEST_F(AiAreasTest, GapsTakeTheHeightOfTheirBank) {
    OV::Test::AiRoomSpec spec;
    spec.tileWords.assign(1024, 0);
    // A column of gaps at x = 5, z = 2..6, every tile's only bank east (direction 6);
    // the tiles west are closed (bit 28), north and south ends closed as well.
    for (int z = 1; z <= 7; ++z) {
        spec.tileWords[z * 32 + 4] = 1u << 28;
        spec.tileWords[z * 32 + 5] = z == 1 || z == 7 ? 1u << 28 : 1u << 17;
    }
    room.Install(spec);
    for (int z = 2; z <= 6; ++z) {
        EXPECT_NE(room.Occupancy(5, z) & kOccupancyFilled, 0) << z;
        // Occupancy keeps heights in units of 64, so 640 becomes 10.
        EXPECT_EQ(room.Occupancy(5, z) & kOccupancyHeightMask, 640 >> 6) << z;
    }
    EXPECT_EQ(GetGapBankHeight(5, 3), 640 >> 6);
    EXPECT_EQ(GetGapBankHeight(4, 3), 640 >> 6) << "a closed tile's bank";
}

TEST_F(AiAreasTest, AGapWhoseBankReadsNegativeStaysUnfilled) {
    OV::Test::AiRoomSpec spec;
    spec.floor = 0x80 | 10;  // flagged sub-cells: the floor value reads negative
    spec.tileWords.assign(1024, 0);
    // Tile words are indexed by z * 32 + x, so this is tile (3, 3) with its bank to the east.
    spec.tileWords[3 * 32 + 3] = 1u << 17;
    room.Install(spec);
    EXPECT_EQ(room.Occupancy(3, 3) & kOccupancyFilled, 0);
}

TEST_F(AiAreasTest, TheNearestSpecialPointWins) {
    OV::Test::AiRoomSpec spec;
    spec.spawnWords[1] = static_cast<int16_t>(0x8000 | GateTile(20, 20));
    spec.spawnWords[3] = static_cast<int16_t>(0x8000 | GateTile(12, 10));
    // At one tile away this point would win, but without bit 15 it must be passed over. (12, 10)
    // is then nearer than (20, 20).
    spec.spawnWords[4] = static_cast<int16_t>(GateTile(10, 11));  // not present
    AiActorState* s = Install(spec, 10, 10);
    // The start value is no tile of the room, so a search that wrote nothing would fail the
    // comparison.
    uint32_t out = 0xdeadbeef;
    FindNearestSpecialPoint(s, &out);
    EXPECT_EQ(out, PackTile(12, 10));
}

}  // namespace
}  // namespace OV::Game
