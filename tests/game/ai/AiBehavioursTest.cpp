/*
 * Checks the decisions of the AI: random draws, whether a candidate action may be carried out, and
 * the choice between fleeing, patrolling, staying near a friend and approaching a target. The
 * tests write actor states, relation words and candidates directly, call one decision function,
 * and read the chosen mode, target or point back from the state. Several functions return
 * different values for starting a mode and for being in it already, so the order of calls within a
 * test matters. The alias AiRoomFixture means AiThinkRoom, whereas the platform tests use
 * OV::Test::AiRoomFixture, a different room that is installed from a spec.
 */
#include "game/ai/AiBehaviours.h"

#include "game/ai/AiActorUpdate.h"
#include "game/ai/AiEngagement.h"
#include "game/ai/AiPlanning.h"
#include "game/base/Random.h"
#include "game/session/GameServices.h"
#include "render/math/FixedMath.h"
#include "support/AiFixture.h"
#include "support/AiRoomFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace OV::Game {
namespace {

using AiRoomFixture = Test::AiThinkRoom;

class AiBehavioursTest : public ::testing::Test {};

// The generator word whose next draw is 0 (the step inverted).
uint32_t SeedForDrawZero() {
    // An odd number is its own inverse in the lowest bit, and each round doubles the number of
    // correct bits: 1, 2, 4, 8, 16, 32. Five rounds therefore cover the whole word.
    uint32_t inverse = 1;  // of the odd multiplier modulo 2^32, by Newton's iteration
    for (int k = 0; k < 5; ++k) inverse *= 2 - kRandomMultiplier * inverse;
    // Solves multiplier * seed + increment = 0 modulo 2^32 for the seed, so the generator's next
    // state is 0.
    return (0u - kRandomIncrement) * inverse;
}

TEST_F(AiBehavioursTest, TheAiRandomDrawSignExtendsItsAccumulatorAndRepeats) {
    SeedAiRandom(SeedForDrawZero());
    // The draw adds 0, so what remains is the low half 0x8000 read as a signed 16-bit number,
    // which is -32768. Without the sign extension the result would be positive.
    g_RoomAiHeader.randomAccumulator = 0x00018000;
    NextAiRandom(4);
    EXPECT_EQ(static_cast<int32_t>(g_RoomAiHeader.randomAccumulator), -32768);
    // A range of 0 must stop the program. The call runs in a child process, so it does not disturb
    // the state used below.
    EXPECT_DEATH(NextAiRandom(0), "AI random mask requires a positive range");

    // The same seed gives the same draws, whatever the frame work took, and the
    // shared generator does not move.
    const auto run = [] {
        // A draw depends on both the seed and the accumulator, so both are reset or the second run
        // would not repeat the first.
        SeedAiRandom(1234);
        g_RoomAiHeader.randomAccumulator = 0;
        std::vector<int32_t> draws;
        for (int k = 0; k < 32; ++k) {
            g_RoomAiHeader.lastWorkReading = static_cast<uint32_t>(k * 977);
            draws.push_back(NextAiRandom(128));
        }
        return draws;
    };
    const uint32_t shared = g_RandomState;
    const std::vector<int32_t> first = run();
    EXPECT_EQ(run(), first);
    EXPECT_EQ(g_RandomState, shared);
    // Equal runs alone would also pass for a generator stuck on one value, so more than 8
    // different results among the 32 are required.
    EXPECT_GT(std::set<int32_t>(first.begin(), first.end()).size(), 8u) << "the draws vary";
}

TEST_F(AiBehavioursTest, AGimmickTargetIsReachedWithin102400WhenNoEnemyStandsByIt) {
    AiRoomFixture room;
    AiActorState& player = room.AddActor(0, 2000, 2000);
    AiActorState& s = room.AddActor(1);
    Gimmick crate{};
    crate.present = 1;
    // Tile (3, 3), with x in the low half of the word and z in the high half.
    crate.tilePosition = 3 | 3u << 16;
    g_GimmickTable[5] = &crate;
    AiCandidate c{};
    SetCandidateTarget(c, 5);
    SetCandidatePriority(c, 128);
    // Wider than all the tested distances, so a refusal cannot come from the candidate's own
    // range.
    c.range = 200000;
    c.flags = kCandidateIgnoresLine;
    s.relations[5] = kRelationNavBit;
    struct Case {
        uint32_t distance;
        int32_t playerTile;  // where the hostile player stands
        int32_t expected;
    };
    // 102400 is 320 squared and still in reach; one more is too far. In the last case the distance
    // fits, but the hostile player stands on tile (4, 3), right beside the crate.
    for (const Case k : {Case{102400, 20, 1}, Case{102401, 20, 0}, Case{102400, 4, 0}}) {
        s.distancesSq[5] = k.distance;
        player.model->tilePosition = static_cast<uint32_t>(k.playerTile) | 3u << 16;
        AiRoomFixture::SetClass(s, 0, kClassHostile);
        EXPECT_EQ(CanExecute(&s, &c), k.expected) << k.distance << " " << k.playerTile;
    }
}

// Starts from a candidate that passes and spoils one condition at a time, so a refusal can be
// traced to that condition. It does not show which check would come first if several failed.
TEST_F(AiBehavioursTest, TheExecutionChecksRefuseInTheirOrder) {
    AiRoomFixture room;
    AiActorState& player = room.AddActor(0, 300, 64);
    AiActorState& s = room.AddActor(1);
    AiRoomFixture::Relate(s, player, kClassHostile);
    // The distance is squared, so 10000 stands for 100 units.
    s.distancesSq[0] = 10000;
    AiCandidate base{};
    SetCandidatePriority(base, 128);
    // The ready time equals the room's clock, which counts as ready; the case below that turns the
    // clock back to 4 does not.
    SetCandidateReadyTime(base, 5);
    base.range = 20000;
    base.flags = kCandidateHarms;
    room.Room().aiClock = 5;
    // If the unspoiled candidate were refused, every case below would pass for the wrong reason,
    // so the test stops here.
    ASSERT_EQ(CanExecute(&s, &base), 1);
    struct Case {
        const char* what;
        void (*spoil)(AiActorState&, AiCandidate&, RoomAiState&);
    };
    // The numbers lie just past their limits. A range of 9999 is one short of the squared distance
    // 10000, and a minimum of 101 units needs 101 * 101 = 10201.
    const Case cases[] = {
        {"no priority", [](AiActorState&, AiCandidate& c, RoomAiState&) { SetCandidatePriority(c, 0); }},
        {"not ready", [](AiActorState&, AiCandidate&, RoomAiState& r) { r.aiClock = 4; }},
        {"action lock", [](AiActorState& s, AiCandidate&, RoomAiState&) { s.actionLock = 1; }},
        {"cooldown on a harmful action", [](AiActorState& s, AiCandidate&, RoomAiState&) { s.actionCooldown = 1; }},
        {"out of range", [](AiActorState&, AiCandidate& c, RoomAiState&) { c.range = 9999; }},
        {"inside the minimum distance",
         [](AiActorState&, AiCandidate& c, RoomAiState&) { c.flags |= kCandidateKeepDistance | 101u << 6; }},
        {"target off the action tiles", [](AiActorState& s, AiCandidate&, RoomAiState&) { s.relations[0] &= ~kRelationNavBit; }},
        {"no eye line", [](AiActorState& s, AiCandidate&, RoomAiState&) { s.relations[0] &= ~kRelationEyeLine; }},
        {"somebody in between", [](AiActorState& s, AiCandidate&, RoomAiState&) { s.relations[0] |= kRelationBlocked; }},
        {"the player rides a platform", [](AiActorState&, AiCandidate&, RoomAiState&) { g_ActorModelTable[0]->motion = 0x08; }},
    };
    for (const Case& k : cases) {
        // The actor state and the candidate are spoiled as copies or put back afterwards. The
        // clock and the player's motion lie outside that state and are restored separately, or one
        // case would leak into the next.
        AiActorState copy = s;
        AiCandidate c = base;
        RoomAiState& r = room.Room();
        const uint16_t clock = r.aiClock;
        k.spoil(s, c, r);
        EXPECT_EQ(CanExecute(&s, &c), 0) << k.what;
        s = copy;
        r.aiClock = clock;
        g_ActorModelTable[0]->motion = 0;
    }
}

// The sum is halved at each threat after the first, so later threats weigh more than in a true
// average. For x that gives (0 + 0) / 2 = 0, then (0 + 1024) / 2 = 512, which is tile 4 at 128
// units per tile. For z, 800 / 128 gives tile 6.
TEST_F(AiBehavioursTest, FleeingHalvesTheThreatSumsFromTheSecondThreatOn) {
    AiRoomFixture room;
    room.AddActor(0, 0, 0);
    room.AddActor(2, 0, 640);
    room.AddActor(3, 1024, 1280);
    AiActorState& s = room.AddActor(1, 64, 64);
    for (const int threat : {0, 2, 3}) s.relations[threat] = 0xe0;  // aware and hostile
    EXPECT_EQ(Flee(&s, 1), -1) << "a flight started";
    EXPECT_EQ(s.fleePoint & 0xff, 4u) << "x sum 512";
    EXPECT_EQ((s.fleePoint >> 16) & 0xff, 6u) << "z: (0 + 640) / 2 = 320, (320 + 1280) / 2 = 800";
    EXPECT_EQ(s.fleeCountdown, 90);
    EXPECT_EQ(s.activeMode, kModeFlee);
    // Starting a flight returned -1; asking again during the flight returns the mode itself.
    EXPECT_EQ(Flee(&s, 1), kModeFlee) << "already fleeing";
    // With no threat left, the countdown running out ends the flight and cannot start another.
    for (const int threat : {0, 2, 3}) s.relations[threat] = 0;
    s.fleeCountdown = 1;
    EXPECT_EQ(Flee(&s, 1), 0) << "the last frame of the countdown ends the flight";
}

TEST_F(AiBehavioursTest, PatrolPicksTheNearestWaypointAndTheLowerIndexOnATie) {
    AiRoomFixture room;
    AiActorState& s = room.AddActor(1, 5 * 128, 5 * 128);
    s.tileWord = 5 | 5u << 16;
    s.patrolRow = 1;
    // Indices 0 and 3 are both two tiles away from (5, 5), so the tie must go to index 0.
    room.SetWaypoint(1, 0, 7, 5);  // distance 2
    room.SetWaypoint(1, 3, 5, 3);  // distance 2
    room.SetWaypoint(1, 5, 9, 9);
    // This waypoint lies on the actor's own tile and would win if rows other than the actor's were
    // searched.
    room.SetWaypoint(0, 1, 5, 5);  // another row
    EXPECT_EQ(SetBehaviourMode(&s, kModePatrol), 1);
    EXPECT_EQ(s.patrolIndex, 0);
    // Without clearing the mode the next call would just report that the patrol is on, as the
    // check further down shows, and would not choose a waypoint again.
    s.activeMode = 0;
    room.SetWaypoint(1, 6, 5, 6);  // distance 1
    SetBehaviourMode(&s, kModePatrol);
    EXPECT_EQ(s.patrolIndex, 6);
    EXPECT_EQ(SetBehaviourMode(&s, kModePatrol), kModePatrol) << "already patrolling";
    // The table has rows 0 to 3, so 4 is the first row past its end.
    s.patrolRow = 4;
    s.activeMode = 0;
    EXPECT_DEATH(SetBehaviourMode(&s, kModePatrol), "AI patrol requires a valid four-row waypoint table");
}

}  // namespace
}  // namespace OV::Game

