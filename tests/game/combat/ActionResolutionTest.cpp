/*
 * Runs combat actions from command to result: a slot with an attacker and its targets goes through
 * ResolveCombatAction, and the tests read hit chance, amounts, impact kind and retargeting back
 * from the result. The fixture fills small callback tables and three actors, and the actions are
 * built from effect words that index those tables. Slot 0 of g_ActionState holds the command and
 * slot 1 the result, so one resolution overwrites the one before. A commit of 0 previews; 1 rolls,
 * pays and counts kills. Impact choice, limb statuses and AI candidates are also called directly.
 */
#include "game/combat/ActionResolution.h"

#include "game/base/ActionTable.h"
#include "game/base/Actor.h"
#include "game/base/ScriptFlags.h"
#include "game/combat/ArtsProgress.h"
#include "game/combat/StatusEffects.h"
#include "game/script/EventScript.h"
#include "game/script/RoomTriggers.h"
#include "game/session/GameServices.h"
#include "support/ActorFixture.h"
#include "support/AiRoomFixture.h"
#include "support/CombatBuilder.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace OV::Game {
namespace {

using OV::Test::EffectWord;

// Slots of the tables this fixture fills, by the operation in them.
enum : uint32_t {
    kHitFixed = 0,
    kHitAfterFirst = 1,
    kHitRisk = 2,
    kHitLimb = 3,
    kCondAlways = 10,
    kCondNever = 11,
    // Numbering starts again at 0 because amounts and effects have tables of their own. An effect
    // word carries one index for each table.
    kAmountPower = 0,
    kEffectHpDamage = 0,
    kEffectMpRecovery = 1,
};

class ActionResolutionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        InitRandomShuffle();
        OV::Test::CombatBuilder::FillTables({
            .hit = {{kHitFixed, "FixedChance"}, {kHitAfterFirst, "ChanceAfterFirstWord"}, {kHitRisk, "RiskChance"},
                    {kHitLimb, "LimbChance"}},
            .condition = {{kCondAlways, "Always"}, {kCondNever, "Never"}},
            .amount = {{kAmountPower, "PowerAmount"}},
            .effect = {{kEffectHpDamage, "HpDamageEffect"}, {kEffectMpRecovery, "MpRecoveryEffect"}},
        });
        build.AddActor(0);
        build.AddActor(1);
        build.AddActor(2);
    }

    // Returns the global slot itself, so a second call overwrites a command the test still holds.
    // The list must fit into the slot's target array; an empty list gives a command with an
    // attacker alone.
    ActionSlot& Command(int attacker, std::vector<std::pair<int, int>> targets) {
        ActionSlot& c = g_ActionState->slots[0];
        ClearActionSlot(c);
        c.attacker.actorSlot = static_cast<uint8_t>(attacker);
        for (const auto& [slot, limb] : targets) {
            CombatResult& t = c.targets[c.targetCount++];
            t.actorSlot = static_cast<uint8_t>(slot);
            t.limb = static_cast<uint8_t>(limb);
        }
        return c;
    }
    ActionSlot& Resolve(int action, ActionSlot& command, int32_t commit) {
        ActionSlot& slot = g_ActionState->slots[1];
        ResolveCombatAction(action, slot, command, commit);
        return slot;
    }
    // An HP-lowering action of power p whose first word uses this hit callback.
    ActionRecord& Attack(int number, uint32_t hit, uint32_t condition = kCondAlways, uint32_t power = 4) {
        ActionRecord& r = build.Action(number, kCostRisk, 0);
        // The amount comes out as power x 5 in these tests, so the default 4 deals 20 damage. The
        // risk cost starts at 0; a test that needs a cost, other flags or a second word sets them
        // on the returned record before it resolves.
        r.effectWords[0] = EffectWord({.callback = kEffectHpDamage, .kind = condition, .hit = hit,
                                       .amount = kAmountPower, .power = power});
        return r;
    }
    // Sets the generator so that the next ShuffledRandom(100) lies in [low, high).
    void NextHitRollIn(int32_t low, int32_t high) {
        // Each try reseeds and refills the whole shuffle table, since a shuffled draw depends on
        // both, then looks at the coming value without using it up. On a match the state simply
        // stays in place for the next real draw. FAIL leaves just this helper, not the calling
        // test.
        for (uint32_t seed = 1; seed < 100000; ++seed) {
            SeedRandom(seed);
            for (int32_t& entry : g_RandomShuffleTable.entries) entry = NextRandom();
            const int32_t r = OV::Test::CombatBuilder::PeekShuffled({100})[0];
            if (r >= low && r < high) return;
        }
        FAIL() << "no seed found";
    }
    OV::Test::CombatBuilder build;
};

