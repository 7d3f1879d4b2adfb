/*
 * Checks how the actions in an actor's grid become a ranked plan, from the score of one condition
 * entry up to a full pass over the room. Candidates carry their action, ready time and priority,
 * and ranked holds indices into them, so tests read a plan through RankedCandidate. Scoring relies
 * on shared state: a condition snapshot that simulated results change, a work area that is bound
 * for the length of a pass, and a simulated clock that a pass sets back at its end. Further tests
 * cover rechecking a finished plan, the usability of a slot, engagement and what an action in
 * progress does to its attacker's plan.
 */
#include "game/ai/AiPlanning.h"

#include "game/ai/AiActorUpdate.h"
#include "game/ai/AiBehaviours.h"
#include "game/ai/AiEngagement.h"
#include "game/base/Random.h"
#include "game/session/GameServices.h"
#include "support/AiFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace OV::Game {
namespace {

using AiRoomFixture = Test::AiThinkRoom;

// There is no shared set-up: tests that need a room build their own, and those on plain numbers do
// without.
class AiPlanningTest : public ::testing::Test {};

AiConditionEntry Entry(uint16_t hp, uint16_t maxHp, uint16_t mp, uint16_t maxMp, uint32_t statuses = 0,
                       uint16_t extra = 0, uint16_t extraMax = 0) {
    AiConditionEntry e{};
    // Matches the actor that the scoring test adds as owner. ConditionWeight receives the entry
    // alone, so it is through this id that the owner's mpReserve can count.
    e.actorId = 1;
    e.hp = hp;
    e.maximumHp = maxHp;
    e.mp = mp;
    e.maximumMp = maxMp;
    e.statuses = statuses;
    e.extraA = extra;
    e.extraMaximumA = extraMax;
    return e;
}

TEST_F(AiPlanningTest, ConditionScoresWeighStatusesHealthAndRatios) {
    AiRoomFixture room;
    AiActorState& owner = room.AddActor(1);
    struct Case {
        const char* what;
        AiConditionEntry entry;
        int32_t weight, score;
    };
    // The score is six times the weight, plus four times the HP ratio, the MP ratio and twice the
    // ratio of weapon points, with ratios out of 128. For 30 of 100 HP the ratio is 30 * 128 / 100
    // = 38, below 44, so the weight drops to -84 and the score is -504 + 152 + 128 = -224.
    const Case cases[] = {
        {"healthy", Entry(100, 100, 50, 50), 0, 4 * 128 + 128},
        {"below 44/128 of max HP", Entry(30, 100, 50, 50), -84, 6 * -84 + 4 * 38 + 128},
        {"at 0 HP", Entry(0, 100, 50, 50), -128, 6 * -128 + 128},
        {"no MP at all scores an MP ratio of 0", Entry(100, 100, 0, 0), 0, 4 * 128},
        {"statuses 0, 6 and 17", Entry(100, 100, 50, 50, 1u | 1u << 6 | 1u << 17), -51 + 50 + 76, 6 * 75 + 640},
        {"status 12 without an MP reserve", Entry(100, 100, 50, 50, 1u << 12), 0, 640},
        {"weapon points", Entry(100, 100, 50, 50, 0, 5, 10), 0, 640 + 2 * 64},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConditionWeight(c.entry), c.weight) << c.what;
        EXPECT_EQ(ScoreConditionEntry(c.entry), c.score) << c.what;
    }
    // With a reserve on the owner, status 12 weighs -51; without one the table expects 0 for the
    // same entry.
    owner.mpReserve = 10;
    EXPECT_EQ(ConditionWeight(Entry(100, 100, 50, 50, 1u << 12)), -51);
}

