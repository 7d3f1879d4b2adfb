/*
 * Runs the status-effect functions on actors built by hand and checks the masks, timers, stats and
 * popups they leave. A status is one bit of an actor's statuses word, and its numbers come from
 * g_StatusRules, though a bit may take them from another bit's rule. Groups of bits share the
 * entries of statusTimers, so applying one status can re-arm the timer of another. Most tests
 * write the rules they need after the reset in SetUp and then call the apply, clear or step
 * function directly. The last test reaches the same code through whole game frames.
 */
#include "game/combat/StatusEffects.h"

#include "game/ai/AiRecords.h"
#include "game/base/InGameState.h"
#include "game/base/ScriptFlags.h"
#include "game/base/ViewContext.h"
#include "game/combat/ActionResolution.h"
#include "game/combat/BattlePopups.h"
#include "game/combat/EquipmentLearning.h"
#include "game/script/EventScript.h"
#include "game/script/RoomTriggers.h"
#include "game/session/GameServices.h"
#include "game/session/InGameLoop.h"
#include "support/CombatBuilder.h"

#include <gtest/gtest.h>

namespace OV::Game {
namespace {

// The unsigned one keeps the shift defined up to bit 31; n must lie between 0 and 31.
constexpr uint32_t Bit(int n) { return 1u << n; }

class StatusEffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        InitRandomShuffle();
    }
    // The result starts zeroed apart from its slot, so any set or clear bits found in it later
    // were put there by the call under test.
    CombatResult Entry(int slot) {
        CombatResult r{};
        r.actorSlot = static_cast<uint8_t>(slot);
        return r;
    }
    OV::Test::CombatBuilder build;
};

// Each case gives rule 5 and the actor's state, then the two masks expected. In the cancel case
// the actor holds bits 5 and 6 and the rule cancels both, so both go into the clear mask; bit 5
// then no longer counts as held and is set again. Without the cancel, a held bit is not set a
// second time.
TEST_F(StatusEffectsTest, CollectingAChange) {
    struct Case {
        const char* name;
        StatusRule rule;
        uint32_t statuses, immunity;
        uint8_t owner;
        uint32_t set, clear;
    };
    const Case cases[] = {
        {"plain", {.applyMask = Bit(5)}, 0, 0, 1, Bit(5), 0},
        {"already set and not cancelled", {.applyMask = Bit(5)}, Bit(5), 0, 1, 0, 0},
        {"a cancelled bit the target has is cleared and set again",
         {.applyMask = Bit(5), .cancelMask = Bit(5) | Bit(6)}, Bit(5) | Bit(6), 0, 1, Bit(5), Bit(5) | Bit(6)},
        {"immune", {.applyMask = Bit(5) | Bit(7)}, 0, Bit(7), 1, Bit(5), 0},
        {"blocked: not even the cancel", {.applyMask = Bit(5), .cancelMask = Bit(6), .blockedByMask = Bit(13)},
         Bit(6) | Bit(13), 0, 1, 0, 0},
        {"unbound stats", {.applyMask = Bit(5)}, 0, 0, 0x80, 0, 0},
    };
    for (const Case& c : cases) {
        // All cases share slot 1 and rule 5, so each one begins from a reset.
        ResetAllGameState();
        ActorStats& s = build.AddActor(1);
        s.statuses = c.statuses;
        s.immunity = c.immunity;
        // An owner of 0x80 marks unbound stats: the rule that sets bit 5 in the plain case then
        // changes nothing.
        s.owner = c.owner;
        g_StatusRules[5] = c.rule;
        CombatResult r = Entry(1);
        EXPECT_EQ(CollectStatusChange(5, r), c.set) << c.name;
        EXPECT_EQ(r.statusSet, c.set) << c.name;
        EXPECT_EQ(r.statusClear, c.clear) << c.name;
    }
    ActorStats& s = *build.ActorAt(1).stats;
    // The last case left the owner at 0x80, so it goes back to a bound value before the clear is
    // tried.
    s.owner = 1;
    s.statuses = Bit(14) | Bit(4);
    g_StatusRules[14].applyMask = Bit(14) | Bit(17);
    CombatResult r = Entry(1);
    // The mask is what the rule names and the actor holds: bit 17 is named but not held, bit 4 is
    // held but not named, and only bit 14 remains.
    EXPECT_EQ(CollectStatusClear(14, r), Bit(14));
    EXPECT_EQ(r.statusClear, Bit(14));
}

