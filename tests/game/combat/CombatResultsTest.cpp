/*
 * Checks what a combat result does to its target once it lands: amounts, statuses, popups,
 * reactions and, at 0 HP, defeat. Results go into the current slot of the action ring, and
 * ApplyCombatResults picks out the entries for one target; ApplyCombatResultEntry takes a single
 * entry without the ring. The outcome is read back from shared globals such as the actor tables,
 * the popup queue and the event state, and from reaction counters fed by an observer. The fixture
 * therefore resets that state before a test builds its actors.
 */
#include "game/combat/CombatResults.h"

#include "game/base/ActionTable.h"
#include "game/base/InGameState.h"
#include "game/base/ScriptFlags.h"
#include "game/combat/ActionResolution.h"
#include "game/combat/BattlePopups.h"
#include "game/combat/StatusEffects.h"
#include "game/field/ActorJoints.h"
#include "game/field/DefeatLoot.h"
#include "game/field/RoomExits.h"
#include "game/script/EventScript.h"
#include "game/script/RoomTriggers.h"
#include "game/session/GameServices.h"
#include "support/CombatBuilder.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace OV::Game {
namespace {

// The staggers, hit reactions and interaction poses the results start.
struct Reactions {
    int staggers = 0, hitReactions = 0, poses = 0;
};
Reactions g_Reactions;
// Zeroes the counters and installs the observer in one step, so a loop over cases can call it
// again and start from 0. Reaction 0 counts as a stagger, 1 as a hit reaction and every other
// number as a pose.
void CountReactions() {
    g_Reactions = {};
    SetReactionObserver([](int32_t reaction, int32_t, int32_t) {
        ++(reaction == 0 ? g_Reactions.staggers : reaction == 1 ? g_Reactions.hitReactions : g_Reactions.poses);
    });
}

class CombatResultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        CountReactions();
    }
    // Puts entries for these targets into the current ring slot of an action.
    ActionSlot& Ring(int action, std::vector<CombatResult> entries) {
        // The slot is cleared before it is filled, because targetCount serves as the write index.
        // The caller keeps the list within the slot's target array.
        ActionSlot& slot = CurrentRingSlot(*g_ActionState);
        ClearActionSlot(slot);
        slot.action = static_cast<uint16_t>(action);
        for (const CombatResult& e : entries) slot.targets[slot.targetCount++] = e;
        return slot;
    }
    // Fields that a test leaves out, such as limb amounts and status masks, are 0. The hp argument
    // is a size without a direction: the low bits of flags decide whether it is taken or given.
    static CombatResult Entry(int slot, uint8_t impact, uint32_t flags = 0, int16_t hp = 0) {
        CombatResult r{};
        r.actorSlot = static_cast<uint8_t>(slot);
        r.impactKind = impact;
        r.effectFlags = flags;
        r.hp = hp;
        return r;
    }
    OV::Test::CombatBuilder build;
};

TEST_F(CombatResultsTest, AMissShowsOnlyTheMissPopup) {
    ActorStats& s = build.AddActor(1);
    const ActorStats before = s;
    OV::Test::GiveTestActorJoints(*g_ActorModelTable[1], {{0, 0, 0, 1, -1}, {0, -40, 0, 2, 0}});
    ApplyCombatResultEntry(Entry(1, kImpactNothing));
    ASSERT_EQ(g_BattlePopups.count, 1);
    const BattlePopup& p = g_BattlePopups.entries[0];
    EXPECT_EQ(p.kind, kPopupNumber);
    EXPECT_EQ(p.joint, 1) << "the hit limb's joint";
    EXPECT_EQ(p.value, 0);
    EXPECT_EQ(p.style, 2);
    EXPECT_EQ(std::memcmp(&before, &s, sizeof s), 0);
}

