/*
 * Checks how enemies are admitted to the fight and released from it. RequestEngagement puts an
 * actor at the head of the room's list and counts it, StepEngagementTimers ages the engagement,
 * and Disengage or the end of the timer takes the actor out and starts countdowns that affect its
 * next request. The count, mask and list belong to the room and are shared by its actors, so each
 * test builds a room of its own.
 */
#include "game/ai/AiEngagement.h"

#include "game/ai/AiReactions.h"
#include "game/session/GameServices.h"
#include "support/AiFixture.h"

#include <gtest/gtest.h>

namespace OV::Game {
namespace {

using AiRoomFixture = Test::AiThinkRoom;

class AiEngagementTest : public ::testing::Test {};

TEST_F(AiEngagementTest, TheLimitIsComparedWithTheCountBeforeTheIncrement) {
    struct Case {
        uint8_t engaged;
        int32_t granted;
    };
    // With a limit of 2, a count of 2 still passes and becomes 3, so the room can hold one more
    // than the limit. At 3 the request is refused.
    for (const Case c : {Case{2, 1}, Case{3, 0}}) {
        ResetAllGameState();
        AiRoomFixture room;
        room.AddActor(0);
        AiActorState& s = room.AddActor(1);
        room.Room().engagedLimit = 2;
        room.Room().engagedCount = c.engaged;
        EXPECT_EQ(RequestEngagement(&s), c.granted) << int{c.engaged};
        EXPECT_EQ(room.Room().engagedCount, c.engaged + c.granted);
    }
    // A cooldown or a committed action this frame refuses too; an engaged actor is granted again.
    ResetAllGameState();
    AiRoomFixture room;
    room.AddActor(0);
    AiActorState& s = room.AddActor(1);
    s.reengageCooldown = 1;
    EXPECT_EQ(RequestEngagement(&s), 0);
    s.reengageCooldown = 0;
    g_AiActionCommitted = 1;
    EXPECT_EQ(RequestEngagement(&s), 0);
    g_AiActionCommitted = 0;
    EXPECT_EQ(RequestEngagement(&s), 1);
    // A repeated request from an engaged actor is granted without linking or counting it twice.
    EXPECT_EQ(RequestEngagement(&s), 1);
    EXPECT_EQ(room.Room().engagedCount, 1);
    EXPECT_EQ(room.Room().engagementHead, &s);
}

TEST_F(AiEngagementTest, AnEngagementMaturesAfter31StepsAndEndsWithATargetMemoryAfter120) {
    AiRoomFixture room;
    room.AddActor(0, 200, 300);
    // This second enemy matters: with just one, the re-engage cooldown checked below would be 0
    // and not 48.
    room.AddActor(2);
    AiActorState& s = room.AddActor(1, 64, 64);
    s.candidates[0] = {};
    // The first ranked entry points to candidate 0, whose target is the player. The player's tile
    // is therefore the one remembered at the end.
    SetCandidateTarget(s.candidates[0], 0);
    s.ranked[0] = 0;
    s.rankedCount = 1;
    ASSERT_EQ(RequestEngagement(&s), 1);
    for (int step = 1; step <= 31; ++step) {
        EXPECT_EQ(IsEngagementReady(&s), 0) << step;
        StepEngagementTimers(&s);
    }
    EXPECT_EQ(IsEngagementReady(&s), 1);
    // 31 steps are done already, and 32 to 119 add 88 more, which makes 119.
    for (int step = 32; step < 120; ++step) StepEngagementTimers(&s);
    EXPECT_EQ(room.Room().engagedMask, 1u << 1) << "still engaged after 119 steps";
    StepEngagementTimers(&s);
    EXPECT_EQ(room.Room().engagedMask, 0u);
    EXPECT_EQ(room.Room().engagedCount, 0);
    EXPECT_EQ(s.engagement, 0);
    // Two places are remembered: the actor's own tile, from the low 24 bits of its tile word, and
    // the tile where the target stood.
    EXPECT_EQ(s.targetMemory, static_cast<int32_t>((s.tileWord & 0xffffff)));
    EXPECT_EQ(s.rememberedTargetTile, g_ActorModelTable[0]->tilePosition);
    EXPECT_EQ(s.memoryCountdown, 900);
    EXPECT_EQ(s.reengageCooldown, 47) << "48, and counted down once in the same step";
    EXPECT_EQ(s.markerCountdown, 89);
    // A request while the marker countdown runs comes in ready.
    s.reengageCooldown = 0;
    ASSERT_EQ(RequestEngagement(&s), 1);
    // The marker countdown still stands at 89, so the new engagement skips the wait of 31 steps.
    // The cooldown had to be cleared first or the request would have been refused.
    EXPECT_EQ(s.engagement, kEngagementReady);
}

TEST_F(AiEngagementTest, DisengagingTheOnlyEnemyLeavesNoReengageCooldown) {
    // Two actors are the player and one enemy; three add a second enemy, and then the cooldown of
    // 48 applies.
    for (const int actors : {2, 3}) {
        ResetAllGameState();
        AiRoomFixture room;
        room.AddActor(0);
        AiActorState& s = room.AddActor(1);
        if (actors == 3) room.AddActor(2);
        ASSERT_EQ(RequestEngagement(&s), 1);
        Disengage(&s);
        EXPECT_EQ(s.reengageCooldown, actors == 2 ? 0 : 48) << actors;
        EXPECT_EQ(s.markerCountdown, 90);
        EXPECT_EQ(room.Room().engagementHead, nullptr);
        EXPECT_EQ(room.Room().engagementCursor, nullptr);
        Disengage(&s);  // not engaged: nothing
        // The count was already 0, so a second removal that was not ignored would have taken it
        // below zero.
        EXPECT_EQ(room.Room().engagedCount, 0);
    }
}

TEST_F(AiEngagementTest, OnlyOneEngagedActorTurnsItsHighlightPerFrame) {
    AiRoomFixture room;
    room.AddActor(0);
    AiActorState& a = room.AddActor(1);
    AiActorState& b = room.AddActor(2);
    ASSERT_EQ(RequestEngagement(&a), 1);
    ASSERT_EQ(RequestEngagement(&b), 1);  // b heads the list
    // A counter at either end of its range, 0 or 16, turns around, and one such turn ends the walk
    // over the list.
    StepEngagementHighlight();
    EXPECT_EQ(b.highlightCounter, 1);
    EXPECT_EQ(b.highlightStep, 1);
    EXPECT_EQ(b.actor->commandFlags & 0x0c, 0x04);
    EXPECT_EQ(a.highlightCounter, 0) << "the walk ends at the first turn";
    StepEngagementHighlight();  // b only steps on; a turns
    // b stood at 1, between the ends, so it moved on without using up the turn of this frame and
    // the walk got as far as a.
    EXPECT_EQ(b.highlightCounter, 2);
    EXPECT_EQ(a.highlightCounter, 1);
    // Counting down from 16, and an actor that hates the player much is skipped.
    b.highlightCounter = 16;
    a.relations[0] = static_cast<uint32_t>(-65);
    a.highlightCounter = 0;
    StepEngagementHighlight();
    EXPECT_EQ(b.highlightCounter, 15);
    EXPECT_EQ(b.highlightStep, -1);
    // The two flag bits follow the direction: 0x04 while counting up, 0x08 while counting down.
    EXPECT_EQ(b.actor->commandFlags & 0x0c, 0x08);
    EXPECT_EQ(a.highlightCounter, 0);
}

TEST_F(AiEngagementTest, BadIdsAbort) {
    AiRoomFixture room;
    EXPECT_DEATH(SetActorMarker(16, 1), "AI engagement actor ID is out of bounds");
    EXPECT_DEATH(StartReactionDelay(16), "reaction delay actor ID is out of bounds: 16");
    EXPECT_DEATH(DisengageActorId(16), "AI engagement actor ID is out of bounds");
    AiActorState& s = room.AddActor(3);
    StartReactionDelay(3);
    // The reaction delay is stored as an ordinary action cooldown in the state of the actor with
    // that ID.
    EXPECT_EQ(s.actionCooldown, 30);
}

}  // namespace
}  // namespace OV::Game