TEST_F(ActionResolutionTest, FailedFirstWordConditionShowsZeroAndNothingHappens) {
    // The fixed hit callback gives 100 when its word applies, so the 0 below comes from the
    // condition alone. The entry still takes actor 1 and limb 2 from the command.
    Attack(60, kHitFixed, kCondNever);
    const ActionSlot& slot = Resolve(60, Command(0, {{1, 2}}), 0);
    ASSERT_EQ(slot.targetCount, 1);
    const CombatResult& r = slot.targets[0];
    EXPECT_EQ(r.actorSlot, 1);
    EXPECT_EQ(r.limb, 2);
    EXPECT_EQ(r.hitChance, 0) << "255 (does not apply) is shown as 0";
    EXPECT_EQ(r.impactKind, kImpactNothing);
    EXPECT_EQ(r.hp, 0);
}

TEST_F(ActionResolutionTest, PreviewEvaluatesEveryTargetWithoutCommitting) {
    Attack(60, kHitFixed);
    build.ActorAt(0).stats->risk = 30;
    const ActionSlot& slot = Resolve(60, Command(0, {{1, 0}, {2, 3}}), 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(slot.targets[i].hitChance, 100);
        EXPECT_EQ(slot.targets[i].hp, 20) << "power 4 x 5";
        EXPECT_EQ(slot.targets[i].impactKind, kImpactHurt);
    }
    EXPECT_EQ(build.ActorAt(0).stats->risk, 30) << "a preview pays nothing";
    EXPECT_EQ(build.ActorAt(1).stats->hp, 100) << "results reach nobody before they are applied";
}

TEST_F(ActionResolutionTest, PlayersBonusRaisesTheRollButNotTheShownChance) {
    // RiskChance at risk 0 is 58; a roll of 58..67 hits only with the player's +10.
    Attack(60, kHitRisk);
    for (int attacker : {0, 1}) {
        build.ActorAt(attacker).stats->risk = 0;
        // A roll hits when it is below the chance. Actor 1 rolls against 58, so 58 already misses;
        // actor 0 rolls against 68, so even 67 hits. Nothing may draw between this call and the
        // resolution, or the chosen roll is used up.
        NextHitRollIn(58, 68);
        const ActionSlot& slot = Resolve(60, Command(attacker, {{2, 0}}), 1);
        // A miss shows nothing at all; the hit shows 58, not the 68 it was rolled against.
        EXPECT_EQ(slot.targets[0].hitChance, attacker == 0 ? 58 : 0) << attacker;
        EXPECT_EQ(slot.targets[0].hp != 0, attacker == 0) << attacker;
        EXPECT_EQ(slot.targets[0].impactKind, attacker == 0 ? kImpactHurt : kImpactNothing) << attacker;
    }
}

TEST_F(ActionResolutionTest, StatusTwoDoublesTheChanceBeforeTheCap) {
    struct Case {
        uint8_t resistance;
        bool status2;
        uint8_t shown;
    };
    // (255 - 153) x 3,289,700 / 8,388,608 = 40; (255 - 102) -> 60.
    for (const Case& c : {Case{153, false, 40}, Case{153, true, 80}, Case{102, true, 100}}) {
        // The last case shows the order: 60 doubled is 120 and the cap brings it to 100, whereas a
        // cap applied before the doubling would let 120 through. The resistance is set on body
        // part 0 because the command aims at limb 0.
        ActorStats& t = *build.ActorAt(1).stats;
        t.bodyParts[0].resistance = c.resistance;
        t.statuses = c.status2 ? 1u << 2 : 0;
        Attack(60, kHitLimb);
        EXPECT_EQ(Resolve(60, Command(2, {{1, 0}}), 0).targets[0].hitChance, c.shown) << int(c.resistance);
    }
}