TEST_F(AiPlanningTest, ThePointerSortMatchesAReferenceSortOnRandomKeys) {
    // The fixed seed makes every run sort the same fifty lists.
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        const int n = 1 + static_cast<int>(random() % 40);
        std::vector<AiCandidate> records(n);
        std::vector<AiCandidate*> pointers(n);
        for (int k = 0; k < n; ++k) {
            records[k].score = static_cast<int32_t>(random() % 9) - 4;  // many equal keys
            // Even rounds keep the keys from -4 to 4, which fills the longer lists with ties. Odd
            // rounds use the whole signed 32-bit range, where a comparison that subtracts two keys
            // would overflow.
            if (round % 2 == 1) records[k].score = static_cast<int32_t>(random());
            pointers[k] = &records[k];
        }
        std::vector<int32_t> expected;
        for (const AiCandidate& r : records) expected.push_back(r.score);
        std::sort(expected.begin(), expected.end(), std::greater<>());
        // Both bounds are inclusive, so a list with a single record is passed as 0 to 0.
        SortCandidatePointers(pointers.data(), 0, n - 1);
        // Scores are compared rather than pointers, which leaves the order among equal keys open.
        std::vector<int32_t> got;
        for (const AiCandidate* p : pointers) got.push_back(p->score);
        EXPECT_EQ(got, expected) << round;
        // Sorted by address, a record that was duplicated while another got lost shows up as two
        // equal neighbours.
        std::sort(pointers.begin(), pointers.end());
        EXPECT_EQ(std::adjacent_find(pointers.begin(), pointers.end()), pointers.end()) << "a permutation";
    }
    AiCandidate* none[2] = {nullptr, nullptr};
    EXPECT_DEATH(SortCandidatePointers(none, 0, 1), "Pointer sort contains a null record");
    // The array has two entries, so the bounds have to be checked before a record at a high index
    // is read.
    EXPECT_DEATH(SortCandidatePointers(none, 0, 256), "Pointer-sort indices exceed the original byte-index range");
}

TEST_F(AiPlanningTest, PlanningHorizonsFollowTheActionLock) {
    struct Case {
        int32_t lock, cooldown, first, second;
    };
    // A lock of 70 gives 70 / 35 = 2 for the first horizon, and without a lock the cooldown of 20
    // is taken. The second is 455 unless the first is later: 35 * 500 / 35 = 500 moves both to
    // 500. The third stays at 2900 throughout.
    for (const Case c : {Case{70, 0, 2, 455}, Case{0, 20, 20, 455}, Case{35 * 500, 0, 500, 500}}) {
        const auto h = PlanningHorizons(c.lock, c.cooldown);
        EXPECT_EQ(h[0], c.first) << c.lock;
        EXPECT_EQ(h[1], c.second) << c.lock;
        EXPECT_EQ(h[2], 2900);
    }
}

TEST_F(AiPlanningTest, ACandidateDueTooSoonAfterTheFirstIsPushedToItsReadyTimePlus80) {
    AiRoomFixture room;
    AiActorState& s = room.AddActor(1);
    s.rankedCount = 3;
    const uint32_t ready[] = {100, 150, 400};
    for (int k = 0; k < 3; ++k) {
        s.candidates[k] = {};
        SetCandidateReadyTime(s.candidates[k], ready[k]);
        s.ranked[k] = static_cast<uint8_t>(k);
    }
    // The three draws are made ahead and the seed is put back, so SpreadReadyTimes draws the same
    // numbers. This holds only while it draws once per candidate, in ranked order.
    const uint32_t seed = g_RandomState;
    int32_t draws[3];
    for (int32_t& d : draws) d = NextRandom() & 7;
    g_RandomState = seed;
    SpreadReadyTimes(&s);
    // With draws from 0 to 7 the first is due at 100 to 107. The second, at 150, is less than 80
    // later and moves to between 180 and 194, while the third stays near 400.
    const uint32_t first = 100 + static_cast<uint32_t>(draws[0]);
    EXPECT_EQ(CandidateReadyTime(s.candidates[0]), first);
    EXPECT_EQ(CandidateReadyTime(s.candidates[1]), first + 80 + static_cast<uint32_t>(draws[1]));
    EXPECT_EQ(CandidateReadyTime(s.candidates[2]), 400 + static_cast<uint32_t>(draws[2])) << "far enough already";
}

TEST_F(AiPlanningTest, AZeroDivisorSkipsItsStatusTerm) {
    AiRoomFixture room;
    room.AddActor(0);
    AiActorState& s = room.AddActor(1, 64, 64, 1000);
    s.stats->statuses = 1u << 14;  // draining
    s.stats->hp = 500;
    AdvanceSimulatedTime(100);  // g = 100 / 32 = 3
    EXPECT_EQ(s.stats->hp, 500) << "no divisor: no drain, no trap";
    // Gives the drain a divisor of 1. The same 100 units of time now cost 3 * 1000 * 5 / 100 = 150
    // HP, which leaves 350.
    g_AiStatusDivisors = {1, 0};
    AdvanceSimulatedTime(100);
    EXPECT_EQ(s.stats->hp, 500 - 3 * 1000 * 5 / 100);
    // The clock takes both steps in full, although the drain works with the rounded-down 3 and was
    // skipped the first time.
    EXPECT_EQ(g_RoomAiState->aiClock, 200);
}

