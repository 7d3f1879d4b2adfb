/*
 * Places a few actors in a small room, sets their AI state by hand and checks what the per-frame
 * update makes of it. The first group steps whole frames with StepAiActors, or one pair of actors
 * with UpdateRelation, and counts updates to find the exact frame at which a state flips. The
 * second group feeds a resolved hit to RunBehaviourList, or calls UpdateAllegiance, and reads the
 * packed relation words. A relation word holds class, saved class, hostility countdown, alert and
 * sight bits together, so the tests set or clear it as a whole before each new situation.
 */
#include "game/ai/AiActorUpdate.h"

#include "game/ai/AiBehaviours.h"
#include "game/session/GameServices.h"
#include "support/AiFixture.h"

#include <gtest/gtest.h>

namespace OV::Game {
namespace {

using AiRoomFixture = Test::AiThinkRoom;

class AiActorUpdateTest : public ::testing::Test {};

TEST_F(AiActorUpdateTest, StandingStillMakesAnActorIdleAndLookAround) {
    AiRoomFixture room;
    room.AddActor(0, 1000, 1000);
    AiActorState& s = room.AddActor(1);
    s.idleCountdown = 1;  // as after moving: the countdown starts at 2,700 below
    s.model->x = 200;     // a move onto tile 1
    s.model->tilePosition = 1;
    // This update sees the new tile and restarts the countdown at 2,700 without counting it down
    // yet.
    StepAiActors();
    EXPECT_EQ(s.idleCountdown, 2700);
    EXPECT_EQ(s.stay, 0);
    // 2,699 further updates leave the countdown one short, so the actor must still not be idle;
    // the next update makes it so.
    for (int frame = 1; frame < 2700; ++frame) StepAiActors();
    EXPECT_EQ(s.idle, 0);
    StepAiActors();
    EXPECT_EQ(s.idle, 1);
    EXPECT_EQ(s.stay, 1);
    EXPECT_EQ(s.targetMemory, 1) << "it remembers its own tile";
    EXPECT_EQ(s.attentionTarget, kAiNoActor);
    std::vector<int> phases;
    // The phase is read at the end of each block of 40 updates. Five blocks give 1, 2, 3, 4 and
    // again 1: after the first step the cycle does not pass through 0.
    for (int frame = 0; frame < 5 * 40; ++frame) {
        StepAiActors();
        if (frame % 40 == 39) phases.push_back(s.lookAroundPhase);
    }
    EXPECT_EQ(phases, (std::vector<int>{1, 2, 3, 4, 1}));
    // Changing the tile is enough to end idling; x stays as it was. A targetMemory of -1 means no
    // tile, because 0 is a tile of its own.
    s.model->tilePosition = 2;  // moving ends it and forgets the tile
    StepAiActors();
    EXPECT_EQ(s.idle, 0);
    EXPECT_EQ(s.targetMemory, -1);
}

TEST_F(AiActorUpdateTest, AnActorWalkingBetweenTwoSpotsIsHeldForThirtyFrames) {
    AiRoomFixture room;
    room.AddActor(0, 1000, 1000);
    AiActorState& s = room.AddActor(1);
    s.actor->command = 9;  // walking
    s.lastStateIndex = 9;
    // Eight updates set all eight bits of recentValid. The ninth finds the two halves alike, A B A
    // B and A B A B, and starts the hold, so no hold may show inside this loop.
    for (int frame = 0; frame < 8; ++frame) {
        s.model->x = frame % 2 == 0 ? 100 : 140;  // A B A B A B A B
        StepAiActors();
        EXPECT_EQ(s.stuckHold, 0) << frame;
    }
    EXPECT_EQ(s.recentValid, 0xff);
    StepAiActors();
    EXPECT_EQ(s.stuckHold, 30);
    // The history is emptied together with the start of the hold, so a new one needs eight fresh
    // positions first.
    EXPECT_EQ(s.recentValid, 0);
    EXPECT_EQ(s.planned, 1);
    StepAiActors();
    // From the next update on the hold counts down, and relationsOnly shows that the actor's
    // relations are still kept up meanwhile.
    EXPECT_EQ(s.stuckHold, 29);
    EXPECT_EQ(s.relationsOnly, 1);
    // Three spots never repeat as two halves.
    s.stuckHold = 0;
    for (int frame = 0; frame < 12; ++frame) {
        // The positions run 100, 120, 140 and over again. Eight of them split into A B C A and B C
        // A B, which differ wherever the cycle starts.
        s.model->x = static_cast<int16_t>(100 + 20 * (frame % 3));
        StepAiActors();
    }
    EXPECT_EQ(s.stuckHold, 0);
}

TEST_F(AiActorUpdateTest, AHostileUnseenFor121UpdatesIsForgotten) {
    AiRoomFixture room;
    AiActorState& player = room.AddActor(0, 3000, 3000);
    AiActorState& s = room.AddActor(1);
    (void)player;
    s.forgetting = 1;
    // The range is a squared distance: 100 means 10 units, while the player stands thousands away.
    s.sightRangeSq = 100;  // the player is out of sight
    AiRoomFixture::SetClass(s, 0, kClassHostile);
    // The 120th update in a row without sight still keeps the class; the one after the loop is the
    // 121st and drops it to neutral.
    for (int update = 0; update < 120; ++update) UpdateRelation(&s, 0);
    EXPECT_EQ(RelationClass(s.relations[0]), kClassHostile);
    UpdateRelation(&s, 0);
    EXPECT_EQ(RelationClass(s.relations[0]), kClassNeutral);
    // Without the option nothing is forgotten.
    s.forgetting = 0;
    AiRoomFixture::SetClass(s, 0, kClassHostile);
    for (int update = 0; update < 200; ++update) UpdateRelation(&s, 0);
    EXPECT_EQ(RelationClass(s.relations[0]), kClassHostile);
}

TEST_F(AiActorUpdateTest, AHostilityCountdownOf127GivesTheSavedClassBack) {
    AiRoomFixture room;
    AiActorState& player = room.AddActor(0, 200, 64);
    AiActorState& s = room.AddActor(1);
    AiRoomFixture::SetClass(s, 0, kClassHostile);
    // Added to the class set above: friendly as the class to return to, and a countdown of 127.
    // After 126 updates 1 is left and the actor is still hostile; the next reaches 0 and puts the
    // saved class back.
    s.relations[0] |= kClassFriendly << kRelationSavedClassShift | 127u << kRelationHostilityShift;
    for (int update = 0; update < 126; ++update) UpdateRelation(&s, 0);
    EXPECT_EQ(RelationClass(s.relations[0]), kClassHostile);
    UpdateRelation(&s, 0);
    EXPECT_EQ(RelationClass(s.relations[0]), kClassFriendly);
    EXPECT_EQ(RelationHostility(s.relations[0]), 0u);
    // The update also measures the distance and sees the player in the open.
    EXPECT_EQ(s.distancesSq[0], 136u * 136u);
    EXPECT_NE(s.relations[0] & kRelationSees, 0u);
    EXPECT_NE(s.relations[0] & kRelationNavBit, 0u);
    (void)player;
}

TEST_F(AiActorUpdateTest, AnActorPastTheBudgetIsNotPlannedThisFrame) {
    AiRoomFixture room;
    room.AddActor(0, 1000, 1000);
    AiActorState& s = room.AddActor(1);
    g_AiFrameBudget = static_cast<uint32_t>(-1);  // every reading is over it
    s.requestedMode = kModePursuit;
    s.pursuitTargetId = 0;
    // The model moves to 300 while the AI state still holds x = 64, which shows whether the update
    // copied the position.
    s.model->x = 300;
    StepAiActors();
    // The flag reads 1 for the actor that was passed over and 0 after the full update below, so it
    // cannot be read as proof that a plan was made.
    EXPECT_EQ(s.planned, 1);
    EXPECT_EQ(s.x, 64) << "no position copy";
    // The pursuit point is kept in units of 64: 1000 >> 6 = 15.
    EXPECT_EQ(s.pursuitPoint[0], 1000 >> 6) << "only the pursuit point is refreshed";
    // The budget is a global, so this line both allows the full update that follows and keeps the
    // changed value from reaching later tests.
    g_AiFrameBudget = kAiDefaultFrameBudget;
    StepAiActors();
    EXPECT_EQ(s.planned, 0);
    EXPECT_EQ(s.x, 300);
}

}  // namespace
}  // namespace OV::Game

