#include "game/combat/ActionResolution.h"

#include "content/ModuleData.h"
#include "core/Log.h"
#include "game/base/ActionTable.h"
#include "game/base/Random.h"
#include "game/base/ScriptFlags.h"
#include "game/combat/ArtsProgress.h"
#include "game/combat/BattlePopups.h"
#include "game/combat/CombatStats.h"
#include "game/combat/FormulaCallbacks.h"
#include "game/combat/StatusEffects.h"
#include "game/combat/TargetShapes.h"
#include "game/field/ActorJoints.h"
#include "game/field/Terrain.h"
#include "game/script/EventScript.h"
#include "game/script/RoomTriggers.h"
#include "render/gte/Geometry.h"
#include "render/math/FixedMath.h"

#include <array>
#include <cstring>

namespace OV::Game {

int16_t g_LastAmount = 0;
int32_t g_LastHitResult = 0;
int32_t g_LastConditionResult = 0;
int32_t g_CriticalHit = 0;
const ActionSlot* g_ResolvingSlot = nullptr;

namespace {

constexpr const char* kChannel = "combat.result";

ActionSlot g_CommandScratch{};  // a command built for previews, candidates and self-resolution

bool IsActorEntry(const CombatResult& r) { return r.targetKind == 0; }
ActorStats* EntryStats(const CombatResult& r) { return IsActorEntry(r) ? StatsInSlot(r.actorSlot) : nullptr; }
// An actor entry whose stats are missing or not bound to a slot.
bool IsUnboundActor(const CombatResult& r) { return IsActorEntry(r) && !IsStatsBound(EntryStats(r)); }

// A table slot: an index beyond the table or an empty slot counts as absent.
template <typename F, size_t N>
F* TableSlot(F* (&table)[N], uint32_t index, const char* name) {
    if (index >= N) {
        Core::LogFormat(Core::LogLevel::Error, kChannel, "{} callback {} beyond the table of {}: absent", name, index, N);
        return nullptr;
    }
    if (table[index] == nullptr) Content::ReportNullTableEntry(name, index);  // e.g. an address the port does not map
    return table[index];
}

uint8_t ChooseDamageType(uint32_t word0, const CombatResult& attacker) {
    const uint32_t t = EffectDamageType(word0);
    if (!IsActorEntry(attacker)) return static_cast<uint8_t>(t);
    const uint32_t calc = AmountCalculatorIndex(word0);
    if (t != 0 || (calc != 2 && calc != 25)) return static_cast<uint8_t>(t);
    const ActorStats* s = EntryStats(attacker);
    if (s == nullptr || !HasWeapon(*s)) return kDamageBlunt;
    return static_cast<uint8_t>(std::max<uint32_t>(s->weapon.damageType, 1));
}

// A void or defeated entry is emptied again, keeping who it was for.
void ClearToNothing(CombatResult& r) {
    const uint8_t slot = r.actorSlot, limb = r.limb;
    ClearCombatResult(r);
    r.actorSlot = slot;
    r.limb = limb;
    r.impactKind = kImpactNothing;
}

bool StatsVoid(const ActorStats* s) { return s != nullptr && (s->flags & 1) != 0; }

// The world position of an actor's tagged joint (255: joint 0); false without one.
bool JointAt(int32_t actor, int32_t tag, Render::ShortVector& out) {
    JointPoint p{};
    if (GetActorJointPositionByTag(actor, tag, &p, 0) != 0) return false;
    out = {p.x, p.y, static_cast<int16_t>(p.z), 0};
    return true;
}

// The point an entry is aimed at: its position, or its limb's joint.
bool EntryPoint(const CombatResult& r, Render::ShortVector& out) {
    if (!IsActorEntry(r)) {
        const ResultPosition p = GetResultPosition(r);
        out = {p.x, p.y, p.z, 0};
        return true;
    }
    return JointAt(r.actorSlot, r.limb, out);
}

void Retarget(ActionSlot& slot, CombatResult& entry, const Render::ShortVector& from) {
    Render::ShortVector to{};
    if (!EntryPoint(entry, to)) return;
    Render::ShortVector hit{};
    const int32_t n = CollectPlatformHits(from, to, &hit, IsActorEntry(slot.attacker) ? slot.attacker.actorSlot : -1);
    if (n < 0) return;
    if (n == 0) {
        entry.targetKind = 1;
        SetResultPosition(entry, {hit.x, hit.y, hit.z, 128});
        slot.retargeted = 1;
        return;
    }
    if (n > kActorSlotCount) {
        Core::LogFormat(Core::LogLevel::Error, kChannel, "retarget hit actor {} outside 1..16: ignored", n);
        return;
    }
    const int32_t actor = n - 1;
    if (IsActorEntry(entry) && entry.actorSlot == actor) return;
    const ActorStats* s = StatsInSlot(actor);
    entry.targetKind = 0;
    entry.actorSlot = static_cast<uint8_t>(actor);
    entry.limb = s != nullptr ? s->defaultPart : 0;
    slot.retargeted = 1;
}

void ApplyToAttacker(const ActionRecord& record, CombatResult& attacker, int32_t commit, int32_t w) {
    if (!IsActorEntry(attacker)) return;
    g_LastConditionResult = 1;
    g_LastHitResult = RollActionHit(record, attacker, attacker, w, commit);
    if (!(commit != 0 && g_LastHitResult == 0)) ApplyEffectWord(record, attacker, attacker, commit, w);
    if (commit != 0 && StatsVoid(EntryStats(attacker))) ClearToNothing(attacker);
    UpdateBodyPartStatuses(attacker);
}

void ApplyToTargets(const ActionRecord& record, ActionSlot& slot, int32_t commit, int32_t w,
                    const Render::ShortVector& from, bool haveFrom) {
    for (int32_t i = 0; i < slot.targetCount; ++i) {
        CombatResult& entry = slot.targets[i];
        if (commit != 0 && (record.knownFlags & kActionRetargetBit) != 0 && haveFrom) Retarget(slot, entry, from);
        if (!IsActorEntry(entry)) continue;
        g_LastConditionResult = RunConditionCallback(record, entry, w);
        if (g_LastConditionResult == 0) {
            if (w == 0) entry.hitChance = kHitChanceNotApplied;
            continue;
        }
        g_LastHitResult = RollActionHit(record, slot.attacker, entry, w, commit);
        if (commit != 0 && g_LastHitResult == 0) continue;
        ApplyEffectWord(record, slot.attacker, entry, commit, w);
        const ActorStats* s = EntryStats(entry);
        const Actor* actor = ActorInSlot(entry.actorSlot);
        if (entry.actorSlot != 0 && actor != nullptr && (actor->defeated & 0x80) != 0 && StatsVoid(s)) {
            ClearToNothing(entry);
        } else if (commit != 0 && StatsVoid(s)) {
            ClearToNothing(entry);
        }
        UpdateBodyPartStatuses(entry);
    }
}

// The limb's HP after an entry, by the sign its HP flags give.
int32_t LimbHpAfter(const ActorStats& s, const CombatResult& r, int32_t limb) {
    const int32_t hp = s.bodyParts[limb].hp;
    const uint32_t flags = ResultFlags(r, kFlagsHp);
    if (flags == 0) return hp;
    return flags == 2 ? hp + r.limbs[limb].hp : hp - r.limbs[limb].hp;
}

}  // namespace

ResultPosition GetResultPosition(const CombatResult& r) {
    ResultPosition p{};
    std::memcpy(&p, &r, sizeof p);
    return p;
}
void SetResultPosition(CombatResult& r, const ResultPosition& p) { std::memcpy(&r, &p, sizeof p); }

void ClearActionSlot(ActionSlot& slot) { std::memset(&slot, 0, sizeof slot); }

void ClearCombatResult(CombatResult& result) {
    result = {};
    result.impactKind = kImpactUndecided;
}

void ResolveCombatAction(int32_t action, ActionSlot& slot, ActionSlot& commandIn, int32_t commit) {
    // A command resolved into its own slot is read from a copy.
    ActionSlot* commandPtr = &commandIn;
    if (&slot == &commandIn) {
        g_CommandScratch = commandIn;
        commandPtr = &g_CommandScratch;
    }
    const ActionSlot& command = *commandPtr;
    const ActionRecord& record = GetActionRecord(action);

    // 1-2. The slot, the attacker and the targets from the command.
    ClearActionSlot(slot);
    slot.action = static_cast<uint16_t>(action);
    ClearCombatResult(slot.attacker);
    slot.attacker.targetKind = command.attacker.targetKind;
    Render::ShortVector from{};
    bool haveFrom = false;
    if (IsActorEntry(slot.attacker)) {
        slot.attacker.actorSlot = command.attacker.actorSlot;
        slot.attacker.limb = command.attacker.limb;
        haveFrom = JointAt(slot.attacker.actorSlot, kAnchorRoot, from);
    } else {
        SetResultPosition(slot.attacker, GetResultPosition(command.attacker));
    }
    slot.targetCount = std::min<uint16_t>(command.targetCount, kMaxActionTargets);
    for (int32_t i = 0; i < slot.targetCount; ++i) {
        CombatResult& entry = slot.targets[i];
        const CombatResult& source = command.targets[i];
        ClearCombatResult(entry);
        entry.targetKind = source.targetKind;
        if (IsActorEntry(source)) {
            entry.actorSlot = source.actorSlot;
            entry.limb = source.limb;
        } else {
            SetResultPosition(entry, GetResultPosition(source));
        }
    }
    slot.trailing = command.trailing;

    // 3-5. Element, damage type, the run-time values.
    slot.element = ActionElement(record.effectWords[0], slot.attacker);
    slot.damageType = ChooseDamageType(record.effectWords[0], slot.attacker);
    g_LastAmount = 0;
    g_LastHitResult = 0;
    g_LastConditionResult = 0;
    const ActionSlot* outer = g_ResolvingSlot;
    g_ResolvingSlot = &slot;

    // 6. Both effect words.
    for (int32_t w = 0; w < 2; ++w) {
        const uint32_t kind = EffectKind(record.effectWords[w]);
        if (kind == 0) continue;
        if (kind == 6 || kind == 7 || kind == 8) {
            if (slot.targetCount > 0) ApplyEffectWord(record, slot.attacker, slot.targets[0], commit, w);
        } else if (kind == 3) {
            ApplyToAttacker(record, slot.attacker, commit, w);
        } else {
            ApplyToTargets(record, slot, commit, w, from, haveFrom);
        }
    }

    // 7. What each entry shows.
    ChooseImpactKind(slot.attacker);
    for (int32_t i = 0; i < slot.targetCount; ++i) ChooseImpactKind(slot.targets[i]);
    g_ResolvingSlot = outer;

    if (commit == 0) return;
    // 8-9. The committed action becomes the command of its chain; the attacker pays.
    if (g_ActionState != nullptr && g_ActionState->chainSteps == 0 && &commandIn != &slot) commandIn = slot;
    ActorStats* attacker = EntryStats(slot.attacker);
    if (attacker != nullptr) {
        AddActionRecovery(action, *attacker, 1);
        CheckActionCost(action, *attacker, 1);
    }
}

uint32_t PreviewActionOnTarget(int32_t action, int32_t attackerSlot, int32_t targetSlot, int32_t limb,
                               ActionSlot& scratch) {
    ActionSlot& command = g_CommandScratch;
    ClearActionSlot(command);
    command.action = static_cast<uint16_t>(action);
    command.attacker.actorSlot = static_cast<uint8_t>(attackerSlot);
    command.targetCount = 1;
    command.targets[0].actorSlot = static_cast<uint8_t>(targetSlot);
    command.targets[0].limb = static_cast<uint8_t>(limb);
    ResolveCombatAction(action, scratch, command, 0);
    return CheckActorActionCost(action, attackerSlot) & kCostAffordable;
}

uint32_t BuildAiActionCandidate(int32_t action, int32_t attackerSlot, int32_t targetSlot, int32_t limb,
                                const Render::ShortVector& attackerPos, const Render::ShortVector& targetPos,
                                ActionSlot& scratch) {
    const ActionRecord& record = GetActionRecord(action);
    const uint32_t c = ActionCategory(record);
    ActionSlot& command = g_CommandScratch;
    ClearActionSlot(command);
    command.action = static_cast<uint16_t>(action);
    command.attacker.actorSlot = static_cast<uint8_t>(attackerSlot);

    TargetShape area{};
    if (c == 2 || c == 4 || c == 6 || c == 8) {
        const uint32_t data = record.areaShape & ~0x07000000u;
        area.kind = static_cast<uint8_t>((record.areaShape >> 24) & 7);
        area.shapeClass = 1;
        area.radiusX = static_cast<uint8_t>(data);
        area.radiusY = static_cast<uint8_t>(data >> 8);
        area.radiusZ = static_cast<uint8_t>(data >> 16);
        area.x = targetPos.x;
        area.y = targetPos.y;
        area.z = targetPos.z;
    } else if (c == 11 || c == 12) {
        const int32_t dx = targetPos.x - attackerPos.x, dy = targetPos.y - attackerPos.y,
                      dz = targetPos.z - attackerPos.z;
        // 255 in the first size byte: the attacker's weapon shape.
        std::array<uint8_t, 4> range = record.rangeShape;
        const ActorStats* as = StatsInSlot(attackerSlot);
        if (range[0] == 255 && as != nullptr) std::memcpy(range.data(), &as->weapon.range, 4);
        area.kind = static_cast<uint8_t>(range[3] & 7);
        area.shapeClass = 1;
        area.radiusX = range[0];
        area.radiusY = range[1];
        area.radiusZ = range[2];
        area.yaw = static_cast<int16_t>(Render::Atan2Fixed(dx, dz));
        area.pitch = static_cast<uint8_t>(Render::Atan2Fixed(dy, Render::IntegerSquareRoot(dx * dx + dz * dz)) / 16 + 64);
        area.x = attackerPos.x;
        area.y = attackerPos.y;
        area.z = attackerPos.z;
    }

    const ActorStats* target = StatsInSlot(targetSlot);
    const auto add = [&](int32_t l) {
        CombatResult& e = command.targets[command.targetCount++];
        e.actorSlot = static_cast<uint8_t>(targetSlot);
        e.limb = static_cast<uint8_t>(l);
    };
    if (c >= 1 && c <= 4) {
        add(target != nullptr ? target->defaultPart : 0);
    } else if (c == 5 || c == 7) {
        add(limb);
    } else if (c == 6 || c == 8 || c == 11 || c == 12) {
        for (int32_t l = 0; l < kLimbCount; ++l) {
            Render::ShortVector p{};
            if (!JointAt(targetSlot, l, p)) continue;
            if (IsPointInTargetShape(area, p.x, p.y, p.z) != 0) add(l);
        }
    }
    ResolveCombatAction(action, scratch, command, 0);
    return CheckActorActionCost(action, attackerSlot) & kCostAffordable;
}

int32_t RollActionHit(const ActionRecord& record, CombatResult& attacker, CombatResult& target, int32_t word,
                      int32_t commit) {
    const uint32_t w = record.effectWords[word & 1];
    int32_t chance = 100;
    if (!IsUnboundActor(target)) {
        HitChanceCallback* callback = TableSlot(g_HitChanceTable, HitCallbackIndex(w), "hit chance");
        chance = callback != nullptr ? callback(record, attacker, target, word, commit) : 0;
    }
    const ActorStats* ts = EntryStats(target);
    if (IsSpell(record) && ts != nullptr && (ts->statuses & (1u << 31)) != 0) chance = 0;
    int32_t final = kHitChanceNotApplied;
    if (g_LastConditionResult != 0 && chance != kHitChanceNotApplied) {
        if (ts != nullptr && (ts->statuses & (1u << 2)) != 0) chance *= 2;
        final = std::min(chance, 100);
    }
    if (word == 0 || target.hitChance == kHitChanceNotApplied) target.hitChance = static_cast<uint8_t>(final);
    const int32_t r = ShuffledRandom(100);
    if (final == kHitChanceNotApplied) return 0;
    // The player's actions land a little more often than the chance shown.
    if (IsActorEntry(attacker) && attacker.actorSlot == 0) final += 10;
    return r < final ? 1 : 0;
}

int32_t RunConditionCallback(const ActionRecord& record, CombatResult& target, int32_t word) {
    const uint32_t kind = EffectKind(record.effectWords[word & 1]);
    if (word == 1 && kind == 1 && target.impactKind == kImpactNothing) return 0;
    ConditionCallback* callback = TableSlot(g_ConditionTable, kind, "condition");
    return callback != nullptr ? callback(record, target, word) : 0;
}

int16_t RunAmountCalculator(const ActionRecord& record, CombatResult& attacker, CombatResult& target, int32_t word,
                            int32_t commit) {
    int16_t amount = 999;
    if (!IsUnboundActor(target)) {
        AmountCallback* callback =
            TableSlot(g_AmountCalculatorTable, AmountCalculatorIndex(record.effectWords[word & 1]), "amount");
        amount = callback != nullptr ? callback(record, attacker, target, word, commit) : 0;
    }
    g_LastAmount = amount;
    return amount;
}

void ApplyEffectWord(const ActionRecord& record, CombatResult& attacker, CombatResult& target, int32_t commit,
                     int32_t word) {
    if (IsUnboundActor(target)) {
        target.hp = static_cast<int16_t>(target.hp + 999);
        SetResultFlags(target, kFlagsHp, 1);
        return;
    }
    const ActorStats* ts = EntryStats(target);
    if (IsSpell(record) && ts != nullptr && (ts->statuses & ((1u << 2) | (1u << 15))) != 0) {
        g_LastAmount = 0;
    } else {
        EffectCallback* callback =
            TableSlot(g_EffectCallbackTable, EffectCallbackIndex(record.effectWords[word & 1]), "effect");
        if (callback != nullptr) callback(record, attacker, target, commit, word);
    }
    if (IsSpell(record) && ts != nullptr) target.statusClear |= ts->statuses & 0x61000u;

    // Kills with the player's weapon class count towards its next art.
    if (commit == 0 || !IsActorEntry(attacker) || attacker.actorSlot != 0 || !IsActorEntry(target) ||
        target.actorSlot == 0 || !IsStatsBound(ts)) {
        return;
    }
    const uint32_t kind = ActionCostKind(record);
    Actor* targetActor = ActorInSlot(target.actorSlot);
    const Actor* player = ActorInSlot(0);
    if ((kind != kCostRisk && kind != kCostHp && kind != kCostFromStats) || targetActor == nullptr ||
        target.hp < ts->hp || targetActor->killCounted != 0) {
        return;
    }
    targetActor->killCounted = 1;
    if (GetScriptFlag(130) < 10 || player == nullptr) return;
    CountWeaponClassKill(player->weaponClass);
}

void UpdateBodyPartStatuses(CombatResult& result) {
    ActorStats* s = EntryStats(result);
    if (s == nullptr) return;
    const uint32_t a = s->crippledParts[0], b = s->crippledParts[1];
    if ((a != 0 || b != 0) && a < kLimbCount && b < kLimbCount) {
        const bool sound = (b != 0 && LimbHpAfter(*s, result, static_cast<int32_t>(b)) > 1) ||
                           (a != 0 && LimbHpAfter(*s, result, static_cast<int32_t>(a)) > 1);
        if ((s->statuses & (1u << 4)) != 0) {
            if (sound) CollectStatusClear(4, result);
        } else if (!sound) {
            CollectStatusChange(4, result);
        }
    }
    if (result.actorSlot != 0) return;
    for (int32_t limb = 0; limb < 4; ++limb) {
        const int32_t rule = g_PlayerLimbStatuses.rules[limb];
        if (rule >= kStatusRuleCount) continue;
        const bool set = (s->statuses & g_PlayerLimbStatuses.masks[limb]) != 0;
        const int32_t hp = LimbHpAfter(*s, result, limb);
        if (set && hp > 1) CollectStatusClear(rule, result);
        if (!set && hp <= 1) CollectStatusChange(rule, result);
    }
}

void ChooseImpactKind(CombatResult& r) {
    if (!IsActorEntry(r)) return;
    if (r.hitChance == kHitChanceNotApplied) r.hitChance = 0;
    if (r.impactKind != kImpactUndecided) return;
    for (int32_t pair = 0; pair <= kFlagsStatusDisplay; pair += 2) {
        const uint32_t f = ResultFlags(r, pair);
        if (f == 0) continue;
        r.impactKind = f == 1 ? kImpactHurt : f == 2 ? kImpactHelped : kImpactCritical;
        break;
    }
    if (r.effectFlags == 0 && r.statusSet == 0 && r.statusClear == 0) {
        r.hitChance = 0;
        r.impactKind = kImpactNothing;
    }
}

void ResetActionResolutionState() {
    g_LastAmount = 0;
    g_LastHitResult = 0;
    g_LastConditionResult = 0;
    g_CriticalHit = 0;
    g_ResolvingSlot = nullptr;
}

}  // namespace OV::Game