TEST_F(StatusEffectsTest, TimersArmWithTheirGroupsRule) {
    ActorStats& s = build.AddActor(1);
    // Each duration is its rule's number plus one, so a timer's value tells which rule armed it:
    // 14 means rule 13 and 6 means rule 5.
    for (int rule : {5, 11, 13, 14, 15, 17, 19}) g_StatusRules[rule].duration = static_cast<uint8_t>(rule + 1);
    g_StatusRules[14].period = 40;
    g_StatusRules[17].period = 50;
    ApplyStatusEffects(Bit(15), s);
    EXPECT_EQ(s.statusTimers[4], 14) << "bit 15 lasts rule 13's duration, not rule 15's";
    // Bits 13 and 15 last equally long but run on separate timers, 3 and 4.
    ApplyStatusEffects(Bit(13), s);
    EXPECT_EQ(s.statusTimers[3], 14);
    ApplyStatusEffects(Bit(9), s);
    EXPECT_EQ(s.statusTimers[0], 6);
    ApplyStatusEffects(Bit(11), s);
    EXPECT_EQ(s.statusTimers[1], 12);
    ApplyStatusEffects(Bit(22), s);
    // Bit 22 is timed by rule 19, whose duration is 20.
    EXPECT_EQ(s.statusTimers[2], 20);
    ApplyStatusEffects(Bit(17), s);
    EXPECT_EQ(s.statusTimers[5], 50);
    ApplyStatusEffects(Bit(14), s);
    // Bits 14 and 17 share timer 5, and the later one overwrites the 50. Both arm it with their
    // period, not their duration, which would be 15 or 18 here.
    EXPECT_EQ(s.statusTimers[5], 40);
}

TEST_F(StatusEffectsTest, StatAndSpeedStatusesAndTheirRemoval) {
    ActorStats& s = build.AddActor(1);
    s.strength = {55, 50};
    s.agility = {70, 70};
    s.baseSpeeds = {40, 80};
    AiActorState ai{};
    // The AI state has to be in the table before the speeds change, as the new speeds are copied
    // into it.
    g_AiStateTable[1] = &ai;
    ApplyStatusEffects(Bit(5), s);
    // The tenth is worked out from the base of 50 and taken off that base; the raised current
    // value of 55 is dropped.
    EXPECT_EQ(s.strength.current, 50 - 5);
    ApplyStatusEffects(Bit(10), s);
    EXPECT_EQ(s.agility.current, 70 + 7);
    ApplyStatusEffects(Bit(15), s);
    // Both base speeds, 40 and 80, are halved; profile 0 feeds the walk speed and profile 1 the
    // run speed.
    EXPECT_EQ(s.profiles[0].speed, 20);
    EXPECT_EQ(s.profiles[1].speed, 40);
    EXPECT_EQ(ai.runSpeed, 40) << "the AI moves the actor at its new speeds";
    EXPECT_EQ(ai.walkSpeed, 20);
    ClearStatusEffects(Bit(15), s);
    EXPECT_EQ(s.profiles[1].speed, 80);
    ApplyStatusEffects(Bit(11), s);
    EXPECT_EQ(s.profiles[1].speed, 100) << "a quarter faster";
    // One call may remove several statuses, and each stat returns to its base value.
    ClearStatusEffects(Bit(5) | Bit(10) | Bit(11), s);
    EXPECT_EQ(s.strength.current, 50);
    EXPECT_EQ(s.agility.current, 70);
    EXPECT_EQ(s.statuses, 0u);
    EXPECT_EQ(s.statusTimers[0], 0);
}

TEST_F(StatusEffectsTest, ExpiredTimersRemoveTheirGroupWithPopups) {
    ActorStats& s = build.AddActor(1);
    s.strength = {45, 50};
    s.statuses = Bit(5) | Bit(13);
    s.statusTimers[0] = 1;
    s.statusTimers[3] = 2;
    // One step takes 1 off both timers. Timer 0 reaches 0 and ends bit 5, which restores the
    // strength; timer 3 only falls from 2 to 1, so bit 13 stays.
    StepActorStatusTimers(s);
    EXPECT_EQ(s.statuses, Bit(13));
    EXPECT_EQ(s.strength.current, 50);
    EXPECT_EQ(s.statusTimers[3], 1);
    ASSERT_EQ(g_BattlePopups.count, 1);
    EXPECT_EQ(g_BattlePopups.entries[0].kind, kPopupStatus);
    // The popup carries the number of the status that ended, not its mask.
    EXPECT_EQ(g_BattlePopups.entries[0].value, 5);
}