TEST_F(AiPlanningTest, AnActionWithTheRejectFlagIsRejectedInAbout115Of128Scorings) {
    AiRoomFixture room;
    room.AddActor(0);
    AiActorState& s = room.AddActor(1);
    ActionRecord& r = AiRoomFixture::Action(5, 0x20);
    AiPlannerWork work{};
    // ScoreCondition is called here outside a planning pass, so the test binds the work area
    // itself. The area is a local variable, which is why it is released again before the test
    // ends.
    BindPlannerWork(&work);
    int rejected = 0;
    for (int k = 0; k < 1280; ++k) {
        // Each scoring starts from an empty candidate, because a rejection is recorded in the
        // score itself.
        AiCandidate c{};
        ScoreCondition(&s, &c, 0, &r);
        rejected += c.score == kCandidateRejected;
    }
    ClearPlannerWork();
    // 115 of 128 comes to 1150 in 1280 scorings. The bounds allow 70 either way, more than six
    // standard deviations of about 11, so chance alone will hardly fail the test.
    EXPECT_GT(rejected, 1080);
    EXPECT_LT(rejected, 1220);
}

TEST_F(AiPlanningTest, AnEnemyWithoutMpPlansWithoutTrapping) {
    AiRoomFixture room;
    AiActorState& player = room.AddActor(0, 200, 64);
    AiActorState& s = room.AddActor(1);
    // The MP ratio divides by maximumMp, so a maximum of 0 on both sides takes the whole pass
    // through the case that scores a ratio of 0.
    s.stats->maximumMp = s.stats->mp = 0;
    player.stats->maximumMp = player.stats->mp = 0;
    AiRoomFixture::Relate(s, player, kClassHostile);
    AiRoomFixture::SetClass(s, 1, kClassFriendly);
    AiRoomFixture::Action(7, 0x8000);  // harms
    AiRoomFixture::GridAction(s, 0, 0, 7);
    PlanAllActorActions();
    EXPECT_EQ(g_AiPlannerWork, nullptr) << "the work area is unbound after the pass";
    EXPECT_EQ(g_AiStatSnapshots, nullptr);
}

TEST_F(AiPlanningTest, APreviewIsReadUpToItsTargetCountAndBadSnapshotIdsAbort) {
    AiRoomFixture room;
    room.AddActor(0);
    AiActorState& s = room.AddActor(1);
    AiActorState& t = room.AddActor(2);
    (void)s;
    (void)t;
    // The simulated result is applied to this snapshot, so it has to be filled first. The 30 HP of
    // the preview then turn 100 into 70.
    RefreshConditionSnapshot();
    static ActionSlot preview;
    // A static object keeps its contents if the test is repeated in the same process, so it is
    // cleared by hand.
    preview = {};
    preview.action = 9;
    preview.attacker.actorSlot = 1;
    preview.targetCount = 1;
    preview.targets[0].actorSlot = 2;
    preview.targets[0].hp = 30;
    SetResultFlags(preview.targets[0], kFlagsHp, 1);
    preview.targets[1] = preview.targets[0];  // beyond the count: stale
    preview.targets[1].actorSlot = 0;
    ApplySimulatedResult(preview);
    EXPECT_EQ(g_AiConditionSnapshot[2].hp, 70);
    EXPECT_EQ(g_AiConditionSnapshot[0].hp, 100) << "the entry past the target count is not read";
    // An actor in the list whose id no snapshot has.
    g_ActorTable[2]->id = 16;
    EXPECT_DEATH(RefreshConditionSnapshot(), "Invalid condition snapshot actor=16");
}

}  // namespace
}  // namespace OV::Game