TEST_F(ActionResolutionTest, SecondWordAfterAMissIsAMissWithoutARollButTheGeneratorAdvances) {
    // Word 0 can never hit (resistance 255); word 1 applies only after a hit of word 0.
    ActionRecord& r = Attack(60, kHitLimb);
    r.effectWords[1] = EffectWord({.callback = kEffectMpRecovery, .kind = kCondAlways, .hit = kHitAfterFirst,
                                   .amount = kAmountPower, .power = 2});
    build.ActorAt(1).stats->bodyParts[0].resistance = 255;
    // A shuffled draw changes the generator state and reads the table, so both are kept for the
    // replay below.
    const uint32_t state = g_RandomState;
    const RandomShuffleTable table = g_RandomShuffleTable;
    const ActionSlot& slot = Resolve(60, Command(2, {{1, 0}}), 1);
    EXPECT_EQ(g_LastHitResult, 0);
    EXPECT_EQ(slot.targets[0].mp, 0) << "the second word did not apply";
    EXPECT_EQ(slot.targets[0].impactKind, kImpactNothing);
    // Both words drew their roll.
    const uint32_t after = g_RandomState;
    // Replays two draws from the saved start. If the second word had skipped its roll because of
    // the miss, the state after the resolution would be one draw behind this one.
    g_RandomState = state;
    g_RandomShuffleTable = table;
    ShuffledRandom(100);
    ShuffledRandom(100);
    EXPECT_EQ(after, g_RandomState);
}

TEST_F(ActionResolutionTest, RetargetAlongTheLine) {
    ActionRecord& r = Attack(60, kHitFixed);
    r.knownFlags = kActionRetargetBit;
    // A flat room (floor at y 640); the attacker at x 64, the target at x 576 and actor
    // 2 between them at x 320, all on the row z 64, joints 50 above the feet.
    OV::Test::AiRoomFixture room;
    room.Build({.width = 8, .height = 8, .section = false});
    // Differs from the aimed limb 1, so a hit on actor 2 shows that the limb was replaced along
    // with the actor.
    build.ActorAt(2).stats->defaultPart = 4;
    const int16_t xs[3] = {64, 576, 320};
    for (int slot = 0; slot < 3; ++slot) {
        ActorModel& m = *g_ActorModelTable[slot];
        m.x = xs[slot];
        m.z = 64;
        m.radius = 40;
        m.height = 100;
    }
    OV::Test::GiveTestActorJoints(*g_ActorModelTable[0], {{64, -50, 64, 1, -1}});
    ActorModel& between = *g_ActorModelTable[2];
    struct Case {
        const char* name;
        bool between;     // actor 2 stands in the way
        int16_t radius;   // of the target's model
        int16_t limbY;    // of the target's limb 1
        uint32_t kind;
        int slot, limb;
        uint16_t retargeted;
        bool hurt;
    };
    // Kind 0 names an actor, kind 1 a position. With radius 0 the line touches nobody and the
    // aimed target stays, so retargeted is 0 just as when the target itself is hit first. In the
    // floor row limb 1 lies at y 1280, below the floor at 640, because y grows downwards; its
    // slot, limb and hurt columns are not read.
    const Case cases[] = {
        {"the target itself is the first thing hit", false, 40, -50, 0, 1, 1, 0, true},
        {"nothing in the way", false, 0, -50, 0, 1, 1, 0, true},
        {"another actor takes the hit on its default limb", true, 40, -50, 0, 2, 4, 1, true},
        {"the floor: a position target that receives nothing", false, 40, 1280, 1, 1, 1, 1, false},
    };
    for (const Case& c : cases) {
        // Display 0 puts actor 2 in the line, 1 takes it out of the way.
        between.display = c.between ? 0 : 1;
        g_ActorModelTable[1]->radius = c.radius;
        OV::Test::GiveTestActorJoints(*g_ActorModelTable[1], {{576, -50, 64, 1, -1}, {576, c.limbY, 64, 2, 1}});
        const ActionSlot& slot = Resolve(60, Command(0, {{1, 1}}), 1);
        const CombatResult& e = slot.targets[0];
        EXPECT_EQ(e.targetKind, c.kind) << c.name;
        EXPECT_EQ(slot.retargeted, c.retargeted) << c.name;
        // The line from (64, -50) to (576, 1280) crosses y 640 about 52% of the way along, near x
        // 330. It is followed in steps, so the stored y may lie a little beyond 640 and x is
        // checked as a range.
        if (c.kind == 1) {
            const ResultPosition p = GetResultPosition(e);
            EXPECT_GE(p.y, 640) << c.name << ": the step that reached the floor";
            EXPECT_GT(p.x, 64) << c.name;
            EXPECT_LT(p.x, 576) << c.name;
            EXPECT_EQ(p.mark, 128) << c.name;
            EXPECT_EQ(e.effectFlags, 0u) << c.name;
        } else {
            EXPECT_EQ(e.actorSlot, c.slot) << c.name;
            EXPECT_EQ(e.limb, c.limb) << c.name;
            EXPECT_EQ(e.hp != 0, c.hurt) << c.name;
        }
    }
    // Without the retarget bit the actor in the way is passed by.
    r.knownFlags = 0;
    // The last case left limb 1 below the floor. Without the bit this does not matter either: the
    // result keeps actor 1 and no position replaces it.
    between.display = 0;
    const ActionSlot& slot = Resolve(60, Command(0, {{1, 1}}), 1);
    EXPECT_EQ(slot.targets[0].actorSlot, 1);
    EXPECT_EQ(slot.retargeted, 0);
}

