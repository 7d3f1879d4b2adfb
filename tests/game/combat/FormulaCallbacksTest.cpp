/*
 * Looks up hit chance, amount and effect callbacks by name and checks their results against
 * numbers worked out by hand. The hit chance and amount tests call the function directly on stats
 * they have just filled in, while the effect tests put callbacks into the tables and reach them
 * through ApplyEffectWord. Results are returned or written into a CombatResult entry, which the
 * expectations then read. Actors, actions and the last amount are shared global state, so each
 * table loop resets the game and builds its actors again before a row.
 */
#include "game/combat/FormulaCallbacks.h"

#include "game/combat/ActionResolution.h"
#include "game/combat/StatusEffects.h"
#include "game/session/GameServices.h"
#include "support/CombatBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

namespace OV::Game {
namespace {

using Table = FormulaOperation::Table;

// The lookup hands back an untyped pointer and the cast is unchecked. The table asked for here
// must therefore hold functions of exactly the HitChanceCallback signature, or the call through
// the result is undefined.
HitChanceCallback* Hit(const char* name) {
    return reinterpret_cast<HitChanceCallback*>(const_cast<void*>(FindFormulaOperation(Table::HitChance, name)));
}
// The same unchecked cast for the amount table. Callers pass 0 as the last argument to get the
// plain formula value and 1 to commit, which adds the random part.
AmountCallback* Amount(const char* name) {
    return reinterpret_cast<AmountCallback*>(const_cast<void*>(FindFormulaOperation(Table::Amount, name)));
}

// The entry starts zeroed, so a test may expect 0 in every field that a callback leaves alone. The
// impact kind is set apart from that, to undecided. Slot and limb are narrowed to a byte, so both
// must stay within 0 to 255.
CombatResult ActorEntry(int slot, int limb = 0) {
    CombatResult r{};
    r.actorSlot = static_cast<uint8_t>(slot);
    r.limb = static_cast<uint8_t>(limb);
    r.impactKind = kImpactUndecided;
    return r;
}

class FormulaCallbacksTest : public ::testing::Test {
protected:
    // The shuffle is set up after the reset so that it starts from the fresh state.
    // EffectCallbacks repeats both calls in the same order for each of its rows.
    void SetUp() override {
        ResetAllGameState();
        InitRandomShuffle();
    }
    OV::Test::CombatBuilder build;
};

// Every row sets up both actors from nothing, so a value that a row leaves at 0 really is 0 and
// not a leftover of the row before.
TEST_F(FormulaCallbacksTest, HitChances) {
    struct Case {
        const char* name;
        const char* op;
        uint16_t attackerRisk, targetRisk;
        int16_t attackerStat, targetStat;
        uint8_t resistance;
        bool targetShieldGem5, attackerGem1;
        int32_t chance;
    };
    // Limb chance is (255 - resistance) x 3289700 / 8388608 in whole numbers: resistance 0 gives
    // 100, 128 gives 49 and 255 gives 0. Agility chance is held within 0 to 254: 155 + 100 = 255
    // becomes 254, and 100 - 150 = -50 becomes 0. A fixed chance may pass 100, as the gem row's
    // 120 shows.
    const Case cases[] = {
        {"risk chance at risk 0", "RiskChance", 0, 0, 0, 0, 0, false, false, 58},
        {"risk chance at risk 100", "RiskChance", 100, 0, 0, 0, 0, false, false, 97},
        {"limb chance, no resistance", "LimbChance", 0, 0, 0, 0, 0, false, false, 100},
        {"limb chance, resistance 128", "LimbChance", 0, 0, 0, 0, 128, false, false, 127 * 3289700 / 8388608},
        {"limb chance, resistance 255", "LimbChance", 0, 0, 0, 0, 255, false, false, 0},
        // G = (100 - 0) x 30 / 100 - (100 - 0) x (10 + 5) / 100, + 100.
        {"agility chance", "AgilityChance", 0, 0, 30, 10, 5, false, false, 30 - 15 + 100},
        {"agility chance 255 shows as 254", "AgilityChance", 0, 0, 155, 0, 0, false, false, 254},
        {"agility chance below 0 is 0", "AgilityChance", 0, 0, 0, 150, 0, false, false, 0},
        // At risk 100 both stat terms vanish: 100, minus the shield's evasion, plus the accuracy gem.
        {"both risks 100", "AgilityChance", 100, 100, 50, 90, 0, false, false, 100},
        {"both risks 100, shield gem 5", "AgilityChance", 100, 100, 50, 90, 0, true, false, 80},
        {"both risks 100, both gems", "AgilityChance", 100, 100, 50, 90, 0, true, true, 100},
        {"fixed chance", "FixedChance", 0, 0, 0, 0, 0, false, false, 100},
        {"fixed chance with the accuracy gem", "FixedChance", 0, 0, 0, 0, 0, false, true, 120},
        {"fixed chance against shield gem 5", "FixedChance", 0, 0, 0, 0, 0, true, false, 80},
        // 130 - cost 30, + G = 30 - 10.
        {"cost chance", "CostChance", 0, 0, 30, 10, 0, false, false, 100 + 20},
    };
    for (const Case& c : cases) {
        ResetAllGameState();
        ActorStats& a = build.AddActor(0);
        ActorStats& t = build.AddActor(1);
        a.risk = c.attackerRisk;
        t.risk = c.targetRisk;
        a.agility.current = c.attackerStat;
        t.agility.current = c.targetStat;
        // The resistance has to sit on body part 2, because the target entry built below names
        // limb 2 as the one hit.
        t.bodyParts[2].resistance = c.resistance;
        // Stance is raised together with the gem, so the gem rows show the bonus for an actor in
        // stance, and the rows without a gem have stance 0 as well.
        build.ActorAt(0).stance = c.attackerGem1 ? 1 : 0;
        build.ActorAt(1).stance = c.targetShieldGem5 ? 1 : 0;
        if (c.attackerGem1) {
            a.weapon.gems[0].definition = 1;
            a.weapon.gems[0].gemEffects = 1;
        }
        if (c.targetShieldGem5) {
            t.shield.gems[1].definition = 1;
            t.shield.gems[1].gemEffects = 5;
        }
        // One record serves all rows. Its cost of 30 matters to the CostChance row: 130 - 30 + (30
        // - 10) = 120.
        const ActionRecord& record = build.Action(20, kCostRisk, 30);
        CombatResult attacker = ActorEntry(0), target = ActorEntry(1, 2);
        EXPECT_EQ(Hit(c.op)(record, attacker, target, 0, 0), c.chance) << c.name;
    }
}

// The target's intelligence counts in proportion to the HP it has left, so a wounded target
// resists less. The attacker's own term is not scaled.
TEST_F(FormulaCallbacksTest, IntelligenceChanceScalesTheTargetByItsHpShare) {
    ActorStats& a = build.AddActor(0);
    ActorStats& t = build.AddActor(1);
    a.intelligence.current = 60;
    t.intelligence.current = 40;
    t.hp = 50;
    t.maximumHp = 100;
    const ActionRecord& record = build.Action(20, kCostMp, 5);
    CombatResult attacker = ActorEntry(0), target = ActorEntry(1);
    // With 50 of 100 HP the target's 40 counts as 20, which leaves 60 - 20 = 40.
    EXPECT_EQ(Hit("IntelligenceChance")(record, attacker, target, 0, 0), 60 - 40 * 50 / 100);
    // Without a max HP the target's term is 0 instead of a division by zero.
    t.maximumHp = 0;
    EXPECT_EQ(Hit("IntelligenceChance")(record, attacker, target, 0, 0), 60);
}

// The stats fixture of the physical damage formula: a beast hit on limb 2 by a human
// in stance with an edged word of power 3.
struct DamageFixture {
    // The attacker in slot 0. Tests change its gems and statuses through this pointer after the
    // fixture is built, and the next call of the formula sees the change.
    ActorStats* a;
    // The target in slot 1, whose limb 2 carries the armour. An entry for another limb would miss
    // these values.
    ActorStats* t;
    ActionRecord* record;
};
// Expects a freshly reset game and fills in the terms of the worked formula below. Changing any
// number here means working kPhysicalDamage out again, since both damage tests build on the same
// values.
DamageFixture SetUpDamage(OV::Test::CombatBuilder& build) {
    ActorStats& a = build.AddActor(0);
    ActorStats& t = build.AddActor(1);
    build.ActorAt(0).stance = 1;
    // Together with the weapon's own strength of 10 this makes S = 50.
    a.strength.current = 40;
    a.weapon.blade.definition = 1;
    a.weapon.blade.category = 3;
    a.weapon.strength.current = 10;
    a.weapon.gripDamageValue = 20;
    a.weapon.classTotals[1][1] = 8;
    a.weapon.affinityTotals[1][2] = 12;  // fire is the weapon's strongest
    // Wear lowers V: 10 of 40 DP are gone, which takes off 10 x 100 / 40 = 25.
    a.weapon.dp = 30;
    a.weapon.maximumDp = 40;
    // Half the PP is filled, so half of the category's scale of 40 is added to V: 40 x 5 / 10 =
    // 20.
    a.weapon.pp = 5;
    a.weapon.maximumPp = 10;
    // Index 3 is the blade category set above; the two have to change together.
    g_AmountScale[3] = 40;
    // The accessory joins after V and S are known: its 4 is added to V before the division by 4,
    // (35 + 4) / 4 = 9, and its strength of 6 is added to S.
    a.accessory.damageTypeValues[2] = 4;
    a.accessory.strength.current = 6;
    // The class sits in the top byte of the word. The value is widened to an unsigned 32-bit
    // number first, so that the shift cannot run into a sign bit.
    t.classWord = uint32_t{kClassBeast} << 24;
    t.risk = 20;
    t.strength.current = 30;
    ActorBodyPart& limb = t.bodyParts[2];
    limb.armor.strength.current = 20;
    limb.armor.classTotals[1][kClassHuman] = 10;
    limb.armor.damageTypeValues[2] = 6;
    limb.armor.affinityTotals[1][2] = 4;
    // The armour is at half its DP, but a quarter of the loss counts: 50 / 4 = 12 in whole
    // numbers, so 88 of the 100 remain in I.
    limb.armor.dp = 50;
    limb.armor.part.maximumDp = 100;
    // These two belong to the body and not to its armour. They enter L2 as 3 + 2 + 100 = 105,
    // times the 10 points of strength above the armour's.
    limb.classValues[2] = 3;
    limb.elementValues[2] = 2;
    ActionRecord& record = build.Action(60, kCostRisk, 0);
    record.effectWords[0] = OV::Test::EffectWord({.power = 3, .damageType = kDamageEdged});
    return {&a, &t, &record};
}

// V = 20 + 8 + 12 - (40 - 30) x 100 / 40 + 40 x 5 / 10 = 35; S = 50
// K = 130 x (((35 + 4) / 4 + 100) x (50 + 6) / 100) / 100 = 130 x 61 / 100 = 79
// I = 10 + 6 + 4 + (100 - (100 - 50) x 100 / 100 / 4) = 108; L2 = (30 - 20) x (3 + 2 + 100) = 1050
// O = 79 - (0 x 100 + 20 x 108 + 1050) / (20 / 2 + 100) = 79 - 29 = 50; F = 95 + 5 = 100
constexpr int32_t kPhysicalDamage = 50;

// The calls share one fixture, so each change to the attacker is undone before the next
// expectation. The uncommitted calls come first and give the same value each time they are
// repeated.
TEST_F(FormulaCallbacksTest, PhysicalDamageFollowsTheFormula) {
    const DamageFixture f = SetUpDamage(build);
    CombatResult attacker = ActorEntry(0), target = ActorEntry(1, 2);
    EXPECT_EQ(Amount("PhysicalDamage")(*f.record, attacker, target, 0, 0), kPhysicalDamage);
    // The attacker's gem 3 raises the gem factor to 105.
    f.a->weapon.gems[2] = {.definition = 1, .gemEffects = 3};
    // In whole numbers 105 x 50 / 100 is 52; the half point is cut off.
    EXPECT_EQ(Amount("PhysicalDamage")(*f.record, attacker, target, 0, 0), 105 * kPhysicalDamage / 100);
    f.a->weapon.gems[2] = {};
    // The halving variant halves only with status 1.
    EXPECT_EQ(Amount("PhysicalDamageHalved")(*f.record, attacker, target, 0, 0), kPhysicalDamage);
    // Status 1 is bit 1 of the word, and with it set the result drops from 50 to 25.
    f.a->statuses = 1u << 1;
    EXPECT_EQ(Amount("PhysicalDamageHalved")(*f.record, attacker, target, 0, 0), kPhysicalDamage / 2);
    f.a->statuses = 0;
    // Committed: + ShuffledRandom(5) + 1 (action 60 cannot be critical).
    const int32_t roll = OV::Test::CombatBuilder::PeekShuffled({5})[0];
    // The result lies between 51 and 55. The roll is peeked directly before this call, because any
    // draw in between would move the sequence on and the two numbers would no longer agree.
    EXPECT_EQ(Amount("PhysicalDamage")(*f.record, attacker, target, 0, 1), kPhysicalDamage + roll + 1);
}

TEST_F(FormulaCallbacksTest, DefenceAboveOffenceGivesZeroThenOneToFive) {
    const DamageFixture f = SetUpDamage(build);
    // L2 grows to (300 - 20) x 105 = 29400, so the defence is (2160 + 29400) / 110 = 286 against
    // an offence of 79.
    f.t->strength.current = 300;
    CombatResult attacker = ActorEntry(0), target = ActorEntry(1, 2);
    EXPECT_EQ(Amount("PhysicalDamage")(*f.record, attacker, target, 0, 0), 0);
    // The floor at 0 comes before the random part. If the roll were added to 79 - 286 = -207
    // first, the committed result would stay below 1.
    const int32_t committed = Amount("PhysicalDamage")(*f.record, attacker, target, 1, 1);
    EXPECT_GE(committed, 1);
    EXPECT_LE(committed, 5);
}

// The chain bonus is chainSteps - 1 and is added even for a chain of 0. LostMpAmount therefore
// gives 30 x 5 / 10 - 1 = 14, while LostHpAmount with 3 steps gives 30 + 2 = 32.
TEST_F(FormulaCallbacksTest, OtherAmounts) {
    struct Case {
        const char* op;
        uint32_t power, chain;
        int32_t commit;
        int32_t amount;
    };
    const Case cases[] = {
        {"LostHpAmount", 5, 3, 0, (100 - 40) * 5 / 10 + 3 - 1},
        {"LostMpAmount", 5, 0, 0, (50 - 20) * 5 / 10 - 1},
        {"TargetHpAmount", 5, 3, 0, 80 * 5 / 100 + 3 - 1},
        {"WeaponPpAmount", 0, 4, 0, 7 + 4 - 1},
        {"TargetMissingHp", 0, 0, 0, 120 - 80},
        {"TargetRisk", 0, 0, 0, 33},
        {"PowerAmount", 6, 0, 0, 30},
        {"ScaledLastAmount", 4, 0, 0, 4 * 25 / 10},
        {"LastAmountValue", 0, 0, 0, 25},
    };
    for (const Case& c : cases) {
        ResetAllGameState();
        ActorStats& a = build.AddActor(0, 40);
        a.maximumHp = 100;
        // The maximum MP is not set here: the 50 in the LostMpAmount row is the value the builder
        // gives an actor, so that row depends on the builder's default.
        a.mp = 20;
        a.weapon.pp = 7;
        ActorStats& t = build.AddActor(1, 80);
        t.maximumHp = 120;
        t.risk = 33;
        g_ActionState->chainSteps = c.chain;
        // Stands for the amount worked out last. It has to be set after the reset, since
        // ScaledLastAmount turns it into 4 x 25 / 10 = 10 and LastAmountValue returns it
        // unchanged.
        g_LastAmount = 25;
        ActionRecord& record = build.Action(60);
        record.effectWords[0] = OV::Test::EffectWord({.power = c.power});
        CombatResult attacker = ActorEntry(0), target = ActorEntry(1);
        EXPECT_EQ(Amount(c.op)(record, attacker, target, 0, c.commit), c.amount) << c.op;
    }
    // Power 0 committed never goes below 0.
    ActionRecord& record = build.Action(61);
    CombatResult attacker = ActorEntry(0), target = ActorEntry(1);
    // One call could pass by a lucky roll, so the committed amount is drawn 50 times. The actors
    // are those left by the last row above.
    for (int i = 0; i < 50; ++i) EXPECT_GE(Amount("PowerAmount")(record, attacker, target, 0, 1), 0);
}

// HP damage of 60 (PowerAmount, power 12) spread over the limbs by the action's category.
TEST_F(FormulaCallbacksTest, LimbDistributionPerCategory) {
    struct Case {
        const char* name;
        uint32_t category;
        std::array<int16_t, 6> maxHp, share;
        std::array<int16_t, 6> limbs;
    };
    // The limbs have 20 HP each while the damage is 60. The hit limb row still expects 60 on limb
    // 2, so a limb's part is not capped at its maximum here.
    const std::array<int16_t, 6> all{20, 20, 20, 20, 20, 20}, none{};
    // Sharing by damageShare treats it as a percentage: 60 x 50 / 100 = 30 and 60 x 25 / 100 = 15.
    // In the last two rows no limb takes a part, yet the entry's HP still carries the whole 60.
    const Case cases[] = {
        {"spread over six limbs", 1, all, none, {10, 10, 10, 10, 10, 10}},
        // n = 3 + 2 (limbs 1, 2) - 3 (limbs 3-5 without HP) = 2.
        {"spread over two limbs", 4, {0, 20, 20, 0, 0, 0}, none, {0, 30, 30, 0, 0, 0}},
        {"on the hit limb", 6, all, none, {0, 0, 60, 0, 0, 0}},
        {"by share", 5, all, {50, 25, 25, 0, 0, 0}, {30, 15, 15, 0, 0, 0}},
        {"category 15 spreads nothing", 15, all, none, {}},
        {"no limb with HP", 0, none, none, {}},
    };
    for (const Case& c : cases) {
        ResetAllGameState();
        build.AddActor(0);
        ActorStats& t = build.AddActor(1);
        for (int l = 0; l < 6; ++l) {
            t.bodyParts[l].maximumHp = c.maxHp[l];
            t.bodyParts[l].damageShare = static_cast<uint8_t>(c.share[l]);
        }
        // The effect word built below sets the power alone, so both its lookups land on entry 0 of
        // the tables. The callbacks under test must be placed there.
        OV::Test::CombatBuilder::FillTables({.amount = {{0, "PowerAmount"}}, .effect = {{0, "HpDamageEffect"}}});
        ActionRecord& record = build.Action(60, kCostRisk, 0, c.category);
        record.effectWords[0] = OV::Test::EffectWord({.power = 12});
        CombatResult attacker = ActorEntry(0), target = ActorEntry(1, 2);
        ApplyEffectWord(record, attacker, target, 0, 0);
        EXPECT_EQ(target.hp, 60) << c.name;
        // In the HP flags 1 marks a loss and 2 a gain; the recovery test below expects 2.
        EXPECT_EQ(ResultFlags(target, kFlagsHp), 1u) << c.name;
        for (int l = 0; l < 6; ++l) EXPECT_EQ(target.limbs[l].hp, c.limbs[l]) << c.name << " limb " << l;
    }
}

// Each limb's part is the amount times its missing HP over the total missing, then doubled. The
// whole amount still goes to the entry's HP when no limb is hurt.
TEST_F(FormulaCallbacksTest, RecoverySharesByMissingHp) {
    build.AddActor(0);
    ActorStats& t = build.AddActor(1);
    OV::Test::CombatBuilder::FillTables({.amount = {{0, "PowerAmount"}}, .effect = {{0, "HpRecoveryEffect"}}});
    ActionRecord& record = build.Action(230);
    record.effectWords[0] = OV::Test::EffectWord({.power = 8});  // 40
    CombatResult attacker = ActorEntry(0), full = ActorEntry(1);
    ApplyEffectWord(record, attacker, full, 0, 0);
    EXPECT_EQ(full.hp, 40);
    EXPECT_EQ(ResultFlags(full, kFlagsHp), 2u);
    for (const auto& l : full.limbs) EXPECT_EQ(l.hp, 0) << "nothing missing, nothing shared";
    t.bodyParts[0].hp = 10;  // 10 missing
    t.bodyParts[1].hp = 0;   // 20 missing
    // This limb now has more HP than its maximum and must count as missing nothing. Taken as a
    // negative number it would shrink the total of 30 and inflate the parts of the other limbs.
    t.bodyParts[5].maximumHp = 0;
    // A new entry is needed, because the first one already holds the 40 and its flag.
    CombatResult hurt = ActorEntry(1);
    ApplyEffectWord(record, attacker, hurt, 0, 0);
    EXPECT_EQ(hurt.limbs[0].hp, 40 * 10 / 30 * 2);
    // The order matters: 40 x 20 / 30 is cut to 26 and then doubled to 52. Doubling before the
    // division would give 53.
    EXPECT_EQ(hurt.limbs[1].hp, 40 * 20 / 30 * 2);
    EXPECT_EQ(hurt.limbs[2].hp, 0);
}

// Each effect callback of a power-4 word (PowerAmount: 20) on a prepared target.
TEST_F(FormulaCallbacksTest, EffectCallbacks) {
    struct Case {
        const char* op;
        // Runs after the word was applied and sees the target's entry alone, since the callbacks
        // record their changes there.
        std::function<void(CombatResult&)> check;
    };
    // The amount is 20 in every row, but drains stop at what the target has: 12 MP, 9 weapon PP, 6
    // shield PP. In the dispel row the mask covers bit 5 but neither 13 nor 30, so just 1 << 5 is
    // expected.
    const Case cases[] = {
        {"MpDrainEffect", [](CombatResult& r) { EXPECT_EQ(r.mp, 12) << "at most the target's MP"; EXPECT_EQ(ResultFlags(r, kFlagsMp), 1u); }},
        {"MpRecoveryEffect", [](CombatResult& r) { EXPECT_EQ(r.mp, 20); EXPECT_EQ(ResultFlags(r, kFlagsMp), 2u); }},
        {"RiskEffect", [](CombatResult& r) { EXPECT_EQ(r.risk, 20); EXPECT_EQ(ResultFlags(r, kFlagsRisk), 2u); }},
        {"WeaponPpEffect", [](CombatResult& r) { EXPECT_EQ(r.weaponPp, 20); EXPECT_EQ(ResultFlags(r, kFlagsWeaponPp), 2u); }},
        {"WeaponDpEffect", [](CombatResult& r) { EXPECT_EQ(r.weaponDp, 20); EXPECT_EQ(ResultFlags(r, kFlagsWeaponDp), 2u); }},
        {"WeaponPpDrainEffect", [](CombatResult& r) { EXPECT_EQ(r.weaponPp, 9); EXPECT_EQ(ResultFlags(r, kFlagsWeaponPp), 1u); }},
        {"ShieldPpDrainEffect", [](CombatResult& r) { EXPECT_EQ(r.shieldPp, 6); EXPECT_EQ(ResultFlags(r, kFlagsShieldPp), 1u); }},
        {"ArmourBreakEffect", [](CombatResult& r) { EXPECT_EQ(r.armourDp, 2 * 7); EXPECT_EQ(ResultFlags(r, kFlagsArmourDp), 1u); }},
        {"MarkerEffect", [](CombatResult& r) { EXPECT_EQ(ResultFlags(r, kFlagsMarker), 2u); }},
        {"KillEffect", [](CombatResult& r) { EXPECT_EQ(r.hp, 80); EXPECT_EQ(ResultFlags(r, kFlagsHp), 1u); EXPECT_EQ(r.statusClear, 1u << 30); }},
        {"DispelEffect", [](CombatResult& r) { EXPECT_EQ(r.statusClear, (1u << 5 | 1u << 30 | 1u << 13) & 0x1FFE1FE0u); }},
        {"ClearMarkEffect", [](CombatResult& r) { EXPECT_EQ(r.statusClear, 1u << 13); EXPECT_EQ(ResultFlags(r, kFlagsStatusDisplay), 2u); }},
        {"SetStatus5", [](CombatResult& r) { EXPECT_EQ(r.statusSet, 0u) << "already set, not cancelled"; EXPECT_EQ(ResultFlags(r, kFlagsStatusDisplay), 0u); }},
        {"SetStatus7", [](CombatResult& r) { EXPECT_EQ(r.statusSet, 1u << 7); EXPECT_EQ(ResultFlags(r, kFlagsStatusDisplay), 1u); }},
        {"SetStatus4", [](CombatResult& r) { EXPECT_EQ(r.statusSet, 1u << 4); EXPECT_EQ(ResultFlags(r, kFlagsStatusDisplay), 2u); }},
        {"ClearStatus13", [](CombatResult& r) { EXPECT_EQ(r.statusClear, 1u << 13); }},
        {"StrengthUpEffect", [](CombatResult& r) { EXPECT_GE(r.strength, 1); EXPECT_LE(r.strength, 4); EXPECT_EQ(ResultFlags(r, kFlagsStrength), 2u); }},
        {"AgilityDownEffect", [](CombatResult& r) { EXPECT_GE(r.agility, 1); EXPECT_LE(r.agility, 4); EXPECT_EQ(ResultFlags(r, kFlagsAgility), 1u); }},
        {"MaxMpUpEffect", [](CombatResult& r) { EXPECT_GE(r.maxMp, 1); EXPECT_EQ(ResultFlags(r, kFlagsMaxMp), 2u); }},
        {"HpRecoveryIfSpell", [](CombatResult& r) { EXPECT_EQ(r.hp, 0) << "the command was no spell"; }},
        {"HpRecoveryIfNotSpell", [](CombatResult& r) { EXPECT_EQ(r.hp, 20); }},
        {"HpRecoveryForElement3", [](CombatResult& r) { EXPECT_EQ(r.hp, 20) << "the command's element"; }},
        {"HpRecoveryForElement2", [](CombatResult& r) { EXPECT_EQ(r.hp, 0); }},
        {"HpRecoveryIfCommandHurt", [](CombatResult& r) { EXPECT_EQ(r.hp, 20); }},
    };
    for (const Case& c : cases) {
        ResetAllGameState();
        InitRandomShuffle();
        build.AddActor(0);
        ActorStats& t = build.AddActor(1, 80);
        t.mp = 12;
        t.weapon.blade.definition = 1;
        t.weapon.pp = 9;
        t.shield.base.definition = 1;
        t.shield.pp = 6;
        t.statuses = 1u << 5 | 1u << 30 | 1u << 13;
        // Each status that the rows set or clear gets a rule whose mask is its own bit.
        for (int rule : {4, 5, 7, 13, 30}) g_StatusRules[rule].applyMask = 1u << rule;
        // The command: an HP-lowering physical action of element 3.
        ActionSlot& command = g_ActionState->slots[0];
        // The conditional recoveries look at this command and not at action 60, which carries the
        // effect word. Its element 3 is why the row for element 3 recovers 20 and the one for
        // element 2 nothing.
        command.action = 70;
        command.element = 3;
        // Marks an HP loss in the command's own result, the condition that HpRecoveryIfCommandHurt
        // waits for.
        SetResultFlags(command.attacker, kFlagsHp, 1);
        build.Action(70, kCostRisk);
        OV::Test::CombatBuilder::FillTables({.amount = {{0, "PowerAmount"}}, .effect = {{0, c.op}}});
        ActionRecord& record = build.Action(60, kCostRisk);
        record.effectWords[0] = OV::Test::EffectWord({.power = 4});
        CombatResult attacker = ActorEntry(0), target = ActorEntry(1);
        target.hp = 7;  // the armour break doubles what the entry already lowers
        // A match at position 0 means the name begins with this prefix. Those rows expect 0 when
        // their condition fails, which the preset 7 would spoil.
        if (std::string_view(c.op).rfind("HpRecovery", 0) == 0) target.hp = 0;
        ApplyEffectWord(record, attacker, target, 0, 0);
        // The check is a lambda shared by no other row and does not print its name, so the trace
        // adds the callback's name to any failure inside it.
        SCOPED_TRACE(c.op);
        c.check(target);
    }
}

}  // namespace
}  // namespace OV::Game