namespace OV::Game {
namespace {

using AiRoomFixture = Test::AiThinkRoom;

class AiRecheckTest : public ::testing::Test {};

TEST_F(AiRecheckTest, ACandidateThatBecameUnusableGivesWayToTheNext) {
    AiRoomFixture room;
    AiActorState& player = room.AddActor(0);
    AiActorState& s = room.AddActor(1);
    AiRoomFixture::Relate(s, player, kClassHostile);
    AiRoomFixture::Action(30, 0x8000, kCostMp, 10);  // a spell: needs 10 MP
    AiRoomFixture::Action(31, 0x8000);
    AiRoomFixture::GridAction(s, 0, 0, 30);
    AiRoomFixture::GridAction(s, 1, 0, 31);
    const auto candidate = [](uint32_t row, uint32_t action, uint32_t ready) {
        AiCandidate c{};
        // Packs the row from bit 0, the action from bit 5 and the ready time from bit 13: row 1,
        // action 31 and time 40 give 1 + 992 + 327680 = 328673. Row and action have to agree with
        // the grid entries above.
        c.slot = row | action << 5 | ready << 13;
        c.flags = kCandidateHarms;
        SetCandidatePriority(c, 100);
        return c;
    };
    s.candidates[0] = candidate(0, 30, 0);
    s.candidates[1] = candidate(1, 31, 40);
    s.ranked[0] = 0;
    s.ranked[1] = 1;
    s.rankedCount = 2;
    s.stats->mp = 50;
    // The return value alone does not tell a candidate that is due from an empty list, since both
    // give 0 in this test. planState does: 0 is due, 1 is waiting, and 2 or 3 mean that nothing is
    // left.
    EXPECT_EQ(RecheckCandidates(&s), 0);
    EXPECT_EQ(s.planState, 0) << "due now";
    s.stats->mp = 5;  // the spell can no longer be paid
    EXPECT_EQ(RecheckCandidates(&s), 1);
    EXPECT_EQ(s.rankedCount, 1);
    EXPECT_EQ(CandidateAction(*RankedCandidate(&s, 0)), 31u);
    EXPECT_EQ(s.planState, 1) << "due in 40 frames";
    EXPECT_EQ(s.decisionKind, 1);
    // Once nothing is left: hostile toward somebody or not.
    SetCandidatePriority(*RankedCandidate(&s, 0), 0);
    EXPECT_EQ(RecheckCandidates(&s), 0);
    EXPECT_EQ(s.rankedCount, 0);
    EXPECT_EQ(s.planState, 2);
    AiRoomFixture::SetClass(s, 0, kClassNeutral);
    RecheckCandidates(&s);
    EXPECT_EQ(s.planState, 3);
}

}  // namespace
}  // namespace OV::Game

namespace OV::Game {
namespace {

using AiRoomFixture = Test::AiThinkRoom;

// Stands in for the game's own preview of an action, so each action promises the same hit: 90
// chance and 5 HP on one target. Attacker and first target are cleared before they are filled,
// because the caller's slot may hold an earlier result; entries past targetCount are left as they
// are.
uint32_t PreviewHit(int32_t action, int32_t attacker, int32_t target, int32_t limb, ActionSlot& slot) {
    slot.action = static_cast<uint16_t>(action);
    slot.attacker = {};
    slot.attacker.actorSlot = static_cast<uint8_t>(attacker);
    slot.targetCount = 1;
    slot.targets[0] = {};
    slot.targets[0].actorSlot = static_cast<uint8_t>(target);
    slot.targets[0].limb = static_cast<uint8_t>(limb);
    slot.targets[0].hitChance = 90;
    slot.targets[0].hp = 5;
    SetResultFlags(slot.targets[0], kFlagsHp, 1);
    return 1;
}

class AiThinkTest : public ::testing::Test {};

// Fourteen actions on one target: ten are kept at the first horizon, three at the
// second and one at the third; the ready times follow the horizons of a lock of 70.
TEST_F(AiThinkTest, ThePlanKeepsTenThreeAndOneCandidatesAtTheirHorizons) {
    AiRoomFixture room;
    AiActorState& player = room.AddActor(0, 300, 64);
    AiActorState& s = room.AddActor(1);
    AiRoomFixture::Relate(s, player, kClassHostile);
    AiRoomFixture::SetClass(s, 1, kClassFriendly);
    for (int k = 0; k < 14; ++k) {
        AiRoomFixture::Action(40 + k, 0x8000);
        // Fills the grid four actions to a row, so the fourteenth, k = 13, lands in row 3, column
        // 1.
        AiRoomFixture::GridAction(s, k / 4, k % 4, static_cast<uint16_t>(40 + k));
    }
    // As a lock, 70 puts the horizons at 2, 455 and 2900.
    s.stats->recovery = 70;
    g_AiPreview = PreviewHit;
    PlanAllActorActions();
    ASSERT_EQ(s.rankedCount, 14);
    int early = 0, middle = 0, late = 0;
    for (int k = 0; k < s.rankedCount; ++k) {
        const uint32_t ready = CandidateReadyTime(*RankedCandidate(&s, k));
        // The first candidate is due at 9 at the latest, 2 plus a draw of up to 7. One that is
        // pushed back comes at most 80 + 7 later, at 96, so 98 covers the whole group and stays
        // far below 455.
        if (ready < 2 + 8 + 80 + 8) ++early;
        else if (ready >= 455 && ready < 455 + 8) ++middle;
        else if (ready >= 2900 && ready < 2900 + 8) ++late;
    }
    EXPECT_EQ(early, 10);
    EXPECT_EQ(middle, 3);
    EXPECT_EQ(late, 1);
    EXPECT_LT(CandidateReadyTime(*RankedCandidate(&s, 0)), 2u + 8);
    EXPECT_EQ(g_RoomAiState->aiClock, 0) << "the simulated time is taken back";
    // The pass also lets simulated time run over the actors' stats, so the recovery has to be back
    // at its old value along with the clock.
    EXPECT_EQ(s.stats->recovery, 70);
}

}  // namespace
}  // namespace OV::Game