TEST_F(CombatResultsTest, AmountsClampAtZeroAndAtTheirMaximum) {
    struct Case {
        const char* name;
        uint32_t flags;
        int16_t hp, mp, strength, limb;
        int16_t hpAfter, mpAfter, strengthAfter, limbAfter;
    };
    // The actor starts at 100 HP, 30 MP, strength 60 and limb HP 10. The flags hold a direction
    // per amount, HP from bit 0, MP from bit 2 and strength from bit 6, where 1 lowers and 2
    // raises; for HP, 3 lowers as well. The limb follows the HP direction: with flag 2 its 10 + 30
    // stops at 20. MP 30 + 80 stops at 50, and strength 60 + 2000 at 999.
    const Case cases[] = {
        {"damage beyond HP leaves 0", 1, 500, 0, 0, 30, 0, 30, 60, 0},
        {"critical damage lowers too", 3, 40, 0, 0, 5, 60, 30, 60, 5},
        {"recovery stops at max HP", 2, 500, 0, 0, 30, 100, 30, 60, 20},
        {"MP drain to 0", 1u << 2, 0, 80, 0, 0, 100, 0, 60, 10},
        {"MP recovery to max", 2u << 2, 0, 80, 0, 0, 100, 50, 60, 10},
        {"strength lowers both values", 1u << 6, 0, 0, 70, 0, 100, 30, 0, 10},
        {"strength rises to 999", 2u << 6, 0, 0, 2000, 0, 100, 30, 999, 10},
    };
    for (const Case& c : cases) {
        ResetAllGameState();
        ActorStats& s = build.AddActor(1);
        s.mp = 30;
        s.strength = {60, 60};
        s.bodyParts[0].hp = 10;
        CombatResult r = Entry(1, kImpactHurt, c.flags, c.hp);
        r.mp = c.mp;
        r.strength = c.strength;
        r.limbs[0].hp = c.limb;
        ApplyCombatResultEntry(r);
        EXPECT_EQ(s.hp, c.hpAfter) << c.name;
        EXPECT_EQ(s.mp, c.mpAfter) << c.name;
        EXPECT_EQ(s.strength.current, c.strengthAfter) << c.name;
        EXPECT_EQ(s.strength.base, c.strengthAfter) << c.name;
        EXPECT_EQ(s.bodyParts[0].hp, c.limbAfter) << c.name;
    }
}

// The same bit is in both masks, so the order decides the result: clear then set leaves bit 5 on,
// set then clear would leave it off. Current strength starts below its base, 45 against 50, to
// show that it is not restored on the way.
TEST_F(CombatResultsTest, ClearingComesBeforeSetting) {
    ActorStats& s = build.AddActor(1);
    s.strength = {45, 50};
    s.statuses = 1u << 5;
    CombatResult r = Entry(1, kImpactHurt);
    r.statusClear = 1u << 5;
    r.statusSet = 1u << 5;
    ApplyCombatResultEntry(r);
    EXPECT_EQ(s.statuses, 1u << 5);
    EXPECT_EQ(s.strength.current, 45);
    ASSERT_EQ(g_BattlePopups.count, 2) << "one popup for the clear, one for the set";
}

TEST_F(CombatResultsTest, ReactionsByImpactAndCategory) {
    struct Case {
        const char* name;
        int target;
        std::vector<uint8_t> impacts;
        uint8_t reactionTable;
        int staggers, hitReactions, poses;
    };
    // A hurt entry wins over a miss for the same target: nothing followed by hurt gives 1 stagger
    // and 0 hit reactions. The reaction table value belongs to the action's category, here 7,
    // where 0 lets a miss play the hit reaction and 1 suppresses it.
    const Case cases[] = {
        {"hurt staggers", 1, {kImpactHurt}, 0, 1, 0, 0},
        {"a miss plays the hit reaction", 1, {kImpactNothing}, 0, 0, 1, 0},
        {"a category without reactions", 1, {kImpactNothing}, 1, 0, 0, 0},
        {"a hurt entry after a miss still staggers", 1, {kImpactNothing, kImpactHurt}, 0, 1, 0, 0},
        {"the player helped", 0, {kImpactHelped}, 0, 0, 0, 1},
        {"an enemy helped has no pose", 1, {kImpactHelped}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ResetAllGameState();
        CountReactions();
        build.AddActor(0);
        build.AddActor(1);
        build.Action(60, 0, 0, 7);
        g_CategoryReactionTable[7] = c.reactionTable;
        std::vector<CombatResult> entries;
        for (uint8_t impact : c.impacts) entries.push_back(Entry(c.target, impact));
        // This entry hurts the other actor, so a pass that failed to filter by target would count
        // a stagger in the cases that expect 0.
        entries.push_back(Entry(c.target == 0 ? 1 : 0, kImpactHurt));  // another target's entry
        Ring(60, entries);
        ApplyCombatResults(c.target, nullptr);
        EXPECT_EQ(g_Reactions.staggers, c.staggers) << c.name;
        EXPECT_EQ(g_Reactions.hitReactions, c.hitReactions) << c.name;
        EXPECT_EQ(g_Reactions.poses, c.poses) << c.name;
    }
}

TEST_F(CombatResultsTest, OnlyTheTargetsEntriesApplyAndEachIsLogged) {
    ActorStats& a = build.AddActor(1);
    ActorStats& b = build.AddActor(2);
    // Actor 1 has entries on both sides of actor 2's, so the pass must go on after a foreign
    // entry: 100 - 10 - 5 = 85.
    Ring(60, {Entry(1, kImpactHurt, 1, 10), Entry(2, kImpactHurt, 1, 20), Entry(1, kImpactHurt, 1, 5)});
    OV::Test::LogCapture log(Core::LogLevel::Debug, "*");
    ApplyCombatResults(1, nullptr);
    EXPECT_EQ(a.hp, 85);
    EXPECT_EQ(b.hp, 100);
    const auto lines = log.Messages(Core::LogLevel::Debug, "combat.result");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "action=60 target=1 limb=0 impact=0 hp=10 mp=0 hp_effect=1 mp_effect=0");
}

