/*
 * Sets an actor's movement fields by hand, calls a movement function and reads back the fields,
 * the last command intent or the returned answer. The room is a grid of 128-unit tiles with two
 * actors: slot 0 on tile (1, 1), which serves as the target, and slot 4 on tile (10, 10), which is
 * steered. Direction 0 is north, 2 west and 6 east, and a larger height value means lower ground.
 */
#include "game/ai/AiLocomotion.h"

#include "game/ai/AiCommands.h"
#include "game/ai/AiNavigation.h"
#include "game/ai/RoomAi.h"
#include "game/base/Actor.h"
#include "game/session/GameServices.h"
#include "render/gte/Geometry.h"
#include "support/AiRoomFixture.h"

#include <gtest/gtest.h>

namespace OV::Game {
namespace {

class AiLocomotionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        room.Install(spec);
        room.AddActor(0, 1, 1);
        s = room.AddActor(4, 10, 10);
    }
    // Kept as a member so that a test can change it and install another room from it.
    OV::Test::AiRoomSpec spec;
    OV::Test::AiRoomFixture room;
    AiActorState* s = nullptr;
};

TEST_F(AiLocomotionTest, AnActorBoxedInOnItsRememberedTileGivesUpAfterFourTries) {
    s->rememberedTargetTile = s->tileWord;
    s->rememberedTargetId = 0;
    s->targetMemory = 0x00123456;
    s->destinationTile = PackTile(10, 4);
    // Closes the four straight neighbours, directions 0, 2, 4 and 6, and leaves the diagonals as
    // installed.
    for (int d = 0; d < 8; d += 2) room.Nav(PackedTileX(AiNeighbourTile(s->tileWord, d)), PackedTileZ(AiNeighbourTile(s->tileWord, d))) |= kNavBlocked | kNavReserved;
    // The counter runs one ahead of the calls, at 2, 3 and 4 after the first three, because each
    // try fails. An escape that finds a free tile at once leaves it at 1, as the next test shows.
    for (int call = 1; call <= 3; ++call) {
        EXPECT_EQ(ChooseMovementAction(s), 1) << call;
        EXPECT_EQ(s->escapeAttempt, call + 1);
    }
    EXPECT_EQ(ChooseMovementAction(s), 0) << "the fourth try forgets the target";
    EXPECT_EQ(s->targetMemory, -1);
    EXPECT_EQ(s->escapeAttempt, 0);
    s->tileWord = PackTile(11, 11);
    EXPECT_EQ(ChooseMovementAction(s), 0) << "off the remembered tile: nothing to escape";
}

TEST_F(AiLocomotionTest, AnEscapeWalksToTheFirstFreeTileOfItsOrder) {
    s->rememberedTargetTile = s->tileWord;
    s->destinationTile = PackTile(10, 4);  // north: the escape leads away, south first
    EXPECT_EQ(ChooseMovementAction(s), 1);
    EXPECT_EQ(s->escapeAttempt, 1);
    EXPECT_TRUE(SameTile(s->destinationTile, AiNeighbourTile(s->tileWord, s->escapeOrder[0])));
}

TEST_F(AiLocomotionTest, APatrolRowWithOneWaypointKeepsIt) {
    ResetAllGameState();
    // The entry has to be in the spec before Install is called. It packs x in the low five bits
    // and z in the next five: 14 | 9 << 5 = 302 is tile (14, 9), stored in row 2 at index 5.
    spec.patrol[2][5] = 0x8000 | 14 | 9 << 5;
    OV::Test::AiRoomFixture r;
    r.Install(spec);
    r.AddActor(0, 1, 1);
    AiActorState* p = r.AddActor(4, 10, 10);
    p->patrolRow = 2;
    for (int i = 0; i < 3; ++i) {
        StepAiPatrol(p);
        EXPECT_EQ(p->destinationTile, PackTile(14, 9));
        EXPECT_EQ(p->patrolIndex, 5);
    }
    p->tileWord = PackTile(14, 9);
    StepAiPatrol(p);
    EXPECT_EQ(p->destinationTile, PackTile(14, 9)) << "on the waypoint the index comes round to it again";
}