namespace OV::Game {
namespace {

using AiRoomFixture = Test::AiThinkRoom;

class AiSlotTest : public ::testing::Test {};

TEST_F(AiSlotTest, ASlotIsUsableWhileItsBodyPartLivesAndItsCostCanBePaid) {
    AiRoomFixture room;
    AiActorState& s = room.AddActor(1, 64, 64, 100);
    struct Case {
        const char* what;
        uint32_t costKind, cost;
        int16_t partHp, mp, hp;
        uint16_t weaponPp;
        uint32_t statuses;
        int32_t usable;
    };
    // Limits are inclusive: 10 MP pay for a cost of 10, and 9 do not. Cost kind 3 must leave half
    // of the maximum HP, so with 100 at most and a cost of 10 it takes 50 + 10 = 60, and 59 is too
    // few. Kind 1 is a spell: status 12 blocks it whatever the MP, while status 13 blocks the
    // other kind tried here even at no cost.
    const Case cases[] = {
        {"free", 0, 0, 20, 50, 100, 0, 0, 1},
        {"its body part is down to 1 HP", 0, 0, 1, 50, 100, 0, 0, 0},
        {"a spell with enough MP", 1, 10, 20, 10, 100, 0, 0, 1},
        {"a spell without", 1, 10, 20, 9, 100, 0, 0, 0},
        {"a spell while status 12 is set", 1, 10, 20, 50, 100, 0, 1u << 12, 0},
        {"HP above half plus the cost", 3, 10, 20, 50, 60, 0, 0, 1},
        {"HP below that", 3, 10, 20, 50, 59, 0, 0, 0},
        {"weapon points", 4, 10, 20, 50, 100, 10, 0, 1},
        {"too few weapon points", 4, 10, 20, 50, 100, 9, 0, 0},
        {"status 13 lets spells only", 3, 0, 20, 50, 100, 0, 1u << 13, 0},
        {"status 13 and a spell", 1, 0, 20, 50, 100, 0, 1u << 13, 1},
    };
    for (const Case& c : cases) {
        AiRoomFixture::Action(60, 0, c.costKind, c.cost);
        AiRoomFixture::GridAction(s, 2, 1, 60);
        // The grid row is also the index of the body part, so row 2 depends on bodyParts[2].
        s.stats->bodyParts[2].hp = c.partHp;
        s.stats->mp = c.mp;
        s.stats->hp = c.hp;
        s.stats->weapon.pp = c.weaponPp;
        s.stats->statuses = c.statuses;
        EXPECT_EQ(CheckActionSlotUsable(&s, 2, 1), c.usable) << c.what;
        // The answer is also written to the slot's flags, and the two have to agree for code that
        // reads the grid later.
        EXPECT_EQ((s.actionGrid[2][1].flags & kSlotUsable) != 0, c.usable != 0) << c.what;
    }
    EXPECT_DEATH(CheckActionSlotUsable(&s, 6, 0), "AI planning action slot is out of bounds");
}

}  // namespace
}  // namespace OV::Game