namespace OV::Game {
namespace {

using AiRoomFixture = Test::AiThinkRoom;

class AiBehaviourCallbackTest : public ::testing::Test {};

TEST_F(AiBehaviourCallbackTest, PlanOrPatrolFleesWhenItWantsToAndPatrolsWithoutAPlan) {
    AiRoomFixture room;
    AiActorState& player = room.AddActor(0, 1000, 1000);
    AiActorState& s = room.AddActor(1, 5 * 128 + 64, 5 * 128 + 64);
    room.SetWaypoint(0, 2, 9, 9);
    s.planState = 3;  // no candidates, nobody hostile
    EXPECT_EQ(BehaviourPlanOrPatrol(&s), 1);
    EXPECT_EQ(s.activeMode, kModePatrol);
    EXPECT_EQ(s.patrolIndex, 2);
    // Wanting to flee from an aware enemy.
    s.fleeWanted = 1;
    AiRoomFixture::Relate(s, player, kClassHostile);
    EXPECT_EQ(BehaviourPlanOrPatrol(&s), 1);
    EXPECT_EQ(s.activeMode, kModeFlee);
    // A single threat is not halved, so the point is the player's own tile: 1000 / 128 = 7 for
    // both x and z.
    EXPECT_EQ(s.fleePoint, 1000u / 128 | (1000u / 128) << 16);
}

TEST_F(AiBehaviourCallbackTest, StayNearFriendWandersByANearFriendAndWalksToAFarOne) {
    AiRoomFixture room;
    room.AddActor(0, 3000, 3000);
    AiActorState& s = room.AddActor(1, 640, 640);
    AiActorState& f = room.AddActor(2, 700, 700);
    s.planState = 3;
    AiRoomFixture::Relate(s, f, kClassFriendly);
    // 409600 is 640 squared. Exactly that far still counts as near and lets the actor wander; one
    // more sends it to the friend's tile.
    s.distancesSq[2] = 409600;
    EXPECT_EQ(BehaviourStayNearFriend(&s), 1);
    EXPECT_EQ(s.activeMode, kModeWander);
    s.distancesSq[2] = 409601;
    EXPECT_EQ(BehaviourStayNearFriend(&s), 1);
    EXPECT_EQ(s.activeMode, kModeMoveToTile);
    EXPECT_EQ(s.destinationTile, f.model->tilePosition);
    AiRoomFixture::SetClass(s, 2, kClassNeutral);
    EXPECT_EQ(BehaviourStayNearFriend(&s), 0) << "no friend: it declines";
}

}  // namespace
}  // namespace OV::Game