TEST_F(ActionResolutionTest, AnAreaActionReachesEachLimbAtItsOwnJoint) {
    // Six limbs 200 apart along x; an area action centred on one of them takes that limb alone.
    std::vector<OV::Test::TestJoint> joints = {{0, -50, 0, 1, -1}};
    for (int8_t limb = 0; limb < 6; ++limb)
        joints.push_back({static_cast<int16_t>(200 * limb), -50, 0, static_cast<uint8_t>(2 + limb), limb});
    OV::Test::GiveTestActorJoints(*g_ActorModelTable[1], joints);
    ActionRecord& r = Attack(60, kHitFixed);
    // The high four bits hold the target category, here 6, which takes the limbs whose joints lie
    // inside the area.
    r.flags = static_cast<uint8_t>(1 | 6 << 4);
    r.areaShape = 0x01020202;
    for (int limb = 0; limb < 6; ++limb) {
        ActionSlot scratch{};
        // The limb argument stays 0 while the centre moves, so the limb found can come from the
        // joint positions alone. If the actor's one position stood for its limbs, the count would
        // be 6 or 0 instead of 1.
        const Render::ShortVector centre{static_cast<int16_t>(200 * limb), -50, 0, 0};
        BuildAiActionCandidate(60, 2, 1, 0, {0, 0, 0, 0}, centre, scratch);
        ASSERT_EQ(scratch.targetCount, 1) << "limb " << limb;
        EXPECT_EQ(scratch.targets[0].limb, limb);
    }
}

TEST_F(ActionResolutionTest, CallbackIndexesBeyondTheirTablesCountAsAbsent) {
    struct Case {
        const char* name;
        OV::Test::EffectWordSpec word;
        uint8_t hitChance;
    };
    // A missing condition or effect drops the whole word, and the chance shows 0. A missing amount
    // leaves the hit standing at 100 with nothing to deal, so the HP value is 0 in each row for a
    // different reason.
    const Case cases[] = {
        {"condition 63 of 40", {.callback = kEffectHpDamage, .kind = 63, .hit = kHitFixed, .amount = kAmountPower}, 0},
        {"amount 63 of 27", {.callback = kEffectHpDamage, .kind = kCondAlways, .hit = kHitFixed, .amount = 63}, 100},
        {"effect 127 of 70", {.callback = 127, .kind = kCondAlways, .hit = kHitFixed, .amount = kAmountPower}, 0},
    };
    for (const Case& c : cases) {
        // Created inside the loop so that a message from one case cannot satisfy the check of the
        // next.
        OV::Test::LogCapture log(Core::LogLevel::Error);
        build.Action(60, kCostRisk).effectWords[0] = EffectWord(c.word);
        const ActionSlot& slot = Resolve(60, Command(0, {{1, 0}}), 0);
        EXPECT_EQ(slot.targets[0].hp, 0) << c.name;
        EXPECT_EQ(slot.targets[0].hitChance, c.hitChance) << c.name;
        EXPECT_GE(log.Messages(Core::LogLevel::Error, "combat.result").size(), 1u) << c.name;
    }
}