TEST_F(AiLocomotionTest, IdlingTurnsTowardTheLowestNeighbouringGround) {
    room.SetHeight(11, 10, 640 + 256);  // east is lower ground
    IdleAiActor(s);
    EXPECT_EQ(g_RoomAiHeader.lastCommandIntent, static_cast<uint32_t>(kIntentTurn));
    // Eight directions share a circle of 4096 units, 512 each, so east is 6 * 512 = 3072.
    EXPECT_EQ(s->turnTarget, 6 * 512);
    s->commandTargetId = 0;  // with a command target it turns to it instead
    IdleAiActor(s);
    EXPECT_EQ(s->turnTarget, Render::Atan2Fixed(s->x - (1 * 128 + 64), s->z - (1 * 128 + 64)) & 0xfff);
}

TEST_F(AiLocomotionTest, FlyersStayOutOfClosedCellsAndBelowTheCeiling) {
    EXPECT_EQ(IsAiFlightPassable(s, 6), 1);
    // The call above stored its answer for direction 6; without clearing these words the newly
    // closed cell would go unnoticed.
    g_RoomAiHeader.passableTested = g_RoomAiHeader.passable = 0;
    room.Nav(11, 10) |= kNavClosed;
    EXPECT_EQ(IsAiFlightPassable(s, 6), 0);
    g_RoomAiState->baseHeight = 640;  // a ceiling at the floor: every hover point is above it
    EXPECT_EQ(IsAiFlightPassable(s, 4), 0);
    EXPECT_EQ(g_RoomAiHeader.passableTested & (1u << 4), 0u) << "a ceiling answer is not cached";
}

TEST_F(AiLocomotionTest, ASpecialRouteMasksTheDirectionsBelowTheActor) {
    room.SetHeight(11, 10, 640 + 256);  // the point lies above the ground east
    EXPECT_EQ(MaskAiDirectionsBelow(0xff, s->tileWord, 640) & (1u << 6), 0u);
    EXPECT_EQ(MaskAiDirectionsBelow(0xff, s->tileWord, 640) & (1u << 2), 1u << 2) << "level ground west";
    // The ground east is at 640 + 256 = 896, the same as the height passed in, and equal height
    // keeps the bit.
    EXPECT_EQ(MaskAiDirectionsBelow(0x40, s->tileWord, 896), 0x40);
}

TEST_F(AiLocomotionTest, AWanderRadiusAbove62PicksHeadingsAndUpTo62WalksTileByTile) {
    for (int32_t radius : {63, 62}) {
        s->wanderState = 0;
        s->wanderStartState = 0;
        s->wanderTimer = 0;
        s->moveLength = 100;
        s->restLength = 50;
        s->wanderChance = 1;
        // Starts at -1 so that a value of 0 or more proves that the call picked a heading.
        s->wanderHeading = -1;
        s->heightFilter = 0;
        g_RoomAiHeader.passableTested = g_RoomAiHeader.passable = g_RoomAiHeader.blockerTested = 0;
        StepAiWander(s, s->tileWord, radius);
        if (radius == 63) {
            EXPECT_GE(s->wanderHeading, 0) << "a heading";
            EXPECT_EQ(s->heightFilter, 0);
            EXPECT_EQ(s->wanderState, 1);
        } else {
            EXPECT_EQ(s->heightFilter, 1) << "tile by tile";
        }
    }
}

TEST_F(AiLocomotionTest, AnApproachEntersTheNearBandAtExactlyTheApproachDistanceLess96) {
    const int32_t r = 500;
    for (auto [offset, band] : {std::pair{r - 96, 1}, std::pair{r - 95, 0}}) {
        s->approachBand = 0;
        s->approachTargetId = 0;
        s->approachDistance = r;
        s->relations[0] = 1;  // in reach
        // With z equal, the distance is the x offset alone: 500 - 96 = 404 enters the band and 405
        // does not.
        g_ActorModelTable[0]->x = static_cast<int16_t>(s->x + offset);
        g_ActorModelTable[0]->z = static_cast<int16_t>(s->z);
        EXPECT_EQ(StepAiApproach(s, 0), 1);
        EXPECT_EQ(s->approachBand, band) << offset;
    }
}

}  // namespace
}  // namespace OV::Game