namespace OV::Game {
namespace {

using AiRoomFixture = Test::AiThinkRoom;

class AiReactionPassTest : public ::testing::Test {};

// A resolved slot of the attacker's action with one target entry.
ActionSlot& HitSlot(int attacker, int target, int action) {
    // The slot is one static object, cleared and filled again at each call. A reference from an
    // earlier call therefore shows the newest hit.
    static ActionSlot slot;
    slot = {};
    slot.action = static_cast<uint16_t>(action);
    slot.attacker.actorSlot = static_cast<uint8_t>(attacker);
    slot.targetCount = 1;
    slot.targets[0].actorSlot = static_cast<uint8_t>(target);
    slot.targets[0].hp = 10;
    return slot;
}

TEST_F(AiReactionPassTest, AHarmedActorIsAlertedAndCountsDownItsHostility) {
    AiRoomFixture room;
    AiActorState& player = room.AddActor(0);
    AiActorState& s = room.AddActor(1);
    AiActorState& t = room.AddActor(2);
    AiRoomFixture::Relate(s, player, kClassNeutral);
    AiRoomFixture::Relate(t, player, kClassNeutral);
    AiRoomFixture::Action(20, 0x8000);  // harms
    s.hitReaction = 1;
    // The hit goes to the whole list of actors, but just the one named as a target may react,
    // which is why actor 2 is checked as well.
    RunBehaviourList(&HitSlot(0, 1, 20));
    const uint32_t w = s.relations[0];
    EXPECT_EQ((w & kRelationAlertMask) >> kRelationAlertShift, 28u);
    // The countdown starts at 127 although the class stays neutral, and the class at the time of
    // the hit is saved beside it for when the countdown ends.
    EXPECT_EQ(RelationHostility(w), 127u);
    EXPECT_EQ((w >> kRelationSavedClassShift) & 3, kClassNeutral);
    EXPECT_EQ(RelationClass(w), kClassNeutral) << "no retaliation option";
    EXPECT_EQ(s.hitReaction, 2);
    EXPECT_EQ(t.relations[0] & kRelationAlertMask, 0u) << "not a target";

    // With the retaliation option the hit makes it hostile at once.
    s.relations[0] = WithRelationClass(0, kClassNeutral);
    s.retaliation = 1;
    RunBehaviourList(&HitSlot(0, 1, 20));
    EXPECT_EQ(RelationClass(s.relations[0]), kClassHostile);
    EXPECT_EQ(s.startled, 1);
    // An action whose effect kind is 3 (on the actor itself) draws no reaction.
    g_ActionTable.records[20].effectWords[0] = 3u << 7;
    // Actor 2 is the target this time and its word starts at 0, so a missing alert is due to the
    // effect kind and not to being left out of the hit.
    t.relations[0] = 0;
    RunBehaviourList(&HitSlot(0, 2, 20));
    EXPECT_EQ(t.relations[0] & kRelationAlertMask, 0u);
}

TEST_F(AiReactionPassTest, AnAlertedFriendTurnsOnWhatItsFriendHates) {
    AiRoomFixture room;
    AiActorState& player = room.AddActor(0);
    AiActorState& s = room.AddActor(1);
    AiActorState& friendState = room.AddActor(2);
    AiRoomFixture::Relate(s, friendState, kClassFriendly);
    s.alertPropagation = 1;
    // The friend's hatred of actor 0 is what actor 1 is to take over; its own word for actor 0
    // starts neutral with the sight bit set.
    AiRoomFixture::SetClass(friendState, 0, kClassHostile);
    s.relations[0] = WithRelationClass(kRelationSees, kClassNeutral);  // sees the player, neutral
    (void)player;
    UpdateAllegiance(&s);
    EXPECT_EQ(RelationClass(s.relations[0]), kClassHostile);
    // A friend who still likes the player holds it back.
    s.relations[0] = WithRelationClass(kRelationSees, kClassNeutral);
    // Actor 2 still hates the player, so a single friend who likes the player is enough to
    // outweigh it.
    AiActorState& other = room.AddActor(3);
    AiRoomFixture::Relate(s, other, kClassFriendly);
    AiRoomFixture::SetClass(other, 0, kClassFriendly);
    UpdateAllegiance(&s);
    EXPECT_EQ(RelationClass(s.relations[0]), kClassNeutral);
}

}  // namespace
}  // namespace OV::Game