TEST_F(ActionResolutionTest, UnboundTargetsTake999) {
    Attack(60, kHitFixed);
    // This owner value replaces the computed amount: the same attack deals 4 x 5 = 20 to the
    // actors of the other tests.
    build.ActorAt(1).stats->owner = 0x80;
    const CombatResult& r = Resolve(60, Command(0, {{1, 0}}), 0).targets[0];
    EXPECT_EQ(r.hp, 999);
    EXPECT_EQ(ResultFlags(r, kFlagsHp), 1u);
}

TEST_F(ActionResolutionTest, SelfWordAppliesToTheAttackerResult) {
    ActionRecord& r = build.Action(230, kCostNone);
    // Kind 3 directs the word at the attacker's own entry. The command has no targets, so the
    // entry must be filled even when the target list is empty. Power 3 gives 3 x 5 = 15 MP.
    r.effectWords[0] = EffectWord({.callback = kEffectMpRecovery, .kind = 3, .hit = kHitFixed, .amount = kAmountPower,
                                   .power = 3});
    const ActionSlot& slot = Resolve(230, Command(1, {}), 0);
    EXPECT_EQ(slot.attacker.actorSlot, 1);
    EXPECT_EQ(slot.attacker.mp, 15);
    EXPECT_EQ(slot.attacker.impactKind, kImpactHelped);
}

TEST_F(ActionResolutionTest, CommitPaysRecoversAndBecomesTheCommand) {
    ActionRecord& r = Attack(60, kHitFixed);
    r.cost = 10;
    r.recoveryTime = 3;
    // Held by reference because the commit writes the result back into this slot. The comparison
    // has to come before the next Command call, which refills it.
    ActionSlot& command = Command(0, {{1, 0}});
    const ActionSlot& slot = Resolve(60, command, 1);
    const ActorStats& player = *build.ActorAt(0).stats;
    EXPECT_EQ(player.risk, 10);
    EXPECT_EQ(player.recovery, 3 * 256);
    EXPECT_EQ(std::memcmp(&command, &slot, sizeof slot), 0) << "at chain step 0 the command takes the result";
    // Actions 22..53 pay but add no recovery.
    Attack(30, kHitFixed).cost = 5;
    build.ActorAt(0).stats->recovery = 0;
    Resolve(30, Command(0, {{1, 0}}), 1);
    EXPECT_EQ(player.risk, 15);
    EXPECT_EQ(player.recovery, 0);
}

TEST_F(ActionResolutionTest, ImpactKindFromTheFirstFlagPair) {
    struct Case {
        uint32_t flags, set, clear;
        uint8_t chance;
        uint8_t impact, shownChance;
    };
    // The flags are pairs of bits, one pair for each kind of value: 1 lowers it, 2 raises it, 3 is
    // a critical loss. The lowest pair that is not 0 decides, up to bits 16 and 17. With 2u << 18
    // or a status change alone, something happened but no pair decides, so the initial
    // kImpactUndecided and the chance stay. With nothing set the impact becomes kImpactNothing and
    // the chance 0.
    const Case cases[] = {
        {1, 0, 0, 70, kImpactHurt, 70},
        {3, 0, 0, 70, kImpactCritical, 70},
        {2u << 2, 0, 0, 70, kImpactHelped, 70},
        {1u << 16, 0, 0, 70, kImpactHurt, 70},
        {2u << 18, 0, 0, 70, kImpactUndecided, 70},  // weapon DP only: no pair in bits 0-17
        {0, 1u << 5, 0, 70, kImpactUndecided, 70},
        {0, 0, 0, 70, kImpactNothing, 0},
        {0, 0, 0, 255, kImpactNothing, 0},
    };
    for (const Case& c : cases) {
        CombatResult r{};
        r.impactKind = kImpactUndecided;
        r.effectFlags = c.flags;
        r.statusSet = c.set;
        r.statusClear = c.clear;
        r.hitChance = c.chance;
        ChooseImpactKind(r);
        EXPECT_EQ(r.impactKind, c.impact) << c.flags;
        EXPECT_EQ(r.hitChance, c.shownChance) << c.flags;
    }
}