namespace OV::Game {
namespace {

using AiRoomFixture = Test::AiThinkRoom;

class AiPlanPassTest : public ::testing::Test {};

TEST_F(AiPlanPassTest, APassHandsOutProfileSpeedsAndReleasesTheActionsSubject) {
    AiRoomFixture room;
    room.AddActor(0);
    AiActorState& s = room.AddActor(1);
    AiActorState& other = room.AddActor(2);
    s.stats->profiles[0].speed = 12;
    s.stats->profiles[1].speed = 30;
    // Both requests must succeed first; otherwise an engagement of 0 after the pass would not show
    // that it was released.
    ASSERT_EQ(RequestEngagement(&s), 1);
    ASSERT_EQ(RequestEngagement(&other), 1);
    static ActionSlot slot;
    slot = {};
    slot.action = 7;
    // Makes slot 1 the subject of the action, so its engagement is given up while that of slot 2
    // stays.
    slot.attacker.actorSlot = 1;
    EXPECT_EQ(PlanAllActorActions(&slot), 0);
    EXPECT_EQ(s.walkSpeed, 12);
    EXPECT_EQ(s.runSpeed, 30);
    EXPECT_EQ(s.engagement, 0) << "the subject of the action";
    EXPECT_NE(other.engagement, 0);
    EXPECT_EQ(g_AiPlanningPasses, 1u);
}

}  // namespace
}  // namespace OV::Game

namespace OV::Game {
namespace {

using AiRoomFixture = Test::AiThinkRoom;

class AiResetPlansTest : public ::testing::Test {};

TEST_F(AiResetPlansTest, AnAttackerAttendsToItsTargetAndRemembersOnlyAnObjectTarget) {
    AiRoomFixture room;
    room.AddActor(0, 300, 300);
    AiActorState& s = room.AddActor(1);
    s.actor->command = 24;  // attacking
    s.candidates[0] = {};
    // Action 33 in the bits from 5 up, the same action as in the slot below, so the candidate
    // belongs to the attack under way.
    s.candidates[0].slot = 33u << 5;
    SetCandidateTarget(s.candidates[0], 0);
    s.ranked[0] = 0;
    s.rankedCount = 1;
    // A value other than -1, so that the test can see the memory being wiped.
    s.targetMemory = 5;
    static ActionSlot slot;
    slot = {};
    slot.action = 33;
    slot.attacker.actorSlot = 1;
    slot.targetCount = 1;
    slot.targets[0].actorSlot = 0;  // an actor, not an object
    ResetActorPlans(slot);
    EXPECT_EQ(s.attentionTarget, 0);
    EXPECT_EQ(s.targetMemory, -1);
    // An object target of another kind: the first candidate's target is remembered.
    Gimmick crate{};
    crate.present = 1;
    crate.flags = 1;
    // The table now holds the address of a local variable, so the entry is set back to null before
    // the test ends.
    g_GimmickTable[0] = &crate;
    ResetActorPlans(slot);
    EXPECT_EQ(s.memoryCountdown, 900);
    // The top byte carries the target's id, here 0. An empty memory of -1 would have 0xff in that
    // place.
    EXPECT_EQ(static_cast<uint32_t>(s.targetMemory) >> 24, 0u);
    EXPECT_NE(s.targetMemory, -1);
    g_GimmickTable[0] = nullptr;
    // Another state than attacking leaves the plans alone.
    s.actor->command = 9;
    // Set to no actor beforehand, since the 0 left by the earlier calls would hide an unwanted
    // write of the same target.
    s.attentionTarget = kAiNoActor;
    ResetActorPlans(slot);
    EXPECT_EQ(s.attentionTarget, kAiNoActor);
    // The chained follow-up clears the attacker's marker countdown.
    s.markerCountdown = 50;
    ClearActorPlanFlag(&slot);
    EXPECT_EQ(s.markerCountdown, 0);
}

}  // namespace
}  // namespace OV::Game