TEST_F(StatusEffectsTest, LossOverTimeTakesAtLeastOnePoint) {
    ActorStats& s = build.AddActor(1, 19);
    g_StatusRules[14].period = 3;
    s.statuses = Bit(14);
    int zeroDraws = 0;
    // Only a draw of 0 tests the floor of one point, so the loop runs until two have come up, with
    // 400 periods as its limit.
    for (int period = 0; period < 400 && zeroDraws < 2; ++period) {
        // HP is refilled each round so that HP / 20 stays 0 and the actor never runs out.
        s.hp = 19;
        s.statusTimers[5] = 1;
        // HP / 20 is 0 here: the loss is max(0 + ShuffledRandom(6), 1).
        const int32_t draw = OV::Test::CombatBuilder::PeekShuffled({6})[0];
        // The draw was peeked before the step, so it is the same one the step goes on to use.
        zeroDraws += draw == 0 ? 1 : 0;
        StepActorStatusTimers(s);
        ASSERT_EQ(s.hp, 19 - std::max(draw, 1)) << period;
        ASSERT_EQ(s.statusTimers[5], 3) << "re-armed with rule 14's period";
    }
    EXPECT_EQ(zeroDraws, 2) << "the periods include draws of 0";
}

TEST_F(StatusEffectsTest, RegenerationNeverHarms) {
    // max HP / 20 - 2 + BellCurveRandom(5) is often below 0 at a max HP of 10.
    ActorStats& s = build.AddActor(1, 10);
    s.hp = 5;
    s.statuses = Bit(17);
    g_StatusRules[17].period = 1;
    for (int period = 0; period < 200; ++period) {
        s.statusTimers[5] = 1;
        // HP carries over from round to round, so it can climb until the upper limit is tested as
        // well.
        const int16_t before = s.hp;
        StepActorStatusTimers(s);
        ASSERT_GE(s.hp, before) << period;
        ASSERT_LE(s.hp, s.maximumHp);
    }
}

TEST_F(StatusEffectsTest, RecoveryTickCountsDownAndDecaysRisk) {
    ActorStats& s = build.AddActor(0);
    s.recovery = 100;
    s.risk = 10;
    s.statuses = Bit(3);
    g_FramePacing = 2;
    g_RecoveryFrame = 30;  // a multiple of 30, not of 120: bit 3 holds the risk
    TickActorRecovery();
    EXPECT_EQ(s.recovery, 65);
    EXPECT_EQ(s.risk, 10);
    // The counter advances by the frame pacing, here 30 + 2.
    EXPECT_EQ(g_RecoveryFrame, 32);
    s.statuses = 0;
    // The counter is put back to 30 so that the only difference from the first tick is the missing
    // bit 3; the risk now falls.
    g_RecoveryFrame = 30;
    TickActorRecovery();
    EXPECT_EQ(s.risk, 9);
    g_RecoveryFrame = 719;
    TickActorRecovery();
    // 719 + 2 is 721, and 720 is taken off.
    EXPECT_EQ(g_RecoveryFrame, 1) << "the frame counter wraps at 720";
}

TEST_F(StatusEffectsTest, AffinityShiftsMoveTheStrengthBetweenPairsAndEndWithLearning) {
    ActorStats& s = build.AddActor(0);
    s.intelligence.current = 30;
    s.weapon.blade.definition = 1;
    s.weapon.intelligence.current = 10;  // S = (10 + 30) / 2 = 20
    s.weapon.affinityTotals[0][kElementFire] = 5;
    s.weapon.affinityTotals[1][kElementFire] = 5;
    s.weapon.blade.affinities[kElementFire] = 5;
    ApplyStatusEffects(Bit(22), s);  // fire up, water down
    // Row 3 holds the shift alone, while row 1 is the total that includes it: fire 5 + 20 = 25,
    // water 0 - 20 = -20.
    EXPECT_EQ(s.weapon.affinityTotals[3][kElementFire], 20);
    EXPECT_EQ(s.weapon.affinityTotals[3][kElementWater], -20);
    EXPECT_EQ(s.weapon.affinityTotals[1][kElementFire], 25);
    EXPECT_EQ(s.weapon.affinityTotals[1][kElementWater], -20);
    // Bits 25-28 shift the shield and the armour, not the weapon.
    s.bodyParts[1].armorPresent = 1;
    ApplyStatusEffects(Bit(27), s);  // earth up, air down
    EXPECT_EQ(s.bodyParts[1].armor.affinityTotals[1][kElementEarth], 20);
    EXPECT_EQ(s.weapon.affinityTotals[3][kElementEarth], 0);
    // The end undoes the shift; with every draw 0 the piece learns: fire +1, water -1.
    g_TrainingDraw = [](int32_t) { return 0; };
    ClearStatusEffects(Bit(22), s);
    EXPECT_EQ(s.weapon.affinityTotals[3][kElementFire], 0);
    EXPECT_EQ(s.weapon.blade.affinities[kElementFire], 6);
    EXPECT_EQ(s.weapon.blade.affinities[kElementWater], -1);
    // Taking the shift off 25 would give 5; the total is 6 because it is built again from the
    // blade, which has just learned.
    EXPECT_EQ(s.weapon.affinityTotals[1][kElementFire], 6) << "the totals are recomputed";
    // Ending one shift leaves the other one running.
    EXPECT_EQ(s.statuses, Bit(27));
}

