/*
 * Computes hit chances, conditions, amounts and effects for combat actions, and lists these
 * routines in kOperations so that they can be found by table and name. An effect runs an amount
 * calculator, adds the amount to the target's CombatResult and sets a flag pair that tells which
 * way the value moves. Most changes are gathered in the result, but wear, PP gain, training,
 * script flags and one actor flag are written to live state, and those writes depend on a nonzero
 * commit. The formulas share the acting command in slot 0 of g_ActionState and the globals
 * g_LastHitResult, g_LastAmount and g_CriticalHit. Within one damage effect the order matters:
 * amount, limb distribution, then wear.
 */
#include "game/combat/FormulaCallbacks.h"

#include "core/Log.h"
#include "game/base/Random.h"
#include "game/base/ScriptFlags.h"
#include "game/combat/ActionResolution.h"
#include "game/combat/CombatStats.h"
#include "game/combat/EquipmentLearning.h"
#include "game/combat/StatusEffects.h"
#include "game/script/EventScript.h"
#include "game/script/RoomTriggers.h"

#include <algorithm>
#include <array>

namespace OV::Game {

namespace {

constexpr const char* kChannel = "combat.result";

// A result refers to an actor when targetKind is 0. For other kinds this gives null, so callers
// must test it before use.
ActorStats* StatsOf(const CombatResult& r) { return r.targetKind == 0 ? StatsInSlot(r.actorSlot) : nullptr; }
bool InStance(const CombatResult& r) { return r.targetKind == 0 && IsInStance(r.actorSlot); }
// The mask keeps the index within the two effect words, so an index of 2 reads word 0 again.
uint32_t Word(const ActionRecord& record, int32_t word) { return record.effectWords[word & 1]; }
int32_t Power(const ActionRecord& record, int32_t word) { return static_cast<int32_t>(EffectPower(Word(record, word))); }
// A limb number at or above kLimbCount falls back to limb 0, so the result can index bodyParts
// directly.
int32_t Limb(const CombatResult& r) { return r.limb < kLimbCount ? r.limb : 0; }
int32_t ChainSteps() { return g_ActionState != nullptr ? static_cast<int32_t>(g_ActionState->chainSteps) : 0; }
// Slot 0 holds the command that echo amounts and conditional recoveries look back at. It is null
// while there is no action state.
const ActionSlot* Command() { return g_ActionState != nullptr ? &g_ActionState->slots[0] : nullptr; }
// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would turn it negative.
int16_t ToAmount(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }
bool IsPhysical(const ActionRecord& record) { return !IsSpell(record); }
// HpDamageEffect sets 1 for a plain hit and 3 for a critical one, while recovery sets 2, so this
// is true for either kind of damage.
bool Lowers(const CombatResult& r) {
    const uint32_t f = ResultFlags(r, kFlagsHp);
    return f == 1 || f == 3;
}

// Whether a gem of the acting actor's weapon (in stance) has the code.
bool AttackerWeaponGem(const CombatResult& attacker, uint32_t code) {
    // The stance test makes weapon gems count for nothing while the actor is out of stance, even
    // with the weapon equipped.
    const ActorStats* s = StatsOf(attacker);
    return s != nullptr && InStance(attacker) && WeaponGemHas(*s, code);
}
bool TargetShieldGem(const CombatResult& target, uint32_t code) {
    const ActorStats* s = StatsOf(target);
    return s != nullptr && InStance(target) && ShieldGemHas(*s, code);
}

// ---- hit chances -------------------------------------------------------------------

// The stat sums of the chance formulas: the stat, the accessory, the six limb armours,
// and in stance the weapon and the shield.
enum class Stat { Agility, Intelligence };
int32_t StatOf(const StatPair16& agility, const StatPair16& intelligence, Stat which) {
    return which == Stat::Agility ? agility.current : intelligence.current;
}
// Adds up the current stat over body and equipment. Armour and accessory count in any posture,
// weapon and shield just in stance. A result that is not an actor sums to 0.
int32_t StatSum(const CombatResult& r, Stat which) {
    const ActorStats* s = StatsOf(r);
    if (s == nullptr) return 0;
    int32_t sum = which == Stat::Agility ? s->agility.current : s->intelligence.current;
    sum += StatOf(s->accessory.agility, s->accessory.intelligence, which);
    for (const ActorBodyPart& part : s->bodyParts) sum += StatOf(part.armor.agility, part.armor.intelligence, which);
    if (InStance(r)) {
        sum += StatOf(s->weapon.agility, s->weapon.intelligence, which);
        sum += StatOf(s->shield.agility, s->shield.intelligence, which);
    }
    return sum;
}
int64_t Risk(const CombatResult& r) {
    const ActorStats* s = StatsOf(r);
    return s != nullptr ? s->risk : 0;
}
// Reads the resistance of the limb that was hit, so the same target can be easier to hit on one
// limb than on another.
int32_t Resistance(const CombatResult& r) {
    const ActorStats* s = StatsOf(r);
    return s != nullptr ? s->bodyParts[Limb(r)].resistance : 0;
}
// The stat terms are wide: stats and risk from a save or the disc may lie far out of range.
int32_t FinishChance(const ActionRecord& record, const CombatResult& attacker, const CombatResult& target,
                     int32_t word, int64_t g) {
    g += WeaponGemAccuracy(record, attacker);
    g -= TargetEvasion(record, target, word);
    // The upper bound is 0x7FFF rather than 100, so large stat gaps stay visible to the caller.
    // Clamping before the cast keeps a wide value from being cut to its low bits.
    const auto chance = static_cast<int32_t>(std::clamp<int64_t>(g, 0, 0x7FFF));
    // A computed chance steps off 255, the value ChanceAfterFirstWord returns when g_LastHitResult
    // is 0. Just that one value moves: 256 stays 256.
    return chance == 255 ? 254 : chance;
}
// Risk takes its percentage off each side's stats. An attacker with risk 20 and a sum of 150 gives
// 80 * 150 / 100 = 120; a target with risk 0 and 100 in stats and resistance gives 100; the gap is
// 20.
int64_t StatGap(const CombatResult& attacker, const CombatResult& target, Stat which) {
    const int64_t sa = StatSum(attacker, which);
    const int64_t st = StatSum(target, which) + Resistance(target);
    // Each side is divided on its own, so each term is rounded towards zero before the
    // subtraction.
    return (100 - Risk(attacker)) * sa / 100 - (100 - Risk(target)) * st / 100;
}

// Ties the second word to the outcome left in g_LastHitResult, so it must be evaluated after the
// first word's roll has stored that result.
int32_t ChanceAfterFirstWord(const ActionRecord&, CombatResult&, CombatResult&, int32_t, int32_t) {
    return g_LastHitResult != 0 ? 100 : 255;
}

int32_t FixedChance(const ActionRecord& record, CombatResult& attacker, CombatResult& target, int32_t word, int32_t) {
    // The accuracy gem adds 20, the same as in the other formulas. Evasion can take off at most
    // 40, so the chance lies between 60 and 120 and needs no clamp.
    int32_t chance = WeaponGemAccuracy(record, attacker) != 0 ? 120 : 100;
    if (target.targetKind == 0) chance -= TargetEvasion(record, target, word);
    return chance;
}

int32_t AgilityChance(const ActionRecord& record, CombatResult& attacker, CombatResult& target, int32_t word,
                      int32_t commit) {
    int64_t g = StatGap(attacker, target, Stat::Agility);
    // Without commit the base is a flat 100, so a preview draws no random number and gives the
    // same answer each time. With commit the base is 95 plus the bell-curve draw.
    g += commit != 0 ? 95 + BellCurveRandom(11) : 100;
    return FinishChance(record, attacker, target, word, g);
}

// Weighs intelligence against intelligence plus limb resistance, with the target's side shrinking
// as its HP falls. There is no base of 100 here, so the attacker's own stats have to carry the
// chance.
int32_t IntelligenceChance(const ActionRecord& record, CombatResult& attacker, CombatResult& target, int32_t word,
                           int32_t commit) {
    const int64_t sa = StatSum(attacker, Stat::Intelligence);
    const int64_t st = StatSum(target, Stat::Intelligence) + Resistance(target);
    const ActorStats* ts = StatsOf(target);
    int64_t g = (100 - Risk(attacker)) * sa / 100;
    // Without a max HP the target's term is 0 (its share of HP is undefined).
    if (ts != nullptr && ts->maximumHp != 0) g -= ((100 - Risk(target)) * st / 100) * ts->hp / ts->maximumHp;
    if (commit != 0) g += BellCurveRandom(11) - 5;
    return FinishChance(record, attacker, target, word, g);
}

int32_t CostChance(const ActionRecord& record, CombatResult& attacker, CombatResult& target, int32_t word,
                   int32_t commit) {
    // The agility gap starts from 130 and loses the action's cost: a gap of 10 and a cost of 25
    // give 115 before the roll and the gems.
    int64_t g = StatGap(attacker, target, Stat::Agility) + 130 - record.cost;
    if (commit != 0) g += BellCurveRandom(11) - 5;
    return FinishChance(record, attacker, target, word, g);
}

int32_t RiskChance(const ActionRecord&, CombatResult& attacker, CombatResult&, int32_t, int32_t) {
    // The attacker's risk raises this chance: risk 0 gives 15000 / 256 = 58 and risk 100 gives
    // 25000 / 256 = 97. Neither the target nor any gem enters into it.
    const auto chance = static_cast<int32_t>((Risk(attacker) * 100 + 15000) / 256);
    return chance == 255 ? 254 : chance;
}

int32_t LimbChance(const ActionRecord&, CombatResult&, CombatResult& target, int32_t, int32_t) {
    // The fraction is close to 100 / 255, so it turns resistance into a percentage: 0 gives 100,
    // 127 gives 50 and 255 gives 0. The 64-bit operand keeps the product from overflowing.
    return static_cast<int32_t>(int64_t{255 - Resistance(target)} * 3289700 / 8388608);
}

// An empty routine: as a hit chance or amount it counts as 0.
int32_t NoEffect(const ActionRecord&, CombatResult&, CombatResult&, int32_t, int32_t) { return 0; }

// ---- conditions --------------------------------------------------------------------

int32_t Always(const ActionRecord&, CombatResult&, int32_t) { return 1; }
int32_t Never(const ActionRecord&, CombatResult&, int32_t) { return 0; }
int32_t IsUndead(const ActionRecord&, CombatResult& target, int32_t) {
    const ActorStats* s = StatsOf(target);
    return s != nullptr && ActorClassOf(*s) == kClassUndead ? 1 : 0;
}
// Not the plain opposite of IsUndead: a result without an actor fails both conditions.
int32_t IsNotUndead(const ActionRecord&, CombatResult& target, int32_t) {
    const ActorStats* s = StatsOf(target);
    return s != nullptr && ActorClassOf(*s) != kClassUndead ? 1 : 0;
}
// Returns the class number itself rather than 0 or 1, so a target of class 0 reads the same as no
// actor at all.
int32_t TargetClassBits(const ActionRecord&, CombatResult& target, int32_t) {
    const ActorStats* s = StatsOf(target);
    return s != nullptr ? static_cast<int32_t>(ActorClassOf(*s)) : 0;
}

bool HasAnyArmour(const ActorStats& s) {
    for (int32_t l = 0; l < kLimbCount; ++l) {
        if (HasLimbArmour(s, l)) return true;
    }
    return false;
}

// Decides whether a status rule could do anything to the target, reading stats without changing
// them. An unknown rule number or a target that is not an actor is refused.
int32_t CanApplyStatusRule(int32_t rule, const CombatResult& target, int32_t undead) {
    const ActorStats* s = StatsOf(target);
    if (s == nullptr || rule < 0 || rule >= kStatusRuleCount) return 0;
    const StatusRule& r = g_StatusRules[rule];
    // At least one bit of the rule must get past the immunities: a mask of 0x6 against immunity
    // 0x2 leaves 0x4 and goes on, while immunity 0x6 stops it. Any status in blockedByMask also
    // refuses the rule.
    if ((r.applyMask & ~s->immunity) == 0 || (s->statuses & r.blockedByMask) != 0) return 0;
    // Rules 19 to 28 also need equipment to act on: any piece for 19 and 20, a weapon for 21 to
    // 24, a shield or some limb armour for 25 to 28.
    if (rule == 19 || rule == 20) return HasWeapon(*s) || HasShield(*s) || HasAnyArmour(*s) ? 1 : 0;
    if (rule >= 21 && rule <= 24) return HasWeapon(*s) ? 1 : 0;
    if (rule >= 25 && rule <= 28) return HasShield(*s) || HasAnyArmour(*s) ? 1 : 0;
    // The caller names the kind of target it wants, and the rule passes when the actual class
    // agrees. The two table entries for rule 30 differ in this argument alone.
    if (rule == 30) return (ActorClassOf(*s) == kClassUndead) == (undead != 0) ? 1 : 0;
    return 1;
}
// A condition callback has no parameter for the rule, so each rule number is built into its own
// function, which the table can then point to.
template <int32_t Rule, int32_t Undead = 0>
int32_t CanApplyStatus(const ActionRecord&, CombatResult& target, int32_t) {
    return CanApplyStatusRule(Rule, target, Undead);
}

// ---- amounts -----------------------------------------------------------------------

// The strongest defensive element of a limb's armour (Physical counting as 0 below 1).
int32_t StrongestDefence(const ActorStats& s, int32_t limb) {
    const EquippedArmor& a = s.bodyParts[limb].armor;
    // Starting from at least 0 means a limb whose affinities are all zero or negative reports
    // Physical. The strict comparison below lets the lowest element win a tie: 3 at both elements
    // 1 and 2 gives 1.
    int32_t best = 0, bestValue = std::max<int32_t>(ArmourAffinity(a, 0), 0);
    for (uint32_t e = 1; e < 7; ++e) {
        if (ArmourAffinity(a, e) > bestValue) {
            bestValue = ArmourAffinity(a, e);
            best = static_cast<int32_t>(e);
        }
    }
    return best;
}

// Worn equipment keeps at least three quarters of its term for dp from 0 to the maximum. With 100
// of 200 left, 50 percent is lost, 50 / 4 = 12, and the term is 88; at dp 0 it is 75. A maximum of
// 0 counts as unworn and avoids the division.
int32_t DurabilityTerm(int32_t dp, int32_t maximum) {
    return maximum != 0 ? 100 - (maximum - dp) * 100 / maximum / 4 : 100;
}

// Physical works with strength on both sides; the other two work with intelligence. Element
// differs from Intelligence in its treatment of Physical weapon affinity and in its roll.
enum class DamagePlan { Physical, Intelligence, Element };

// Shared formula of the three damage amounts: offence minus defence, scaled by gems, then a roll
// on commit. It changes no stats, so calling it with commit 0 gives a repeatable preview. Both
// sides must be actors, otherwise the amount is 0.
int32_t Damage(const ActionRecord& record, CombatResult& attacker, CombatResult& target, int32_t word, int32_t commit,
               DamagePlan plan) {
    const ActorStats* as = StatsOf(attacker);
    ActorStats* ts = StatsOf(target);
    if (as == nullptr || ts == nullptr) return 0;
    const uint32_t w = Word(record, word);
    const bool strength = plan == DamagePlan::Physical;
    // The type named by the effect word comes first, then that of the weapon, then 1. The floor of
    // 1 keeps a weapon with type 0 from selecting entry 0.
    const uint32_t t = EffectDamageType(w) != 0 ? EffectDamageType(w)
                       : HasWeapon(*as)         ? std::max<uint32_t>(as->weapon.damageType, 1)
                                                : 1;
    const uint32_t e = ActionElement(w, attacker);
    const uint32_t tc = ActorClassOf(*ts), ac = ActorClassOf(*as);
    const int32_t limb = Limb(target);
    const bool typed = strength || EffectDamageType(w) != 0;  // the magic plans take type terms only when named
    const auto stat = [&](const StatPair16& str, const StatPair16& in) { return strength ? str.current : in.current; };

    // Offence.
    int64_t s = strength ? as->strength.current : as->intelligence.current;
    int64_t v = 0;
    if (InStance(attacker)) {
        s += stat(as->weapon.strength, as->weapon.intelligence);
        // The weapon's own values count in stance alone. Out of stance v stays 0, and the body
        // stat and accessory carry the offence.
        v = WeaponBaseValue(*as) + WeaponClassValue(*as, tc);
        // An Element attack that resolves to Physical gets nothing from the weapon's Physical
        // affinity; the other plans take the affinity of whatever element they have.
        if (plan != DamagePlan::Element || e != kElementPhysical) v += WeaponAffinity(*as, e);
        // Wear takes off the percentage of DP lost: 150 of 200 left costs (200 - 150) * 100 / 200
        // = 25.
        if (as->weapon.maximumDp != 0) v -= (as->weapon.maximumDp - as->weapon.dp) * 100 / as->weapon.maximumDp;
        if (as->weapon.maximumPp != 0) {
            const uint32_t kind = WeaponKind(*as);
            if (kind < std::size(g_AmountScale)) {
                // Stored PP adds a share of the scale for the weapon's kind, so a full weapon gets
                // all of it and a half-full one half. The index is checked first because the kind
                // comes from equipment data.
                v += int64_t{g_AmountScale[kind]} * as->weapon.pp / as->weapon.maximumPp;
            } else {
                Core::LogFormat(Core::LogLevel::Error, kChannel, "weapon kind {} has no amount scale: 0", kind);
            }
        }
    }
    const EquippedArmor& acc = as->accessory;
    const int64_t accessoryTerms =
        (t < 4 ? acc.damageTypeValues[t] : 0) + ArmourClassValue(acc, tc) + ArmourAffinity(acc, e);
    // Power adds 10 percent a point and the weapon value a quarter percent a point. With power 3,
    // v plus accessory terms of 40 and a stat total of 100: (40 / 4 + 100) * 100 / 100 = 110, then
    // 130 * 110 / 100 = 143.
    const int64_t k = int64_t{Power(record, word) * 10 + 100} *
                      (((v + accessoryTerms) / 4 + 100) * (s + stat(acc.strength, acc.intelligence)) / 100) / 100;

    // Defence on the hit limb.
    const EquippedArmor& armour = ts->bodyParts[limb].armor;
    const ActorBodyPart& part = ts->bodyParts[limb];
    const int64_t a1 = stat(armour.strength, armour.intelligence);
    // Armour works as its stat times a percentage. Undamaged armour with no class bonus gives i =
    // 100, so a stat of 20 contributes 2000 to the sum below.
    int64_t i = ArmourClassValue(armour, ac) + DurabilityTerm(armour.dp, armour.part.maximumDp);
    if (typed) i += (t < 4 ? armour.damageTypeValues[t] : 0) + ArmourAffinity(armour, e);
    int64_t c = 0, b = 100;
    if (InStance(target)) {
        const EquippedShield& sh = ts->shield;
        c = stat(sh.strength, sh.intelligence);
        // The shield has the same shape as the armour, with up to 25 more from its PP. Out of
        // stance c stays 0, so the whole shield term drops out.
        b = ShieldClassValue(*ts, ac) + DurabilityTerm(sh.dp, sh.maximumDp) +
            (sh.maximumPp != 0 ? sh.pp * 100 / sh.maximumPp / 4 : 0);
        if (typed) b += (t < 4 ? sh.damageTypeValues[t] : 0) + ShieldAffinity(*ts, e);
    }
    const EquippedArmor& tacc = ts->accessory;
    const int32_t targetStat = strength ? ts->strength.current : ts->intelligence.current;
    // The target's own stat counts above 20, scaled by the limb's and the accessory's values on
    // top of 100. The type and element bounds keep the lookups inside the arrays.
    const int64_t l2 = int64_t{targetStat + stat(tacc.strength, tacc.intelligence) - 20} *
                       ((typed ? (t < 4 ? part.classValues[t] : 0) + (e < 8 ? part.elementValues[e] : 0) : 0) +
                        (t < 4 ? tacc.damageTypeValues[t] : 0) + ArmourClassValue(tacc, ac) + ArmourAffinity(tacc, e) +
                        100);
    // The defence terms are percentages, hence the base divisor of 100. The target's risk makes
    // the divisor larger and the defence weaker: a sum of 8000 takes off 80 at risk 0 but 53 at
    // risk 100. With an offence of 143 and risk 0, 63 is left.
    const int64_t o = k - (c * b + a1 * i + l2) / (ts->risk / 2 + 100);

    // Gems, then the roll.
    const bool spell = IsSpell(record);
    // The factor is 100 with no gems involved, 105 with the attacker's gem, 95 with the target's
    // and 100 again with both. An o of 63 gives 66 at 105 and 59 at 95.
    const int32_t f = 95 + (AttackerWeaponGem(attacker, spell ? 4 : 3) ? 5 : 0) +
                      (TargetShieldGem(target, spell ? 8 : 7) ? 0 : 5);
    int64_t amount = std::max<int64_t>(f * o / 100, 0);
    if (commit != 0) {
        amount += plan == DamagePlan::Element ? BellCurveRandom(11) - 5 : ShuffledRandom(5) + 1;
    }
    return static_cast<int32_t>(std::clamp<int64_t>(amount, INT16_MIN, INT16_MAX));
}

// What a committed first word teaches the weapon and the target's equipment.
void LearnFromHit(const ActionRecord& record, CombatResult& attacker, CombatResult& target, int32_t word,
                  int32_t commit, bool attackerSide, bool targetSide) {
    // Training changes equipment for good, so it needs a commit. It runs for word 0 alone, so that
    // an action with two damaging words teaches once.
    if (commit == 0 || word != 0 || target.targetKind != 0) return;
    ActorStats* as = StatsOf(attacker);
    ActorStats* ts = StatsOf(target);
    if (as == nullptr || ts == nullptr) return;
    const uint32_t e = ActionElement(Word(record, word), attacker);
    if (attackerSide) {
        // The weapon learns the target's class and the element the struck limb defends best. The +
        // 1 moves both into the 1-based form, where 0 would mean no training.
        TrainAttackerWeapon(record, *as, static_cast<int32_t>(ActorClassOf(*ts)) + 1,
                            StrongestDefence(*ts, Limb(target)) + 1);
    }
    if (targetSide) {
        // The defender learns from the other side: the attacker's class and the element of the
        // attack itself.
        TrainDefenderEquipment(record, *ts, static_cast<int32_t>(ActorClassOf(*as)) + 1, static_cast<int32_t>(e) + 1,
                               Limb(target));
    }
}

// Common path of the two physical amounts. Halving comes before the critical doubling, and
// training comes last, so that this hit is computed with the values from before it.
int16_t PhysicalDamageWith(const ActionRecord& record, CombatResult& attacker, CombatResult& target, int32_t word,
                           int32_t commit, bool halved) {
    int32_t amount = Damage(record, attacker, target, word, commit, DamagePlan::Physical);
    const ActorStats* as = StatsOf(attacker);
    // Halving depends on status bit 1 of the attacker, not of the target.
    if (halved && as != nullptr && (as->statuses & (1u << 1)) != 0) amount /= 2;
    // Actions numbered up to 5 can turn critical on commit. The limit is risk / 10 + 10, so risk 0
    // gives 10 in 100 and risk 50 gives 15 in 100. The draw comes after the other tests, so
    // actions that cannot be critical use up no random number.
    if (commit != 0 && record.number <= 5 && ShuffledRandom(100) < Risk(attacker) / 10 + 10) {
        amount *= 2;
        // HpDamageEffect reads this after the calculator returns and picks the result flags from
        // it.
        g_CriticalHit = 1;
    }
    LearnFromHit(record, attacker, target, word, commit, true, true);
    return ToAmount(amount);
}

int16_t PhysicalDamage(const ActionRecord& record, CombatResult& attacker, CombatResult& target, int32_t word,
                       int32_t commit) {
    return PhysicalDamageWith(record, attacker, target, word, commit, false);
}
int16_t PhysicalDamageHalved(const ActionRecord& record, CombatResult& attacker, CombatResult& target, int32_t word,
                             int32_t commit) {
    return PhysicalDamageWith(record, attacker, target, word, commit, true);
}
int16_t IntelligenceDamage(const ActionRecord& record, CombatResult& attacker, CombatResult& target, int32_t word,
                           int32_t commit) {
    const int32_t amount = Damage(record, attacker, target, word, commit, DamagePlan::Intelligence);
    // The attacker's weapon learns nothing from this amount, and the target's equipment learns
    // unless the attack resolves to Physical. ElementDamage follows the same rule.
    LearnFromHit(record, attacker, target, word, commit, false,
                 ActionElement(Word(record, word), attacker) != kElementPhysical);
    return ToAmount(amount);
}
int16_t ElementDamage(const ActionRecord& record, CombatResult& attacker, CombatResult& target, int32_t word,
                      int32_t commit) {
    const int32_t amount = Damage(record, attacker, target, word, commit, DamagePlan::Element);
    LearnFromHit(record, attacker, target, word, commit, false,
                 ActionElement(Word(record, word), attacker) != kElementPhysical);
    return ToAmount(amount);
}

int16_t LostHpAmount(const ActionRecord& record, CombatResult& attacker, CombatResult&, int32_t word, int32_t) {
    const ActorStats* s = StatsOf(attacker);
    if (s == nullptr) return 0;
    // Power counts in tenths of the HP lost: 100 missing at power 5 gives 50. Chain step 1 adds
    // nothing, and each later step adds one point.
    return ToAmount((s->maximumHp - s->hp) * Power(record, word) / 10 + ChainSteps() - 1);
}
int16_t LostMpAmount(const ActionRecord& record, CombatResult& attacker, CombatResult&, int32_t word, int32_t) {
    const ActorStats* s = StatsOf(attacker);
    if (s == nullptr) return 0;
    return ToAmount((s->maximumMp - s->mp) * Power(record, word) / 10 + ChainSteps() - 1);
}
int16_t TargetHpAmount(const ActionRecord& record, CombatResult&, CombatResult& target, int32_t word, int32_t) {
    const ActorStats* s = StatsOf(target);
    if (s == nullptr) return 0;
    // Power is a percentage of the target's current HP here, not tenths: 200 HP at power 10 gives
    // 20, and 21 on chain step 2.
    return ToAmount(s->hp * Power(record, word) / 100 + ChainSteps() - 1);
}
int16_t CommandAmount(const ActionRecord& record, CombatResult&, CombatResult&, int32_t word, int32_t) {
    const ActionSlot* command = Command();
    if (command == nullptr) return 0;
    // Works from what the command did to its first target, HP and MP together, so the command's
    // result must be filled in before this runs.
    return ToAmount((command->targets[0].hp + command->targets[0].mp) * Power(record, word) / 10 + ChainSteps() - 1);
}
// The weapon's whole stored PP becomes the amount. The effect word's power plays no part, and the
// PP is not spent here.
int16_t WeaponPpAmount(const ActionRecord&, CombatResult& attacker, CombatResult&, int32_t, int32_t) {
    const ActorStats* s = StatsOf(attacker);
    if (s == nullptr) return 0;
    return ToAmount(s->weapon.pp + ChainSteps() - 1);
}
// The command's attacker result, when it lowered HP and its action passes the test.
int16_t Echo(const ActionRecord& record, int32_t word, int32_t spellTest) {
    const ActionSlot* command = Command();
    if (command == nullptr || !Lowers(command->attacker)) return 0;
    // A positive test demands a spell, a negative one demands anything but a spell, and 0 skips
    // the check. The action tested is the command's, not the one now being computed.
    if (spellTest != 0 && IsSpell(GetActionRecord(command->action)) != (spellTest > 0)) return 0;
    // The echo is a share of what the command cost its own attacker: 40 HP at power 5 gives 20.
    return ToAmount((command->attacker.hp + command->attacker.mp) * Power(record, word) / 10);
}
int16_t SpellEchoAmount(const ActionRecord& record, CombatResult&, CombatResult&, int32_t word, int32_t) {
    return Echo(record, word, 1);
}
int16_t ArtEchoAmount(const ActionRecord& record, CombatResult&, CombatResult&, int32_t word, int32_t) {
    return Echo(record, word, -1);
}
int16_t EchoAmount(const ActionRecord& record, CombatResult&, CombatResult&, int32_t word, int32_t) {
    return Echo(record, word, 0);
}
int16_t SpellCostAmount(const ActionRecord& record, CombatResult&, CombatResult&, int32_t word, int32_t) {
    const ActionSlot* command = Command();
    if (command == nullptr) return 0;
    const ActionRecord& commandRecord = GetActionRecord(command->action);
    // The cost comes from the command's record, and the power from the current one: a spell
    // costing 12 at power 5 gives 6. Commands that are not spells give 0.
    return IsSpell(commandRecord) ? ToAmount(Power(record, word) * commandRecord.cost / 10) : 0;
}
// The full gap up to maximum HP, so using it as a recovery amount fills the target regardless of
// power.
int16_t TargetMissingHp(const ActionRecord&, CombatResult&, CombatResult& target, int32_t, int32_t) {
    const ActorStats* s = StatsOf(target);
    return s != nullptr ? ToAmount(s->maximumHp - s->hp) : 0;
}
int16_t TargetMissingMp(const ActionRecord&, CombatResult&, CombatResult& target, int32_t, int32_t) {
    const ActorStats* s = StatsOf(target);
    return s != nullptr ? ToAmount(s->maximumMp - s->mp) : 0;
}
int16_t TargetShieldPp(const ActionRecord&, CombatResult&, CombatResult& target, int32_t, int32_t) {
    const ActorStats* s = StatsOf(target);
    return s != nullptr ? ToAmount(s->shield.pp) : 0;
}
int16_t TargetRisk(const ActionRecord&, CombatResult&, CombatResult& target, int32_t, int32_t) {
    return ToAmount(Risk(target));
}
int16_t LastAmountValue(const ActionRecord&, CombatResult&, CombatResult&, int32_t, int32_t) { return g_LastAmount; }
int16_t ScaledLastAmount(const ActionRecord& record, CombatResult&, CombatResult&, int32_t word, int32_t) {
    // Reuses the amount stored in g_LastAmount: 20 at power 15 gives 30. It therefore depends on
    // which calculation ran before it.
    return ToAmount(Power(record, word) * g_LastAmount / 10);
}
int16_t PowerAmount(const ActionRecord& record, CombatResult&, CombatResult&, int32_t word, int32_t commit) {
    int32_t amount = Power(record, word) * 5;
    // A small power plus a low roll could drop below zero, so the sum is held at 0. Without commit
    // the amount is exactly five times the power.
    if (commit != 0) amount = std::max(amount + BellCurveRandom(11) - 5, 0);
    return ToAmount(amount);
}

// ---- effects -----------------------------------------------------------------------

int32_t Amount(const ActionRecord& record, CombatResult& attacker, CombatResult& target, int32_t word,
               int32_t commit) {
    return RunAmountCalculator(record, attacker, target, word, commit);
}
// Results add up over the words of an action, and the sum stops at the int16_t limits.
void AddTo(int16_t& field, int32_t amount) { field = ToAmount(field + amount); }

// Adds damage as a positive number; the flag pair marks it as a loss. The order of the steps
// matters, because wear reads the limb values that the distribution writes.
void HpDamageEffect(const ActionRecord& record, CombatResult& attacker, CombatResult& target, int32_t commit,
                    int32_t word) {
    // Cleared before the calculator runs, so that a critical left over from an earlier hit cannot
    // mark this one.
    g_CriticalHit = 0;
    const int32_t amount = Amount(record, attacker, target, word, commit);
    AddTo(target.hp, amount);
    SetResultFlags(target, kFlagsHp, g_CriticalHit != 0 ? 3 : 1);
    const ActorStats* ts = StatsOf(target);
    if (ts != nullptr) {
        DistributeOverLimbs(record, target, *ts, amount);
        // Damage asks for status bit 15 to be cleared, if the target has it and its stats are
        // bound.
        if (IsStatsBound(ts)) target.statusClear |= ts->statuses & (1u << 15);
    }
    // Wear and PP gain write straight to the actors' equipment, so a preview must not reach them.
    if (commit != 0 && attacker.targetKind == 0) {
        WearOnHit(record, attacker, target, amount);
        PpGainOnHit(record, attacker, target, amount);
    }
}

void Recover(const ActionRecord& record, CombatResult& attacker, CombatResult& target, int32_t commit, int32_t word) {
    const int32_t amount = Amount(record, attacker, target, word, commit);
    AddTo(target.hp, amount);
    // Flag value 2 marks the HP as gained. The number itself is positive, just as for damage, so
    // the flags alone tell the two apart.
    SetResultFlags(target, kFlagsHp, 2);
    if (const ActorStats* ts = StatsOf(target)) SpreadByDamage(target, *ts, amount);
}
void HpRecoveryEffect(const ActionRecord& record, CombatResult& attacker, CombatResult& target, int32_t commit,
                      int32_t word) {
    Recover(record, attacker, target, commit, word);
}
// The parameter picks which commands qualify: 1 takes spells, 0 takes everything else. With no
// command neither version recovers anything.
template <int32_t Spell>
void HpRecoveryIfSpell(const ActionRecord& record, CombatResult& attacker, CombatResult& target, int32_t commit,
                       int32_t word) {
    const ActionSlot* command = Command();
    if (command != nullptr && IsSpell(GetActionRecord(command->action)) == (Spell != 0)) {
        Recover(record, attacker, target, commit, word);
    }
}
// The element is fixed at compile time and compared with the one stored in the command slot. On a
// mismatch the amount calculator is not run either.
template <int32_t Element>
void HpRecoveryForElement(const ActionRecord& record, CombatResult& attacker, CombatResult& target, int32_t commit,
                          int32_t word) {
    const ActionSlot* command = Command();
    if (command != nullptr && command->element == Element) Recover(record, attacker, target, commit, word);
}
// Recovers when the command lowered its own attacker's HP, whether by a plain or a critical hit.
void HpRecoveryIfCommandHurt(const ActionRecord& record, CombatResult& attacker, CombatResult& target, int32_t commit,
                             int32_t word) {
    const ActionSlot* command = Command();
    if (command != nullptr && Lowers(command->attacker)) Recover(record, attacker, target, commit, word);
}

void MpDrainEffect(const ActionRecord& record, CombatResult& attacker, CombatResult& target, int32_t commit,
                   int32_t word) {
    const int32_t amount = Amount(record, attacker, target, word, commit);
    const ActorStats* ts = StatsOf(target);
    // A drain cannot take more MP than the target holds: 30 asked from a target with 12 MP gives
    // 12. A target that is not an actor has nothing to give.
    AddTo(target.mp, std::min(amount, ts != nullptr ? int32_t{ts->mp} : 0));
    SetResultFlags(target, kFlagsMp, 1);
}
void MpRecoveryEffect(const ActionRecord& record, CombatResult& attacker, CombatResult& target, int32_t commit,
                      int32_t word) {
    AddTo(target.mp, Amount(record, attacker, target, word, commit));
    SetResultFlags(target, kFlagsMp, 2);
}
void RiskEffect(const ActionRecord& record, CombatResult& attacker, CombatResult& target, int32_t commit,
                int32_t word) {
    const int32_t amount = Amount(record, attacker, target, word, commit);
    // A zero amount leaves the flags alone, so the result does not report a risk change that did
    // not happen.
    if (amount == 0) return;
    AddTo(target.risk, amount);
    SetResultFlags(target, kFlagsRisk, 2);
}
void WeaponPpEffect(const ActionRecord& record, CombatResult& attacker, CombatResult& target, int32_t commit,
                    int32_t word) {
    AddTo(target.weaponPp, Amount(record, attacker, target, word, commit));
    SetResultFlags(target, kFlagsWeaponPp, 2);
}
void WeaponDpEffect(const ActionRecord& record, CombatResult& attacker, CombatResult& target, int32_t commit,
                    int32_t word) {
    AddTo(target.weaponDp, Amount(record, attacker, target, word, commit));
    SetResultFlags(target, kFlagsWeaponDp, 2);
}
void WeaponPpDrainEffect(const ActionRecord& record, CombatResult& attacker, CombatResult& target, int32_t commit,
                         int32_t word) {
    // The returned amount is not used, since the drain takes all of the weapon's PP. The
    // calculator still runs before the early return, and one such as PowerAmount draws a random
    // number on commit.
    Amount(record, attacker, target, word, commit);
    const ActorStats* ts = StatsOf(target);
    if (ts == nullptr || !HasWeapon(*ts)) return;
    AddTo(target.weaponPp, ts->weapon.pp);
    SetResultFlags(target, kFlagsWeaponPp, 1);
}
void ShieldPpDrainEffect(const ActionRecord& record, CombatResult& attacker, CombatResult& target, int32_t commit,
                         int32_t word) {
    Amount(record, attacker, target, word, commit);
    const ActorStats* ts = StatsOf(target);
    const ActionSlot* command = Command();
    // Besides a shield on the target, this needs a command that hurt its own attacker; without one
    // nothing is drained.
    if (ts == nullptr || !HasShield(*ts) || command == nullptr || !Lowers(command->attacker)) return;
    AddTo(target.shieldPp, ts->shield.pp);
    SetResultFlags(target, kFlagsShieldPp, 1);
}

// Stat boosts: a random 1..4.
template <int32_t Pair, int32_t Flags>
void StatBoost(const ActionRecord&, CombatResult&, CombatResult& target, int32_t, int32_t) {
    const int32_t r = ShuffledRandom(4) + 1;
    int16_t* field = Pair == kFlagsStrength       ? &target.strength
                     : Pair == kFlagsIntelligence ? &target.intelligence
                     : Pair == kFlagsAgility      ? &target.agility
                     : Pair == kFlagsMaxHp        ? &target.maxHp
                                                  : &target.maxMp;
    AddTo(*field, r);
    SetResultFlags(target, Pair, Flags);
}

void ArmourBreakEffect(const ActionRecord&, CombatResult&, CombatResult& target, int32_t, int32_t) {
    // Reads the HP already gathered in this result, so the damage has to come from an earlier
    // effect: 30 HP gives 60. It replaces any armour DP value instead of adding to it.
    target.armourDp = ToAmount(2 * target.hp);
    SetResultFlags(target, kFlagsArmourDp, 1);
}
void MarkerEffect(const ActionRecord&, CombatResult&, CombatResult& target, int32_t, int32_t) {
    SetResultFlags(target, kFlagsMarker, 2);
}
void KillEffect(const ActionRecord&, CombatResult&, CombatResult& target, int32_t, int32_t) {
    CollectStatusClear(30, target);
    const ActorStats* ts = StatsOf(target);
    // Assigns the target's entire current HP, replacing damage gathered so far, so the loss equals
    // what the actor has left.
    target.hp = ts != nullptr ? ts->hp : 0;
    SetResultFlags(target, kFlagsHp, 1);
}

// Status rules whose change shows as bad news.
constexpr bool IsBadStatusRule(int32_t rule) {
    return rule == 4 || rule == 6 || rule == 8 || rule == 10 || rule == 20 || rule == 11 || rule == 17 ||
           (rule >= 21 && rule <= 28);
}
template <int32_t Rule>
void SetStatus(const ActionRecord&, CombatResult&, CombatResult& target, int32_t commit, int32_t) {
    // Both masks are compared with their earlier values, so that a rule which changes nothing
    // raises no status display.
    const uint32_t before = target.statusSet, clearBefore = target.statusClear;
    CollectStatusChange(Rule, target);
    if (target.statusSet != before || target.statusClear != clearBefore) {
        SetResultFlags(target, kFlagsStatusDisplay, IsBadStatusRule(Rule) ? 2 : 1);
    }
    // Rule 29 also sets a bit on the actor itself. That skips the result, so it waits for a
    // commit.
    if (Rule == 29 && commit != 0) {
        if (ActorStats* ts = StatsOf(target)) ts->flags |= 2;
    }
}
template <int32_t Rule>
void ClearStatus(const ActionRecord&, CombatResult&, CombatResult& target, int32_t, int32_t) {
    CollectStatusClear(Rule, target);
}
void DispelEffect(const ActionRecord&, CombatResult&, CombatResult& target, int32_t, int32_t) {
    // The mask covers bits 5 to 12 and 17 to 28. Combining it with the current statuses requests
    // just the ones the target has, and no display flag is set.
    if (const ActorStats* ts = StatsOf(target)) target.statusClear |= ts->statuses & 0x1FFE1FE0u;
}
void ClearMarkEffect(const ActionRecord&, CombatResult&, CombatResult& target, int32_t, int32_t) {
    const ActorStats* ts = StatsOf(target);
    if (ts == nullptr) return;
    // Covers bits 13 to 15. Unlike DispelEffect, this sets the display flag, even when none of the
    // three bits was present.
    target.statusClear |= ts->statuses & 0xE000u;
    SetResultFlags(target, kFlagsStatusDisplay, 2);
}
void SetFlag64Effect(const ActionRecord&, CombatResult&, CombatResult&, int32_t commit, int32_t) {
    // Script flags live outside the combat result, so a preview must leave them untouched.
    if (commit != 0) SetScriptFlag(64, 1);
}
void SetFlag32Effect(const ActionRecord&, CombatResult&, CombatResult&, int32_t commit, int32_t) {
    if (commit != 0) SetScriptFlag(32, 1);
}

// Helpers registered under their console addresses (never table slots).
int32_t RollActionHitHelper(const ActionRecord& r, CombatResult& a, CombatResult& t, int32_t w, int32_t c) {
    return RollActionHit(r, a, t, w, c);
}

using Table = FormulaOperation::Table;
// Erases the signature so that routines of different shapes fit in one table. Whoever calls
// through the pointer must cast it back to the exact type, and the table field is what tells the
// shapes apart.
template <typename F>
const void* Fn(F* f) {
    return reinterpret_cast<const void*>(f);
}

// Several rows may share a name when one routine stands for several addresses; such rows must
// point to the same function, because a lookup by name stops at the first match. An address of 0
// marks an unknown one and cannot serve as a key.
const FormulaOperation kOperations[] = {
    // Hit chances.
    {"ChanceAfterFirstWord", Table::HitChance, 0x8007E97C, Fn(ChanceAfterFirstWord)},
    {"FixedChance", Table::HitChance, 0x8007E99C, Fn(FixedChance)},
    {"AgilityChance", Table::HitChance, 0x8007EA74, Fn(AgilityChance)},
    {"IntelligenceChance", Table::HitChance, 0x8007ECA8, Fn(IntelligenceChance)},
    {"CostChance", Table::HitChance, 0x8007EEFC, Fn(CostChance)},
    {"RiskChance", Table::HitChance, 0x8007F138, Fn(RiskChance)},
    {"LimbChance", Table::HitChance, 0x8007F1A4, Fn(LimbChance)},
    // The empty routine: every address that holds it, usable in any table.
    {"NoEffect", Table::HitChance, 0x8007E974, Fn(NoEffect)},
    {"NoEffect", Table::HitChance, 0x8007FDC0, Fn(NoEffect)},
    {"NoEffect", Table::HitChance, 0x8007FDC8, Fn(NoEffect)},
    {"NoEffect", Table::HitChance, 0x8007FDD0, Fn(NoEffect)},
    {"NoEffect", Table::HitChance, 0x80081130, Fn(NoEffect)},
    {"NoEffect", Table::HitChance, 0x80083990, Fn(NoEffect)},
    {"NoEffect", Table::HitChance, 0x80084FF0, Fn(NoEffect)},
    {"NoEffect", Table::HitChance, 0x80084FF8, Fn(NoEffect)},
    {"NoEffect", Table::HitChance, 0x80085000, Fn(NoEffect)},
    // Conditions.
    {"TargetClassBits", Table::Condition, 0x8007F518, Fn(TargetClassBits)},
    {"Never", Table::Condition, 0x8007F548, Fn(Never)},
    {"Never", Table::Condition, 0x8007F5B0, Fn(Never)},
    {"Never", Table::Condition, 0x8007F5B8, Fn(Never)},
    {"Never", Table::Condition, 0x8007F5C0, Fn(Never)},
    {"Always", Table::Condition, 0x8007F550, Fn(Always)},
    {"Always", Table::Condition, 0x8007F558, Fn(Always)},
    {"Always", Table::Condition, 0x8007F560, Fn(Always)},
    {"IsUndead", Table::Condition, 0x8007F568, Fn(IsUndead)},
    {"IsNotUndead", Table::Condition, 0x8007F58C, Fn(IsNotUndead)},
    {"CanApplyStatus5", Table::Condition, 0x8007F5C8, Fn(CanApplyStatus<5>)},
    {"CanApplyStatus7", Table::Condition, 0x8007F5E8, Fn(CanApplyStatus<7>)},
    {"CanApplyStatus9", Table::Condition, 0x8007F608, Fn(CanApplyStatus<9>)},
    {"CanApplyStatus19", Table::Condition, 0x8007F628, Fn(CanApplyStatus<19>)},
    {"CanApplyStatus4", Table::Condition, 0x8007F6D8, Fn(CanApplyStatus<4>)},
    {"CanApplyStatus6", Table::Condition, 0x8007F6F8, Fn(CanApplyStatus<6>)},
    {"CanApplyStatus8", Table::Condition, 0x8007F718, Fn(CanApplyStatus<8>)},
    {"CanApplyStatus10", Table::Condition, 0x8007F738, Fn(CanApplyStatus<10>)},
    {"CanApplyStatus20", Table::Condition, 0x8007F758, Fn(CanApplyStatus<20>)},
    {"CanApplyStatus11", Table::Condition, 0x8007F808, Fn(CanApplyStatus<11>)},
    {"CanApplyStatus12", Table::Condition, 0x8007F828, Fn(CanApplyStatus<12>)},
    {"CanApplyStatus18", Table::Condition, 0x8007F848, Fn(CanApplyStatus<18>)},
    {"CanApplyStatus17", Table::Condition, 0x8007F868, Fn(CanApplyStatus<17>)},
    {"CanApplyStatus13", Table::Condition, 0x8007F888, Fn(CanApplyStatus<13>)},
    {"CanApplyStatus14", Table::Condition, 0x8007F8A8, Fn(CanApplyStatus<14>)},
    {"CanApplyStatus15", Table::Condition, 0x8007F8C8, Fn(CanApplyStatus<15>)},
    {"CanApplyStatus16", Table::Condition, 0x8007F8E8, Fn(CanApplyStatus<16>)},
    {"CanApplyStatus21", Table::Condition, 0x8007F908, Fn(CanApplyStatus<21>)},
    {"CanApplyStatus22", Table::Condition, 0x8007F96C, Fn(CanApplyStatus<22>)},
    {"CanApplyStatus23", Table::Condition, 0x8007F9D0, Fn(CanApplyStatus<23>)},
    {"CanApplyStatus24", Table::Condition, 0x8007FA34, Fn(CanApplyStatus<24>)},
    {"CanApplyStatus25", Table::Condition, 0x8007FA98, Fn(CanApplyStatus<25>)},
    {"CanApplyStatus26", Table::Condition, 0x8007FB34, Fn(CanApplyStatus<26>)},
    {"CanApplyStatus27", Table::Condition, 0x8007FBD0, Fn(CanApplyStatus<27>)},
    {"CanApplyStatus28", Table::Condition, 0x8007FC6C, Fn(CanApplyStatus<28>)},
    {"CanApplyStatus29", Table::Condition, 0x8007FD08, Fn(CanApplyStatus<29>)},
    {"CanApplyStatus30Undead", Table::Condition, 0x8007FD28, Fn(CanApplyStatus<30, 1>)},
    {"CanApplyStatus30NotUndead", Table::Condition, 0x8007FD74, Fn(CanApplyStatus<30, 0>)},
    // Amounts.
    {"LastAmountValue", Table::Amount, 0x80081138, Fn(LastAmountValue)},
    {"PhysicalDamage", Table::Amount, 0x800819D0, Fn(PhysicalDamage)},
    {"PhysicalDamageHalved", Table::Amount, 0x8008388C, Fn(PhysicalDamageHalved)},
    {"IntelligenceDamage", Table::Amount, 0x800819FC, Fn(IntelligenceDamage)},
    {"ElementDamage", Table::Amount, 0x800829B8, Fn(ElementDamage)},
    {"CommandAmount", Table::Amount, 0x80082144, Fn(CommandAmount)},
    {"CommandAmount", Table::Amount, 0x80082234, Fn(CommandAmount)},
    {"CommandAmount", Table::Amount, 0x80083524, Fn(CommandAmount)},
    {"LostHpAmount", Table::Amount, 0x800821B0, Fn(LostHpAmount)},
    {"TargetHpAmount", Table::Amount, 0x800822A0, Fn(TargetHpAmount)},
    {"WeaponPpAmount", Table::Amount, 0x8008231C, Fn(WeaponPpAmount)},
    {"SpellEchoAmount", Table::Amount, 0x80082360, Fn(SpellEchoAmount)},
    {"SpellEchoAmount", Table::Amount, 0x80083590, Fn(SpellEchoAmount)},
    {"ArtEchoAmount", Table::Amount, 0x8008241C, Fn(ArtEchoAmount)},
    {"ArtEchoAmount", Table::Amount, 0x8008364C, Fn(ArtEchoAmount)},
    {"LostMpAmount", Table::Amount, 0x800824D8, Fn(LostMpAmount)},
    {"PowerAmount", Table::Amount, 0x80083430, Fn(PowerAmount)},
    {"TargetMissingHp", Table::Amount, 0x800834A4, Fn(TargetMissingHp)},
    {"TargetMissingMp", Table::Amount, 0x800834E4, Fn(TargetMissingMp)},
    {"SpellCostAmount", Table::Amount, 0x80083708, Fn(SpellCostAmount)},
    {"EchoAmount", Table::Amount, 0x8008379C, Fn(EchoAmount)},
    {"TargetShieldPp", Table::Amount, 0x8008381C, Fn(TargetShieldPp)},
    {"ScaledLastAmount", Table::Amount, 0x8008384C, Fn(ScaledLastAmount)},
    {"TargetRisk", Table::Amount, 0x800838BC, Fn(TargetRisk)},
    // Effects.
    {"MpDrainEffect", Table::Effect, 0x80084CAC, Fn(MpDrainEffect)},
    {"WeaponPpDrainEffect", Table::Effect, 0x80084D44, Fn(WeaponPpDrainEffect)},
    {"ShieldPpDrainEffect", Table::Effect, 0x80084DA8, Fn(ShieldPpDrainEffect)},
    {"HpRecoveryEffect", Table::Effect, 0x80084E28, Fn(HpRecoveryEffect)},
    {"MpRecoveryEffect", Table::Effect, 0x80084EA0, Fn(MpRecoveryEffect)},
    {"WeaponPpEffect", Table::Effect, 0x80084EEC, Fn(WeaponPpEffect)},
    {"WeaponDpEffect", Table::Effect, 0x80084F40, Fn(WeaponDpEffect)},
    {"RiskEffect", Table::Effect, 0x80084F94, Fn(RiskEffect)},
    {"MarkerEffect", Table::Effect, 0x80084228, Fn(MarkerEffect)},
    {"MarkerEffect", Table::Effect, 0x800842F0, Fn(MarkerEffect)},
    {"MarkerEffect", Table::Effect, 0x80084370, Fn(MarkerEffect)},
    {"KillEffect", Table::Effect, 0x80084248, Fn(KillEffect)},
    {"ArmourBreakEffect", Table::Effect, 0x800842AC, Fn(ArmourBreakEffect)},
    {"SetFlag64Effect", Table::Effect, 0x80084310, Fn(SetFlag64Effect)},
    {"SetFlag32Effect", Table::Effect, 0x80084340, Fn(SetFlag32Effect)},
    {"HpRecoveryIfSpell", Table::Effect, 0x80084390, Fn(HpRecoveryIfSpell<1>)},
    {"HpRecoveryIfNotSpell", Table::Effect, 0x80084440, Fn(HpRecoveryIfSpell<0>)},
    {"HpRecoveryForElement0", Table::Effect, 0x800844F0, Fn(HpRecoveryForElement<0>)},
    {"HpRecoveryForElement1", Table::Effect, 0x80084570, Fn(HpRecoveryForElement<1>)},
    {"HpRecoveryForElement2", Table::Effect, 0x800845F0, Fn(HpRecoveryForElement<2>)},
    {"HpRecoveryForElement3", Table::Effect, 0x80084670, Fn(HpRecoveryForElement<3>)},
    {"HpRecoveryForElement4", Table::Effect, 0x800846F0, Fn(HpRecoveryForElement<4>)},
    {"HpRecoveryForElement5", Table::Effect, 0x80084770, Fn(HpRecoveryForElement<5>)},
    {"HpRecoveryForElement6", Table::Effect, 0x800847F0, Fn(HpRecoveryForElement<6>)},
    {"HpRecoveryIfCommandHurt", Table::Effect, 0x80084870, Fn(HpRecoveryIfCommandHurt)},
    {"StrengthUpEffect", Table::Effect, 0x8008490C, Fn(StatBoost<kFlagsStrength, 2>)},
    {"IntelligenceUpEffect", Table::Effect, 0x80084958, Fn(StatBoost<kFlagsIntelligence, 2>)},
    {"AgilityUpEffect", Table::Effect, 0x800849A4, Fn(StatBoost<kFlagsAgility, 2>)},
    {"MaxHpUpEffect", Table::Effect, 0x800849F0, Fn(StatBoost<kFlagsMaxHp, 2>)},
    {"MaxMpUpEffect", Table::Effect, 0x80084A3C, Fn(StatBoost<kFlagsMaxMp, 2>)},
    {"StrengthDownEffect", Table::Effect, 0x80084A8C, Fn(StatBoost<kFlagsStrength, 1>)},
    {"IntelligenceDownEffect", Table::Effect, 0x80084AD8, Fn(StatBoost<kFlagsIntelligence, 1>)},
    {"AgilityDownEffect", Table::Effect, 0x80084B24, Fn(StatBoost<kFlagsAgility, 1>)},
    {"HpDamageEffect", Table::Effect, 0x80084B70, Fn(HpDamageEffect)},
    // Status setters: only the first and the last of the 26 have known addresses.
    {"SetStatus5", Table::Effect, 0x80083998, Fn(SetStatus<5>)},
    {"SetStatus7", Table::Effect, 0, Fn(SetStatus<7>)},
    {"SetStatus9", Table::Effect, 0, Fn(SetStatus<9>)},
    {"SetStatus19", Table::Effect, 0, Fn(SetStatus<19>)},
    {"SetStatus4", Table::Effect, 0, Fn(SetStatus<4>)},
    {"SetStatus6", Table::Effect, 0, Fn(SetStatus<6>)},
    {"SetStatus8", Table::Effect, 0, Fn(SetStatus<8>)},
    {"SetStatus10", Table::Effect, 0, Fn(SetStatus<10>)},
    {"SetStatus20", Table::Effect, 0, Fn(SetStatus<20>)},
    {"SetStatus11", Table::Effect, 0, Fn(SetStatus<11>)},
    {"SetStatus12", Table::Effect, 0, Fn(SetStatus<12>)},
    {"SetStatus18", Table::Effect, 0, Fn(SetStatus<18>)},
    {"SetStatus17", Table::Effect, 0, Fn(SetStatus<17>)},
    {"SetStatus29", Table::Effect, 0, Fn(SetStatus<29>)},
    {"SetStatus13", Table::Effect, 0, Fn(SetStatus<13>)},
    {"SetStatus14", Table::Effect, 0, Fn(SetStatus<14>)},
    {"SetStatus15", Table::Effect, 0, Fn(SetStatus<15>)},
    {"SetStatus16", Table::Effect, 0, Fn(SetStatus<16>)},
    {"SetStatus21", Table::Effect, 0, Fn(SetStatus<21>)},
    {"SetStatus22", Table::Effect, 0, Fn(SetStatus<22>)},
    {"SetStatus23", Table::Effect, 0, Fn(SetStatus<23>)},
    {"SetStatus24", Table::Effect, 0, Fn(SetStatus<24>)},
    {"SetStatus25", Table::Effect, 0, Fn(SetStatus<25>)},
    {"SetStatus26", Table::Effect, 0, Fn(SetStatus<26>)},
    {"SetStatus27", Table::Effect, 0, Fn(SetStatus<27>)},
    {"SetStatus28", Table::Effect, 0x80084028, Fn(SetStatus<28>)},
    {"ClearStatus13", Table::Effect, 0x8008404C, Fn(ClearStatus<13>)},
    {"ClearStatus14", Table::Effect, 0x8008409C, Fn(ClearStatus<14>)},
    {"ClearStatus16", Table::Effect, 0x800840EC, Fn(ClearStatus<16>)},
    {"ClearStatus15", Table::Effect, 0x8008413C, Fn(ClearStatus<15>)},
    {"DispelEffect", Table::Effect, 0x8008418C, Fn(DispelEffect)},
    {"ClearMarkEffect", Table::Effect, 0x800841C8, Fn(ClearMarkEffect)},
    // Helpers the callbacks call; registered, never table slots.
    {"RollActionHit", Table::Helper, 0x8007F230, Fn(RollActionHitHelper)},
    {"CanApplyStatus", Table::Helper, 0x8007F4B0, Fn(CanApplyStatusRule)},
};

}  // namespace

// Gives the 0-based element of an attack. An element named in the word wins, and its field is
// 1-based, so 3 gives 2. Otherwise it is the highest positive affinity of a weapon held in stance,
// with ties going to the lowest number and Physical as the fallback.
uint8_t ActionElement(uint32_t word, const CombatResult& attacker) {
    const uint32_t e = EffectElement(word);
    if (e != 0) return static_cast<uint8_t>(e - 1);
    const ActorStats* s = StatsOf(attacker);
    if (s == nullptr || !InStance(attacker) || !HasWeapon(*s)) return kElementPhysical;
    int32_t best = 0;
    int32_t bestValue = std::max(WeaponAffinity(*s, 0), 0);
    for (uint32_t i = 1; i < 7; ++i) {
        if (WeaponAffinity(*s, i) > bestValue) {
            bestValue = WeaponAffinity(*s, i);
            best = static_cast<int32_t>(i);
        }
    }
    return static_cast<uint8_t>(best);
}

// Adds 20 for a shield gem against this kind of action and 20 for one against this particular
// effect. No effect number occurs twice in kGuards, so the total is at most 40. Out of stance the
// shield gives nothing.
int32_t TargetEvasion(const ActionRecord& record, const CombatResult& target, int32_t word) {
    const ActorStats* s = StatsOf(target);
    if (s == nullptr || !InStance(target)) return 0;
    int32_t evasion = 0;
    // Gem 5 works against non-spell actions numbered 0 to 39 and 54 to 223; spells are covered by
    // gem 6 whatever their number.
    const bool classed = record.number < 40 || (record.number >= 54 && record.number <= 223);
    if (IsSpell(record) ? ShieldGemHas(*s, 6) : (classed && ShieldGemHas(*s, 5))) evasion += 20;
    static constexpr std::array<std::pair<uint32_t, uint32_t>, 8> kGuards = {
        {{1, 11}, {2, 12}, {3, 13}, {5, 14}, {11, 16}, {15, 18}, {16, 19}, {17, 21}}};
    const uint32_t callback = EffectCallbackIndex(Word(record, word));
    // The first number is matched against the word's effect callback, the second is the gem code
    // that guards against it.
    for (const auto& [effect, code] : kGuards) {
        if (callback == effect && ShieldGemHas(*s, code)) evasion += 20;
    }
    return evasion;
}

// Returns 20 or 0. FixedChance relies on the nonzero test, and FinishChance adds the number
// itself.
int32_t WeaponGemAccuracy(const ActionRecord& record, const CombatResult& attacker) {
    return AttackerWeaponGem(attacker, IsSpell(record) ? 2 : 1) ? 20 : 0;
}

int32_t GemDamageFactor(const ActionRecord& record, const CombatResult& attacker, const CombatResult& target,
                        int32_t amount) {
    const bool spell = IsSpell(record);
    // The factor runs from 95 to 105, and gems on both sides cancel out: 200 becomes 210 with the
    // attacker's gem alone and 190 with the target's alone.
    const int32_t factor =
        100 + (AttackerWeaponGem(attacker, spell ? 4 : 3) ? 5 : 0) - (TargetShieldGem(target, spell ? 8 : 7) ? 5 : 0);
    return amount * factor / 100;
}

int32_t GemPpFactor(const CombatResult& attacker, int32_t amount) {
    // Adds 5 percent with integer division, so 40 becomes 42 while amounts below 20 stay as they
    // are.
    return AttackerWeaponGem(attacker, 9) ? amount * 105 / 100 : amount;
}

void SpreadOverLimbs(CombatResult& target, const ActorStats& s, int32_t amount) {
    // Ends up as the number of limbs that have HP: it starts at 3, gains one for each such limb
    // among the first three and loses one for each missing among the last three. With limbs 0, 1,
    // 3 and 4 present it is 3 + 2 - 1 = 4.
    int32_t n = 3;
    for (int32_t l = 0; l < 3; ++l) n += s.bodyParts[l].maximumHp != 0 ? 1 : 0;
    for (int32_t l = 3; l < 6; ++l) n -= s.bodyParts[l].maximumHp == 0 ? 1 : 0;
    // n is 0 only when no limb has HP, and then nothing is divided.
    for (int32_t l = 0; l < kLimbCount; ++l) {
        // Each limb gets the same whole share and the remainder is dropped: 50 over four limbs
        // gives 12 each.
        if (s.bodyParts[l].maximumHp != 0) AddTo(target.limbs[l].hp, amount / n);
    }
}

// Shares recovery out in proportion to the HP each limb is missing, so an unhurt limb gets nothing
// and the worst hurt gets the most.
void SpreadByDamage(CombatResult& target, const ActorStats& s, int32_t amount) {
    int32_t total = 0;
    for (const ActorBodyPart& p : s.bodyParts) {
        if (p.maximumHp != 0) total += std::max(p.maximumHp - p.hp, 0);
    }
    // Nothing missing: there is nothing to share out.
    if (total == 0) return;
    for (int32_t l = 0; l < kLimbCount; ++l) {
        const ActorBodyPart& p = s.bodyParts[l];
        if (p.maximumHp != 0) {
            // The limbs together receive about twice the amount: for 30 with limbs missing 10 and
            // 20, the shares are 20 and 40. The doubling follows the division, so each share is
            // even. The 64-bit product avoids overflow.
            AddTo(target.limbs[l].hp, static_cast<int32_t>(int64_t{amount} * std::max(p.maximumHp - p.hp, 0) / total * 2));
        }
    }
}

void OnLimb(CombatResult& target, int32_t amount) { AddTo(target.limbs[Limb(target)].hp, amount); }

void ByArmourShare(CombatResult& target, const ActorStats& s, int32_t amount) {
    // damageShare is a percentage for each limb, so 50 damage at a share of 30 puts 15 on that
    // limb.
    for (int32_t l = 0; l < kLimbCount; ++l) AddTo(target.limbs[l].hp, amount * s.bodyParts[l].damageShare / 100);
}

// Category decides where damage lands: 0 to 4 spread it evenly, 6, 8, 11 and 12 put it on the hit
// limb, and 5, 7 and 14 use the armour shares. Other categories leave the limbs alone.
// TrainDefenderEquipment groups categories in the same way except for 0, which trains nothing.
void DistributeOverLimbs(const ActionRecord& record, CombatResult& target, const ActorStats& s, int32_t amount) {
    const uint32_t c = ActionCategory(record);
    if (c <= 4) {
        SpreadOverLimbs(target, s, amount);
    } else if (c == 6 || c == 8 || c == 11 || c == 12) {
        OnLimb(target, amount);
    } else if (c == 5 || c == 7 || c == 14) {
        ByArmourShare(target, s, amount);
    }
}

// Lowers weapon and shield DP on the actors at once, but records armour wear in the result. It
// must follow DistributeOverLimbs, whose limb HP it copies into armour DP. Spells wear nothing.
void WearOnHit(const ActionRecord& record, CombatResult& attacker, CombatResult& target, int32_t amount) {
    if (!IsPhysical(record)) return;
    if (ActorStats* as = StatsOf(attacker)) {
        // The subtraction is done in int and held at 0 before the cast; in uint16_t, 5 - 8 would
        // wrap to a huge DP.
        as->weapon.dp = static_cast<uint16_t>(std::max(as->weapon.dp - amount, 0));
    }
    ActorStats* ts = StatsOf(target);
    if (ts == nullptr) return;
    if (InStance(target)) ts->shield.dp = static_cast<uint16_t>(std::max(ts->shield.dp - amount, 0));
    for (int32_t l = 0; l < kLimbCount; ++l) target.limbs[l].armourDp = ToAmount(target.limbs[l].armourDp + target.limbs[l].hp);
}

void PpGainOnHit(const ActionRecord& record, CombatResult& attacker, CombatResult& target, int32_t amount) {
    if (!IsPhysical(record)) return;
    if (ActorStats* as = StatsOf(attacker)) {
        // Dividing by 10 first drops the last digit: 57 damage gives 5 PP, and the gem's 105
        // percent of 5 is still 5. The gem shows from 200 damage on, where 20 becomes 21.
        const int32_t gain = (AttackerWeaponGem(attacker, 9) ? 105 : 100) * (amount / 10) / 100;
        as->weapon.pp = static_cast<uint16_t>(std::clamp(as->weapon.pp + gain, 0, int32_t{as->weapon.maximumPp}));
    }
    ActorStats* ts = StatsOf(target);
    if (ts != nullptr && InStance(target)) {
        // The same gem code works the other way on a shield, lowering its gain to 95 percent: 200
        // damage gives 19 PP instead of 20.
        const int32_t gain = amount / 10 * (ShieldGemHas(*ts, 9) ? 95 : 100) / 100;
        ts->shield.pp = static_cast<uint16_t>(std::clamp(ts->shield.pp + gain, 0, int32_t{ts->shield.maximumPp}));
    }
}

// The span refers to a constant table with static storage, so it stays valid for the whole run.
std::span<const FormulaOperation> FormulaOperations() { return kOperations; }

// Looks a routine up by scanning the table from the start and returns null when the name is
// unknown or belongs to another table. The result has no type, so the caller must cast it to the
// signature of the table it asked for.
const void* FindFormulaOperation(FormulaOperation::Table table, std::string_view name) {
    for (const FormulaOperation& op : kOperations) {
        // The empty routine fits every table.
        if (op.name == name && (op.table == table || name == "NoEffect")) return op.function;
    }
    return nullptr;
}

}  // namespace OV::Game