TEST_F(CombatResultsTest, PositionTargetsQueueAPopupAndOtherHighTargetsNothing) {
    const int16_t point[3] = {10, -20, 30};
    ApplyCombatResults(0x83, point);
    ASSERT_EQ(g_BattlePopups.count, 1);
    EXPECT_EQ(g_BattlePopups.entries[0].kind, kPopupBanner);
    EXPECT_EQ(g_BattlePopups.entries[0].y, -20);
    ApplyCombatResults(16, point);
    ApplyCombatResults(0x100, point);
    EXPECT_EQ(g_BattlePopups.count, 1);
}

// A death test runs its statement in a child process, so the null action state set there does not
// reach the tests that follow. 256 fits the slot's 16-bit action field, so the call sees the
// number itself and not a wrapped 0.
TEST_F(CombatResultsTest, BrokenCallsAreFatal) {
    EXPECT_DEATH(ApplyCombatResults(-1, nullptr), "negative target");
    EXPECT_DEATH(
        {
            Ring(256, {});
            ApplyCombatResults(0, nullptr);
        },
        "action number");
    EXPECT_DEATH(
        {
            g_ActionState = nullptr;
            ApplyCombatResults(0, nullptr);
        },
        "no action state");
}

// The order matters: the actor with HP left goes first, then the enemy, whose slot is emptied,
// then the player. Of these calls only the player's returns 1.
TEST_F(CombatResultsTest, Defeats) {
    ActorStats& player = build.AddActor(0, 0);
    ActorStats& enemy = build.AddActor(1, 0);
    build.AddActor(2, 5);
    build.ActorAt(1).retain = 0;
    build.ActorAt(1).recordId = 7;
    EXPECT_EQ(ResolveActorDefeat(0, 2, 0), 0) << "still has HP";
    EXPECT_EQ(build.ActorAt(2).defeated, 0);
    EXPECT_EQ(ResolveActorDefeat(0, 1, 0), 0);
    EXPECT_TRUE(IsRecordDefeated(7)) << "the defeat was tallied";
    EXPECT_EQ(g_ActorTable[1], nullptr) << "no retain byte: the slot is released";
    EXPECT_EQ(ResolveActorDefeat(0, 0, 0), 1);
    EXPECT_EQ(GetEventRunState(), kEventRequested) << "the game-over event (kind 64) was asked for";
    EXPECT_EQ(g_EventInterpreter.source, kEventSourceDisc);
    EXPECT_EQ(g_BattlePopups.defeatFlag, 1);
    EXPECT_EQ(ResolveActorDefeat(0, 7, 0), 0) << "an empty slot";
    (void)player;
    (void)enemy;
    // A defeated enemy gets no popups (actor 1's slot is gone: mark actor 2).
    build.ActorAt(2).defeated = 0x80;
    // The 128 returned equals the defeated value 0x80 set just before, and the queue stays empty.
    EXPECT_EQ(QueueDamagePopupUnlessDefeated(2, 0, 5, 0), 128);
    EXPECT_EQ(g_BattlePopups.count, 0);
}