TEST_F(StatusEffectsTest, EquipmentStatusesAndTheCripplingStatus) {
    ActorStats& s = build.AddActor(1);
    s.intelligence.current = 40;  // S = (0 + 40) / 2 = 20
    s.weapon.blade.definition = 1;
    s.weapon.strength = {7, 7};
    s.bodyParts[2].armorPresent = 1;
    s.bodyParts[2].armor.strength = {3, 3};
    ApplyStatusEffects(Bit(19), s);
    // The result is -13: a lowered strength is not held at 0.
    EXPECT_EQ(s.weapon.strength.current, 7 - 20);
    EXPECT_EQ(s.bodyParts[2].armor.strength.current, 3 - 20);
    EXPECT_EQ(s.shield.strength.current, 0) << "no shield, nothing lowered";
    ClearStatusEffects(Bit(19), s);
    EXPECT_EQ(s.weapon.strength.current, 7) << "the saved values come back";
    EXPECT_EQ(s.bodyParts[2].armor.strength.current, 3);
    ApplyStatusEffects(Bit(20), s);
    EXPECT_EQ(s.weapon.strength.current, 27);
    ApplyStatusEffects(Bit(29), s);
    EXPECT_EQ(s.flags & 2, 2);
    // Losing status 4 leaves a crippling limb with a max at 2 HP at least.
    s.crippledParts = {3, 0};
    s.bodyParts[3].hp = 0;
    // The bit is set directly, so that only the removal of the status is tested.
    s.statuses |= Bit(4);
    ClearStatusEffects(Bit(4), s);
    EXPECT_EQ(s.bodyParts[3].hp, 2);
}

TEST_F(StatusEffectsTest, TargetingRaisesTheRiskOfAPlayerWithStatusThree) {
    ActorStats& s = build.AddActor(0);
    s.statuses = Bit(3);
    s.risk = 99;
    g_InGameMode = kModeAction;
    g_InGameSubMode = 2;
    g_FramePacing = 2;
    // At a pacing of 2, fourteen calls make 28 steps; the fifteenth reaches 30 and raises the
    // risk.
    for (int frame = 0; frame < 14; ++frame) AdvancePlayerGaugeWhileTargeting();
    EXPECT_EQ(s.risk, 99) << "every 30 frame steps";
    AdvancePlayerGaugeWhileTargeting();
    EXPECT_EQ(s.risk, 100);
    for (int frame = 0; frame < 15; ++frame) AdvancePlayerGaugeWhileTargeting();
    EXPECT_EQ(s.risk, 100) << "at most 100";
    g_ActionState->slots[0].targetCount = 1;
    s.risk = 50;
    // Thirty calls make 60 steps, enough for two raises if the chosen target did not stop them.
    for (int frame = 0; frame < 30; ++frame) AdvancePlayerGaugeWhileTargeting();
    EXPECT_EQ(s.risk, 50) << "not once a target is chosen";
}

// A status-14 player loses HP each period over real game frames until the defeat.
TEST_F(StatusEffectsTest, LossOverTimeDefeatsThePlayerOverFrames) {
    InitInGameSession();
    g_InGameMode = kModeFreeMovement;
    ActorStats& s = build.AddActor(0, 12);
    s.statuses = Bit(14);
    s.statusTimers[5] = 1;
    g_StatusRules[14].period = 1;
    std::vector<int16_t> seen{s.hp};
    int frames = 0;
    // The frame limit ends the loop if the defeat never comes.
    for (; frames < 3000 && build.ActorAt(0).defeated == 0; ++frames) {
        BuildGameFrame();
        // HP is recorded only when it changes, so the check below can demand a strict fall from
        // each entry to the next.
        if (s.hp != seen.back()) seen.push_back(s.hp);
    }
    ASSERT_NE(build.ActorAt(0).defeated, 0);
    EXPECT_EQ(s.hp, 0);
    EXPECT_GE(seen.size(), 2u);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_LT(seen[i], seen[i - 1]);
    EXPECT_EQ(GetEventRunState(), kEventRequested) << "the game-over event (kind 64) was asked for";
    EXPECT_EQ(g_EventInterpreter.source, kEventSourceDisc);
    // One loss per 60 recovery frames: at least (12 / 5) periods went by.
    EXPECT_GE(frames * g_FramePacing, 60 * 2);
}

}  // namespace
}  // namespace OV::Game