namespace OV::Game {
namespace {

using AiRoomFixture = Test::AiThinkRoom;

class AiFollowPlanTest : public ::testing::Test {};

TEST_F(AiFollowPlanTest, ThePlanStateChoosesWhomToApproachAndHowClose) {
    AiRoomFixture room;
    AiActorState& player = room.AddActor(0, 1500, 1500);
    AiActorState& s = room.AddActor(1, 64, 64);
    AiActorState& ally = room.AddActor(2, 900, 300);
    AiRoomFixture::Relate(s, ally, kClassFriendly);
    s.candidates[0] = {};
    SetCandidateTarget(s.candidates[0], 2);
    s.candidates[0].range = 300 * 300;
    // Both candidates aim at the ally and differ just in reach, 300 and 200, so the approach
    // distance tells which of them was used.
    s.candidates[1] = s.candidates[0];
    s.candidates[1].range = 200 * 200;
    // ranked holds indices into candidates, best first, and rankedCount says how many of them are
    // valid.
    s.ranked[0] = 0;
    s.ranked[1] = 1;
    s.rankedCount = 2;

    // Due later, friendly target, nobody hostile: close in to the second candidate's reach.
    s.planState = 1;
    // The return value is 1 in each of the cases that find somebody to approach, so the target and
    // the distance have to be read from the state.
    EXPECT_EQ(FollowPlan(&s), 1);
    EXPECT_EQ(s.pursuitTargetId, 2);
    EXPECT_EQ(s.approachDistance, Render::IntegerSquareRoot(200 * 200)) << "the game's square root";
    // Hostile toward the player: the player comes first, at 640.
    AiRoomFixture::Relate(s, player, kClassHostile);
    EXPECT_EQ(FollowPlan(&s), 1);
    EXPECT_EQ(s.pursuitTargetId, 0);
    EXPECT_EQ(s.approachDistance, 640);
    // Due now (plan state 0): the first candidate is carried out; past the approach
    // gate it is approached from the edge of its reach.
    s.planState = 0;
    s.decisionKind = 1;
    // 1000 units squared, well past the first candidate's reach of 300, so the actor must close in
    // before it can act.
    s.distancesSq[2] = 1000000;
    EXPECT_EQ(FollowPlan(&s), 1);
    EXPECT_EQ(s.pursuitTargetId, 2);
    EXPECT_EQ(s.approachDistance, Render::IntegerSquareRoot(300 * 300));
    EXPECT_EQ(s.engagement, 0) << "too far to engage";
    // Nothing planned and nobody to chase.
    s.planState = 3;
    EXPECT_EQ(FollowPlan(&s), 0);
}


// A target riding platform 0 (layer 2), which waits at tile (5, 5): gate 1 serves that
// tile from its near tile (6, 5); gate 0's platform tile is elsewhere.
TEST_F(AiBehavioursTest, ATargetOnAPlatformIsApproachedThroughTheGateServingIt) {
    OV::Test::AiRoomFixture room;
    OV::Test::AiRoomSpec spec;
    spec.platformTops = {{5 * 128 + 64, 0, 5 * 128 + 64}};
    // A gate is chosen by its platform tile, the second of the pair. Gate 0 has (9, 9) there and
    // does not fit, although its near tile (4, 5) is next to the platform too.
    spec.gates[0] = {OV::Test::GateTile(4, 5), OV::Test::GateTile(9, 9)};
    spec.gates[1] = {OV::Test::GateTile(6, 5), OV::Test::GateTile(5, 5)};
    room.Install(spec);
    AiActorState* target = room.AddActor(0, 1, 1);
    AiActorState* s = room.AddActor(3, 10, 10);
    ActorModel* m = target->model;
    // The movement side's approach start refuses an actor approaching itself, so the
    // destination the pursuit chose stays as it was set.
    s->approachTargetId = 3;

    ApproachTarget(s, 0, 200, 0);
    EXPECT_EQ(s->destinationTile, m->tilePosition) << "on the ground: its own tile";
    m->platform = 0x12;  // riding platform 0 (layer 2), layer 1 before
    ApproachTarget(s, 0, 200, 0);
    EXPECT_EQ(s->destinationTile, PackTile(6, 5));
    RefreshPursuitTarget(s);
    // The point counts in steps of 64 units, two to a tile, so tile (6, 5) becomes (12, 10).
    EXPECT_EQ(s->pursuitPoint, (std::array<int16_t, 2>{12, 10})) << "the gate tile doubled";

    // Between two positions the layer is the byte after the platform byte.
    m->platform = 0;
    // With platform at 0 and motion set, the layer must come from byte13, and it leads to the same
    // gate tile as before.
    m->motion = 1;
    m->byte13[0] = 2;
    EXPECT_EQ(ModelStandingLayer(*m), 2);
    uint32_t out = 0;
    PlatformWaypoint(&out, 2);
    EXPECT_EQ(out, PackTile(6, 5));
}

// Layer 2 belongs to platform 0 and layer 3 to platform 1. Layers 1 and 6 belong to no platform
// and are refused as such, while 3 is a proper layer that fails with the other message because
// this room has one platform.
TEST_F(AiBehavioursTest, APlatformWaypointNeedsALayerOfAPlatformAndTheRoomsGates) {
    OV::Test::AiRoomFixture room;
    OV::Test::AiRoomSpec spec;
    spec.platformTops = {{5 * 128 + 64, 0, 5 * 128 + 64}};
    room.Install(spec);
    uint32_t out = 0;
    EXPECT_DEATH(PlatformWaypoint(&out, 6), "AI target has an invalid moving-platform layer");
    EXPECT_DEATH(PlatformWaypoint(&out, 1), "AI target has an invalid moving-platform layer");
    EXPECT_DEATH(PlatformWaypoint(&out, 3), "AI platform targeting requires waypoint and route-gate data")
        << "no second platform";
}

}  // namespace
}  // namespace OV::Game
