/*
 * Checks the circling flyer and the alliances that actors form with the player. Small helpers work
 * out the next radius and angular speed, StepAiDive plays a table of dive steps, and
 * StepAiCircling leads the flyer from circling through a dive request and the dive to an attack,
 * using a script flag as its phase. The alliance tests cover how an actor changes sides and how
 * relations spread or are restored. The orbit state, dive table and script flag are global, and
 * the orbit state has to be allocated before a flyer is stepped.
 */
#include "game/ai/AiFlyer.h"

#include "game/ai/AiReactions.h"
#include "game/base/Random.h"
#include "game/base/ScriptFlags.h"
#include "game/session/GameServices.h"
#include "support/AiFixture.h"

#include <gtest/gtest.h>

namespace OV::Game {
namespace {

using AiRoomFixture = Test::AiThinkRoom;

class AiFlyerTest : public ::testing::Test {};

TEST_F(AiFlyerTest, TheCirclingRadiusStepsTowardItsTargetAndSnapsWithin32) {
    struct Case {
        int32_t from, to;
    };
    // The target radius is 1024 and a step is 32. From 1050 the gap is 26, so it snaps to 1024,
    // while 1100 moves one step to 1068. The same holds from below: 1000 snaps and 900 moves to
    // 932.
    for (const Case c : {Case{1050, 1024}, Case{1100, 1068}, Case{1000, 1024}, Case{900, 932}, Case{0, 32}})
        EXPECT_EQ(StepCircleRadius(c.from), c.to) << c.from;
}

TEST_F(AiFlyerTest, TheAngularSpeedSpeedsUpByOneBrakesByAQuarterAndSlowsWhileChasing) {
    // Speeds are 16.16 fixed point, so this is 1.0. The values in the table are multiples of one
    // half and convert exactly.
    constexpr int32_t kOne = 0x10000;
    // Braking adds a share of the current speed to the base of 1.0: 10 - (1.0 + 2.5) = 6.5. Above
    // 40 the share drops from a quarter to an eighth: 60 - (1.0 + 7.5) = 51.5. The result is
    // clamped to 130 in both directions, so 129.5 + 1.0 stops at 130.
    struct Case {
        double speed;
        int32_t turn;
        bool chasing;
        double next;
    } cases[] = {
        {0, 100, false, 1.0},       // from rest toward the target
        {10, 100, false, 11.0},     // speeding up: +1.0
        {10, -100, false, 6.5},     // braking: -(1.0 + 10 / 4)
        {60, -5, false, 51.5},      // above 40: -(1.0 + 60 / 8)
        {-20, 300, false, -14.0},   // braking the other way: +(1.0 + 20 / 4)
        {10, 100, true, 9.0},       // chasing: the speed-up is reversed
        {2, -100, true, 0.5},       // chasing, against the motion: it brakes as usual
        {129.5, 1, false, 130.0},   // limited
        {-129.5, -1, false, -130.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextCirclingSpeed(static_cast<int32_t>(c.speed * kOne), c.turn, c.chasing),
                  static_cast<int32_t>(c.next * kOne))
            << c.speed << " turn " << c.turn << (c.chasing ? " chasing" : "");
}

TEST_F(AiFlyerTest, ADiveTableWithoutItsEndMarkerEndsAfterFourteenSteps) {
    AiRoomFixture room;
    room.AddActor(0, 2000, 2000);
    AiActorState& s = room.AddActor(1, 1000, 1000);
    // The dive keeps its progress in the orbit state, so this must exist before the first step.
    AllocateOrbitState(&s);
    for (AiDiveStep& step : g_AiDiveTable.steps) step = {40, 8};  // no {0, 0} anywhere
    g_AiDiveTable.angularSpeed = 0x10001;                         // nor right after the steps
    // Each call plays one entry and answers 0 while the dive goes on, with display bit 0x10 set
    // for that time.
    for (int k = 0; k < kAiDiveSteps; ++k) {
        EXPECT_EQ(StepAiDive(&s), 0) << k;
        EXPECT_NE(s.model->display & 0x10, 0);
    }
    // Without a marker the number of entries is what ends the dive, on the call after the last
    // one.
    EXPECT_EQ(StepAiDive(&s), 1);
    EXPECT_EQ(s.model->display & 0x10, 0);
    EXPECT_EQ(g_AiOrbitState->diveState, 0);
    // With its marker the dive ends there.
    g_AiDiveTable.steps[2] = {0, 0};
    // The finished dive left diveState at 0, so this call starts a new one from entry 0. Entries 0
    // and 1 are played, and the marker in entry 2 ends it on the third call.
    EXPECT_EQ(StepAiDive(&s), 0);
    EXPECT_EQ(StepAiDive(&s), 0);
    EXPECT_EQ(StepAiDive(&s), 1);
}

TEST_F(AiFlyerTest, AnUnforcedAllianceTakesHoldOnItsSecondAcceptedDraw) {
    AiRoomFixture room;
    room.AddActor(0);
    AiActorState& s = room.AddActor(2);
    // A seed whose next two draws are both accepted.
    uint32_t seed = 1;
    for (;; ++seed) {
        SeedRandom(seed);
        // The mask leaves multiples of 4 from 0 to 124, and those up to 72 pass the bound: 19 of
        // 32 values.
        const bool a = (NextRandom() & 0x7c) <= 74, b = (NextRandom() & 0x7c) <= 74;
        if (a && b) break;
    }
    // The search used up the two draws it tested, so the seed is set again to replay them for the
    // calls below.
    SeedRandom(seed);
    SetTavrekAlliance(&s, 0);
    EXPECT_EQ(s.allyOfPlayer, 0) << "the first accepted draw only counts";
    SetTavrekAlliance(&s, 0);
    EXPECT_EQ(s.allyOfPlayer, 1);
    EXPECT_EQ(s.alliance, 1);
    // An alliance swaps in another behaviour and keeps the old one in savedBehaviour. This actor
    // had none, which is why null is the restored value further down.
    EXPECT_NE(s.behaviour, s.savedBehaviour);
    ClearTavrekAlliance(&s);
    EXPECT_EQ(s.allyOfPlayer, 0);
    EXPECT_EQ(s.behaviour, nullptr) << "the saved behaviour is back";
    EXPECT_EQ(s.markerValue, 6);
    EXPECT_EQ(s.markerTimer, 40);
}

TEST_F(AiFlyerTest, AllianceOfGroupKindThreeIsFriendlyToThePlayerAndHostileToOtherGroups) {
    AiRoomFixture room;
    AiActorState& player = room.AddActor(0);
    AiActorState& s = room.AddActor(1);
    AiActorState& other = room.AddActor(2);
    AiActorState& outsider = room.AddActor(3);
    g_AiThinkExtras[1].groupKind = 3;
    g_AiThinkExtras[2].groupKind = 1;
    g_AiThinkExtras[3].groupKind = 3;
    for (AiActorState* a : {&player, &other, &outsider}) a->relations[1] = 2u << 6;  // none joins the search
    PropagateAiAlliance(&s);
    EXPECT_EQ(RelationClass(s.relations[0]), kClassFriendly);
    EXPECT_EQ(RelationClass(s.relations[2]), kClassHostile);
    EXPECT_EQ(RelationClass(s.relations[3]), kClassFriendly) << "group kind 3 is no AI group member";
    // The entry an actor holds for itself carries a mark of its own in place of a class.
    EXPECT_EQ(s.relations[1] & kRelationClassMask, kRelationSelfMark);
    // An actor that has not classed it yet is searched from too.
    other.relations[1] = 0;
    PropagateAiAlliance(&s);
    EXPECT_EQ(RelationClass(other.relations[0]), 1u) << "group kind 1 toward the player: table entry 2";
    EXPECT_EQ(RelationClass(other.relations[3]), 1u) << "and toward a kind-3 actor: entry 2";
}

}  // namespace
}  // namespace OV::Game

namespace OV::Game {
namespace {

using AiRoomFixture = Test::AiThinkRoom;

class AiCirclingTest : public ::testing::Test {};

TEST_F(AiCirclingTest, TheFlyerCirclesAsksForADiveDivesAndAttacksThePlayer) {
    AiRoomFixture room;
    room.AddActor(0, 2500, 2000);
    AiActorState& s = room.AddActor(1, 3000, 1984, 100);
    AllocateOrbitState(&s);
    // Entry 2 is not written here. The test counts on it being {0, 0}, since that is what ends the
    // dive on its third step.
    g_AiDiveTable.steps[0] = {100, 10};
    g_AiDiveTable.steps[1] = {200, 20};
    g_AiDiveTable.angularStep = 8;
    s.rankedCount = 3;

    // Circling: glide commands toward points on the circle, the radius closing in on 1,024.
    g_AiOrbitState->countdown = 1;
    StepAiCircling(&s);
    // The radius starts at 0 and takes one step of 32 toward 1024.
    EXPECT_EQ(g_AiOrbitState->radius, 32);
    EXPECT_EQ(g_RoomAiHeader.lastCommandIntent, 8u);
    EXPECT_EQ(GetScriptFlag(kFlagCirclingPhase), 0);
    // Three quarters of its HP gone: a dive is asked for and the candidates are held.
    s.stats->hp = 70;
    StepAiCircling(&s);
    EXPECT_EQ(GetScriptFlag(kFlagCirclingPhase), 1);
    EXPECT_EQ(g_AiOrbitState->countdown, 900);
    // The candidates are set aside and not lost: the count drops to 0 here and is 3 again after
    // the dive.
    EXPECT_EQ(s.rankedCount, 0);
    // The field turns the request into the dive: two steps, then the end marker.
    SetScriptFlag(kFlagCirclingPhase, 4);
    StepAiCircling(&s);
    StepAiCircling(&s);
    EXPECT_NE(s.model->display & 0x10, 0) << "shown as a circling flyer while diving";
    EXPECT_EQ(GetScriptFlag(kFlagCirclingPhase), 4);
    // Cleared so that the 128 checked below has to come from the attack issued in this step.
    s.actor->state = 0;
    StepAiCircling(&s);
    EXPECT_EQ(GetScriptFlag(kFlagCirclingPhase), 6);
    EXPECT_EQ(s.actor->state, 128);
    EXPECT_EQ(s.actor->command, 24) << "an attack at the player";
    EXPECT_EQ(s.actor->commandTarget[0], 2500);
    EXPECT_EQ(s.rankedCount, 3) << "the held candidates come back";
    EXPECT_EQ(s.model->display & 0x10, 0);
}

TEST_F(AiCirclingTest, TheRelationTowardThePlayerIsRestoredFromTheCreationOptions) {
    AiRoomFixture room;
    room.AddActor(0);
    AiActorState& s = room.AddActor(1);
    AiActorState& kept = room.AddActor(2);
    // The class starts at bit 1, the saved class at bit 3 and the countdown at bit 6, so the word
    // is 6 + 16 + 6400 = 6422.
    s.creationOptions = 3u << 1 | 2u << 3 | 100u << 6;  // class 3, saved class 2, countdown 100
    // Bit 15 wins although bit 0 is set too: the relation 0x55 comes through unchanged.
    kept.creationOptions = 0x8000 | 1;                   // bit 15: left alone
    // Starting from all ones makes it visible if a bit outside the rewritten fields is cleared.
    s.relations[0] = 0xffffffffu;
    kept.relations[0] = 0x55;
    RefreshTavrekAlliance();
    EXPECT_EQ(RelationClass(s.relations[0]), kClassHostile);
    EXPECT_EQ((s.relations[0] >> kRelationSavedClassShift) & 3, kClassFriendly);
    EXPECT_EQ(RelationHostility(s.relations[0]), 100u);
    EXPECT_EQ(s.relations[0] & 0xc80fff30u, 0xc80fff30u) << "the other bits are kept";
    EXPECT_EQ(s.allyOfPlayer, 0);
    EXPECT_EQ(kept.relations[0], 0x55u);
    // Unlike the unforced alliance, which waits for a second accepted draw, this one takes hold in
    // a single call.
    s.creationOptions |= 1;  // option bit 0: an ally at once
    RefreshTavrekAlliance();
    EXPECT_EQ(s.allyOfPlayer, 1);
}

}  // namespace
}  // namespace OV::Game
