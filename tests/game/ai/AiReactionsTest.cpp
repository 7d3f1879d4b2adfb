/*
 * Drives the AI reaction calls on actors placed in a fresh room and checks what they leave behind
 * in the actor states, the navigation grid and the room's engagement records. The tests set packed
 * relation words or reservation fields by hand, make the call, then read the same globals the game
 * uses. A bad ID, a bad tile or contradictory records are expected to stop the process.
 */
#include "game/ai/AiReactions.h"

#include "game/ai/AiEngagement.h"
#include "game/field/TileOccupancy.h"
#include "game/session/GameServices.h"
#include "support/AiFixture.h"

#include <gtest/gtest.h>

namespace OV::Game {
namespace {

using AiRoomFixture = Test::AiThinkRoom;

class AiReactionsTest : public ::testing::Test {};

TEST_F(AiReactionsTest, TheStatusWordPacksAllyClassSavedClassHitReactionAndCountdown) {
    AiRoomFixture room;
    room.AddActor(0);
    AiActorState& s = room.AddActor(4);
    EXPECT_EQ(GetActorAiStatus(5), 0xffff);
    s.allyOfPlayer = 1;
    AiRoomFixture::SetClass(s, 0, kClassFriendly);
    // 0x25 is bit 0 for the ally, class 2 shifted by 1, and bit 5, which is on here and goes off
    // once hitReaction is 1 below.
    EXPECT_EQ(GetActorAiStatus(4), 0x25);
    s.hitReaction = 1;
    s.relations[0] |= 3u << kRelationSavedClassShift | 100u << kRelationHostilityShift;
    EXPECT_EQ(GetActorAiStatus(4), 1 | 2 << 1 | 3 << 3 | 100 << 6);
    EXPECT_DEATH(GetActorAiStatus(16), "AI cleanup actor ID is out of bounds");
}

TEST_F(AiReactionsTest, MakingAHostileActorHostileOnlyClearsItsUnseenCounter) {
    AiRoomFixture room;
    room.AddActor(0);
    AiActorState& s = room.AddActor(2);
    AiRoomFixture::SetClass(s, 0, kClassHostile);
    // The counter starts at 50 so that its clearing shows; startled and markerTimer stay 0 because
    // the actor was hostile already.
    s.relations[0] |= 50u << kRelationUnseenShift;
    MakeHostile(&s, 0);
    EXPECT_EQ((s.relations[0] & kRelationUnseenMask), 0u);
    EXPECT_EQ(s.startled, 0);
    EXPECT_EQ(s.markerTimer, 0);
    // From neutral: startled, the alarmed marker for 40 frames, and the class.
    AiRoomFixture::SetClass(s, 0, kClassNeutral);
    MakeHostile(&s, 0);
    EXPECT_EQ(RelationClass(s.relations[0]), kClassHostile);
    EXPECT_EQ(s.startled, 1);
    EXPECT_EQ(s.markerValue, 6);
    EXPECT_EQ(s.markerTimer, 40);
}

TEST_F(AiReactionsTest, AReservationOutsideTheAreaKeepsTheGridButDropsTheHold) {
    AiRoomFixture room;
    AiActorState& s = room.AddActor(1);
    room.Room().bounds = {10, 10, 2, 2};  // x max, z max, x min, z min
    // Tiles pack x in the low half and z in the high half, so these are (5, 5) and (5, 11); z 11
    // lies past the z maximum of 10. The grid itself is indexed z first.
    for (const uint32_t tile : {0x00050005u, 0x000b0005u}) {
        room.Room().navigation.cells[(tile >> 16) & 0xff][tile & 0xff] |= kNavReserved;
        s.reservedTile = tile;
        s.reservationHold = 1;
        ReleaseReservation(&s);
        EXPECT_EQ(s.reservationHold, 0);
    }
    EXPECT_EQ(room.Room().navigation.cells[5][5] & kNavReserved, 0) << "inside the area: released";
    EXPECT_NE(room.Room().navigation.cells[11][5] & kNavReserved, 0) << "outside the area: left";
    // The direct call takes x and z and ignores the bounds, so it clears the bit that the earlier
    // release left.
    ReleaseTileReservation(5, 11);
    EXPECT_EQ(room.Room().navigation.cells[11][5] & kNavReserved, 0);
    EXPECT_DEATH(ReleaseTileReservation(32, 0), "AI reservation release tile is out of bounds");
}

TEST_F(AiReactionsTest, TeardownUnlinksTheEngagedActorAndFreesItsStates) {
    AiRoomFixture room;
    room.AddActor(0);
    AiActorState& partner = room.AddActor(2);
    AiActorState& s = room.AddActor(3);
    partner.partnerId = 3;
    s.actor->recordId = 172;
    AllocateOrbitState(&s);
    ASSERT_NE(g_AiOrbitState, nullptr);
    EXPECT_EQ(g_AiOrbitState->countdown, 900);
    room.Room().specialActors[1] = s.actor;
    ASSERT_EQ(RequestEngagement(&s), 1);
    TeardownActorAi(s.actor);
    EXPECT_EQ(g_AiStateTable[3], nullptr);
    EXPECT_EQ(g_RoomAiHeader.actorStates[3], nullptr);
    EXPECT_EQ(g_AiActiveMask & (1u << 3), 0u);
    EXPECT_EQ(room.Room().engagedMask, 0u);
    EXPECT_EQ(room.Room().engagedCount, 0);
    EXPECT_EQ(room.Room().engagementHead, nullptr);
    EXPECT_EQ(room.Room().specialActors[1], nullptr);
    EXPECT_EQ(partner.partnerId, kAiNoActor);
    EXPECT_EQ(g_AiOrbitState, nullptr);
    // An engaged bit without a state is a broken record.
    Actor* other = g_ActorTable[2];
    // The mask bit for actor 2 is set below while its state is gone, which teardown treats as
    // fatal instead of repairing.
    g_AiStateTable[2] = nullptr;
    other->flags = 1;  // an AI-kind actor
    room.Room().engagedMask = 1u << 2;
    EXPECT_DEATH(TeardownActorAi(other), "AI teardown found inconsistent engagement membership");
}

}  // namespace
}  // namespace OV::Game