TEST_F(ActionResolutionTest, ThePlayersKillsCountTowardsTheWeaponClassArt) {
    Attack(60, kHitFixed, kCondAlways, 31);  // 155 damage: a kill
    build.ActorAt(0).weaponClass = 13;       // class 3 (modulo 10)
    // With a threshold of 2 the counter below goes to 1, stays there for the same actor, reaches 2
    // with actor 2 and then stops.
    g_KillThresholds[3][0] = 2;
    SetScriptFlag(130, 10);
    Resolve(60, Command(0, {{1, 0}}), 1);
    EXPECT_EQ(build.ActorAt(1).killCounted, 1);
    EXPECT_EQ(g_Arts.weaponKills[3], 1);
    Resolve(60, Command(0, {{1, 0}}), 1);
    EXPECT_EQ(g_Arts.weaponKills[3], 1) << "each actor counts once";
    Resolve(60, Command(0, {{2, 0}}), 1);
    EXPECT_EQ(g_Arts.weaponKills[3], 2);
    // Clearing the mark makes actor 2 countable again, so the threshold is what holds the counter
    // at 2.
    build.ActorAt(2).killCounted = 0;
    Resolve(60, Command(0, {{2, 0}}), 1);
    EXPECT_EQ(g_Arts.weaponKills[3], 2) << "the threshold is reached";
    // Before flag 130 reaches 10 the kill is marked but not counted; an enemy's kills never count.
    g_Arts = {};
    SetScriptFlag(130, 9);
    build.ActorAt(1).killCounted = 0;
    Resolve(60, Command(0, {{1, 0}}), 1);
    EXPECT_EQ(build.ActorAt(1).killCounted, 1);
    EXPECT_EQ(g_Arts.weaponKills[3], 0);
    SetScriptFlag(130, 10);
    build.ActorAt(1).killCounted = 0;
    Resolve(60, Command(2, {{1, 0}}), 1);
    // An enemy's kill does not even set the mark, unlike the player's kill with the flag at 9.
    EXPECT_EQ(build.ActorAt(1).killCounted, 0);
}

TEST_F(ActionResolutionTest, CripplingLimbsAndThePlayersLimbStatuses) {
    g_StatusRules[4].applyMask = 1u << 4;
    g_StatusRules[9].applyMask = 1u << 9;
    g_PlayerLimbStatuses.rules[1] = 9;
    g_PlayerLimbStatuses.masks[1] = 1u << 9;
    ActorStats& enemy = *build.ActorAt(1).stats;
    enemy.crippledParts = {2, 0};
    struct Case {
        const char* name;
        int16_t limbHp, damage;
        uint32_t statuses;
        uint32_t set, clear;
    };
    // A crippling limb left at 1 HP or less sets status 4; above 1 it clears it.
    const Case cases[] = {
        {"a hit to 1 HP cripples", 6, 5, 0, 1u << 4, 0},
        {"a hit to 2 HP does not", 7, 5, 0, 0, 0},
        {"a limb back above 1 HP clears it", 7, 0, 1u << 4, 0, 1u << 4},
    };
    // Limb 2 stands first in the pair, then second, so both places have to be read.
    for (const std::array<uint8_t, 2> parts : {std::array<uint8_t, 2>{2, 0}, std::array<uint8_t, 2>{0, 2}})
    for (const Case& c : cases) {
        enemy.crippledParts = parts;
        // The stats hold the HP before the hit and the result holds the loss, so the check works
        // on the difference: 6 - 5 = 1 sets the status, 7 - 5 = 2 does not. A clear bit appears
        // when the status is present and the limb is above 1.
        enemy.bodyParts[2].hp = c.limbHp;
        enemy.statuses = c.statuses;
        CombatResult r{};
        r.actorSlot = 1;
        SetResultFlags(r, kFlagsHp, 1);
        r.limbs[2].hp = c.damage;
        UpdateBodyPartStatuses(r);
        EXPECT_EQ(r.statusSet, c.set) << c.name;
        EXPECT_EQ(r.statusClear, c.clear) << c.name;
    }
    // The player's limb 1 status follows its HP after the entry; recovery raises it.
    ActorStats& player = *build.ActorAt(0).stats;
    player.bodyParts[1].hp = 3;
    // A zeroed result has actor slot 0, the player. Flag pair 1 subtracts, so 3 - 2 = 1 sets
    // status 9; pair 2 in the next result adds, so 1 + 1 = 2 clears it.
    CombatResult hit{};
    SetResultFlags(hit, kFlagsHp, 1);
    hit.limbs[1].hp = 2;
    UpdateBodyPartStatuses(hit);
    EXPECT_EQ(hit.statusSet, 1u << 9);
    player.statuses = 1u << 9;
    player.bodyParts[1].hp = 1;
    CombatResult healed{};
    SetResultFlags(healed, kFlagsHp, 2);
    healed.limbs[1].hp = 1;
    UpdateBodyPartStatuses(healed);
    EXPECT_EQ(healed.statusClear, 1u << 9);
}