// A defeated actor that stays in its slot goes down once: its motion stops, its move
// remainders give way to the fall, and a second resolution changes nothing.
TEST_F(CombatResultsTest, ARetainedDefeatedActorCollapsesOnce) {
    build.AddActor(0, 10);
    build.AddActor(1, 0);
    build.ActorAt(1).retain = 1;
    ActorModel& m = *g_ActorModelTable[1];
    m.motion = 0x21;  // walking, carried
    m.moveFrames = 5;
    m.moveRemainder = {40, 0, -40};
    m.state = 0x30;
    EXPECT_EQ(ResolveActorDefeat(0, 1, 0), 0);
    ASSERT_NE(g_ActorTable[1], nullptr) << "retained";
    EXPECT_EQ(m.motion, 0x23) << "motion state 3: down";
    EXPECT_EQ(m.moveFrames, 0);
    EXPECT_EQ(m.moveRemainder[0], 0);
    EXPECT_EQ(m.moveRemainder[1], -6);
    EXPECT_EQ(m.moveRemainder[2], 0);
    EXPECT_EQ(m.state, 0x32) << "no pose asked for: state 2";
    // These values differ from what a collapse writes, -6 and 0x32, so a second fall would show by
    // overwriting them.
    m.moveRemainder[1] = 3;
    m.state = 0x30;
    EXPECT_EQ(ResolveActorDefeat(0, 1, 0), 0);
    EXPECT_EQ(m.moveRemainder[1], 3);
    EXPECT_EQ(m.state, 0x30);
}

// An enemy's committed attack, its result applied when the hit lands, and the next
// recovery pass finding the player at 0 HP: the game-over event.
TEST_F(CombatResultsTest, AnEnemyHitDefeatsThePlayer) {
    InitRandomShuffle();
    // Resolution finds its callbacks by number in these tables, so the numbers used by the effect
    // word further down have to be entered before the action is resolved.
    OV::Test::CombatBuilder::FillTables({.hit = {{0, "FixedChance"}},
                                         .condition = {{10, "Always"}},
                                         .amount = {{0, "PhysicalDamage"}},
                                         .effect = {{0, "HpDamageEffect"}}});
    ActorStats& player = build.AddActor(0, 30);
    ActorStats& enemy = build.AddActor(1);
    enemy.strength.current = 400;
    ActionRecord& r = build.Action(60, kCostRisk, 0, 1);
    r.effectWords[0] = OV::Test::EffectWord({.callback = 0, .kind = 10, .hit = 0, .amount = 0, .power = 10});
    ActionSlot& command = g_ActionState->slots[0];
    ClearActionSlot(command);
    command.attacker.actorSlot = 1;
    command.targetCount = 1;
    command.targets[0].actorSlot = 0;
    ActionSlot& ring = CurrentRingSlot(*g_ActionState);
    // Resolving writes the outcome into the ring slot and leaves HP at 30. Applying it takes the
    // player to 0 and starts the stagger, and StepStatusTimers then finds the player at 0 HP,
    // returns 1 and asks for the event.
    ResolveCombatAction(60, ring, command, 1);
    ASSERT_EQ(ring.targets[0].impactKind, kImpactHurt);
    EXPECT_EQ(player.hp, 30) << "nothing lands before the hit";
    ApplyCombatResults(0, nullptr);
    EXPECT_EQ(player.hp, 0);
    EXPECT_EQ(g_Reactions.staggers, 1);
    EXPECT_EQ(StepStatusTimers(), 1);
    EXPECT_NE(build.ActorAt(0).defeated, 0);
    EXPECT_EQ(GetEventRunState(), kEventRequested) << "the game-over event (kind 64) was asked for";
    EXPECT_EQ(g_EventInterpreter.source, kEventSourceDisc);
    EXPECT_EQ(g_InGameMode, kModeEvent) << "the field went to event mode";
}

}  // namespace
}  // namespace OV::Game