TEST_F(ActionResolutionTest, AiCandidatesTakeTheirTargetsByCategory) {
    build.ActorAt(1).stats->defaultPart = 3;
    struct Case {
        uint32_t category;
        int limb;
        std::vector<int> limbs;
    };
    // Every limb's joint sits at the actor's position, inside any area around it.
    std::vector<OV::Test::TestJoint> joints = {{0, 0, 0, 1, -1}};
    for (int8_t limb = 0; limb < 6; ++limb) joints.push_back({0, 0, 0, static_cast<uint8_t>(2 + limb), limb});
    OV::Test::GiveTestActorJoints(*g_ActorModelTable[1], joints);
    // Categories 1 and 4 ignore the limb passed in and take the default part 3; 5 and 7 keep the
    // passed limb; 6 and 11 collect the limbs inside the shape; 9 yields no target here.
    const Case cases[] = {
        {1, 5, {3}}, {4, 5, {3}}, {5, 2, {2}}, {7, 4, {4}}, {6, 0, {0, 1, 2, 3, 4, 5}}, {11, 0, {0, 1, 2, 3, 4, 5}},
        {9, 0, {}},
    };
    for (const Case& c : cases) {
        ActionRecord& r = Attack(60, kHitFixed);
        // Bit 1 upwards holds the cost kind and bit 4 upwards the category: category 11 with an MP
        // cost gives 1 + 2 + 176 = 179. The whole byte is assigned, so the risk cost set by Attack
        // is replaced.
        r.flags = static_cast<uint8_t>(1 | kCostMp << 1 | c.category << 4);
        r.cost = 60;  // more MP than the attacker has
        r.areaShape = 0x01020202;
        r.rangeShape = {2, 2, 2, 1};
        ActionSlot scratch{};
        // The answer tells whether the attacker can pay, here 60 out of 50 MP. It does not stop
        // the targets from being filled in, so a 0 may come with a full list.
        const uint32_t pays = BuildAiActionCandidate(60, 2, 1, c.limb, {0, 0, 0, 0}, {0, 0, 0, 0}, scratch);
        EXPECT_EQ(pays, 0u) << c.category;
        ASSERT_EQ(scratch.targetCount, c.limbs.size()) << c.category;
        for (size_t i = 0; i < c.limbs.size(); ++i) {
            EXPECT_EQ(scratch.targets[i].actorSlot, 1) << c.category;
            EXPECT_EQ(scratch.targets[i].limb, c.limbs[i]) << c.category;
        }
    }
    // A swept action whose first size byte is 255 takes the attacker's weapon shape:
    // here a weapon shape of no size, so no limb lies inside.
    ActionRecord& swept = Attack(62, kHitFixed);
    swept.flags = static_cast<uint8_t>(1 | 11 << 4);
    swept.rangeShape = {255, 2, 2, 1};
    ActionSlot empty{};
    BuildAiActionCandidate(62, 2, 1, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, empty);
    EXPECT_EQ(empty.targetCount, 0);
    // Nothing but the attacker's weapon shape changes between the two calls, so the six limbs must
    // come from it.
    build.ActorAt(2).stats->weapon.range = 0x01020202;
    BuildAiActionCandidate(62, 2, 1, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, empty);
    EXPECT_EQ(empty.targetCount, 6);
    // A preview of one target answers whether the attacker can pay.
    ActionRecord& r = Attack(61, kHitFixed);
    // Category 1 would take the default part 3 when a candidate is built, but the preview keeps
    // the limb it is given, 4.
    r.flags = static_cast<uint8_t>(1 | kCostMp << 1 | 1 << 4);
    r.cost = 10;
    ActionSlot scratch{};
    EXPECT_NE(PreviewActionOnTarget(61, 2, 1, 4, scratch), 0u);
    EXPECT_EQ(scratch.targets[0].limb, 4);
    EXPECT_EQ(scratch.targets[0].hp, 20);
    EXPECT_EQ(build.ActorAt(2).stats->mp, 50) << "a preview pays nothing";
}

}  // namespace
}  // namespace OV::Game
