/*
 * Turns status bits into changes on an actor's stats and takes those changes back when the bits
 * go. A rule is first collected into a CombatResult, which leaves the actor untouched;
 * ApplyStatusEffects and ClearStatusEffects write the bits and their side effects.
 * TickActorRecovery drives the timed part: it walks the actor slots, regenerates them, and every
 * 60 recovery frames runs StepActorStatusTimers, which removes expired bits through
 * ClearStatusEffects. These routines share the statuses mask, six timers that each serve a group
 * of bits, and g_RecoveryFrame.
 */
#include "game/combat/StatusEffects.h"

#include "game/ai/RoomAi.h"  // calls SetAiMoveSpeeds
#include "game/base/ActionTable.h"
#include "game/base/EquipAssembly.h"
#include "game/base/InGameState.h"
#include "game/base/Random.h"
#include "game/base/ScriptFlags.h"
#include "game/base/TestSeams.h"
#include "game/base/ViewContext.h"
#include "game/combat/BattlePopups.h"
#include "game/combat/CombatResults.h"
#include "game/combat/CombatStats.h"
#include "game/combat/EquipmentLearning.h"
#include "game/field/ActorAnimation.h"
#include "game/field/ActorJoints.h"
#include "game/field/Actors.h"
#include "game/field/ModelLoader.h"
#include "game/script/ScriptTimer.h"
#include "game/script/EventScript.h"
#include "game/script/RoomTriggers.h"
#include "game/combat/Defeat.h"

#include <algorithm>

namespace OV::Game {

StatusRule g_StatusRules[kStatusRuleCount] = {};
int32_t g_RecoveryFrame = 0;
int32_t g_RegenerationLimb = 0;
int32_t g_TargetingGaugeTimer = 0;

namespace {

constexpr uint32_t Bit(int32_t n) { return 1u << n; }

// The six timer groups: their bits and where their start value comes from.
struct TimerGroup {
    uint32_t bits;
    int32_t rule;  // duration of this rule; timer 5 uses the period of rule 14 or 17
};
// The position here is also the index into statusTimers, so the order matters. Statuses of one
// group share one timer: arming bit 6 restarts the time of a running bit 5 as well.
constexpr TimerGroup kTimerGroups[6] = {
    {0x7E0u, 5}, {0x810u, 11}, {0x1FF80000u, 19}, {0x2000u, 13}, {0x8000u, 13}, {0x24000u, 14},
};
constexpr uint32_t kStatBits = 0x7E0u | Bit(16);
constexpr uint32_t kSpeedBits = Bit(4) | Bit(11) | Bit(15);
constexpr uint32_t kEquipmentValueBits = Bit(19) | Bit(20);
constexpr uint32_t kWeaponShiftBits = 0x1E00000u;
constexpr uint32_t kArmourShiftBits = 0x1E000000u;

// The affinity a shift bit raises and the one it lowers: 0 Air/Earth, 1 Fire/Water,
// 2 Earth/Air, 3 Water/Fire.
constexpr std::pair<int32_t, int32_t> kShifts[4] = {{1, 3}, {2, 4}, {3, 1}, {4, 2}};

const StatusRule& Rule(int32_t rule) { return g_StatusRules[std::clamp(rule, 0, kStatusRuleCount - 1)]; }

// Group 5 repeats instead of running out, so it starts from a period. When bits 14 and 17 arrive
// together, rule 14 sets the first interval; after that StepActorStatusTimers writes rule 17's
// period last.
void ArmTimer(ActorStats& s, int32_t group, uint32_t bits) {
    if (group == 5) {
        s.statusTimers[5] = (bits & Bit(14)) != 0 ? Rule(14).period : Rule(17).period;
    } else {
        s.statusTimers[group] = Rule(kTimerGroups[group].rule).duration;
    }
}

// Integer division drops the remainder: 57 becomes 62 or 52, and a base below 10 does not move.
int16_t Tenth(int16_t base, int32_t sign) { return static_cast<int16_t>(base + sign * (base / 10)); }

// Starts from the base values each time, so repeated calls never stack. The raise is tested after
// the loss and also starts from base, so it wins when both are held: strength 100 with bits 5 and
// 6 gives 110.
void SetStatsFromBits(ActorStats& s) {
    s.strength.current = s.strength.base;
    s.intelligence.current = s.intelligence.base;
    s.agility.current = s.agility.base;
    const uint32_t st = s.statuses;
    if ((st & Bit(5)) != 0 || (st & Bit(16)) != 0) s.strength.current = Tenth(s.strength.base, -1);
    if ((st & Bit(6)) != 0) s.strength.current = Tenth(s.strength.base, 1);
    if ((st & Bit(7)) != 0 || (st & Bit(16)) != 0) s.intelligence.current = Tenth(s.intelligence.base, -1);
    if ((st & Bit(8)) != 0) s.intelligence.current = Tenth(s.intelligence.base, 1);
    if ((st & Bit(9)) != 0 || (st & Bit(16)) != 0) s.agility.current = Tenth(s.agility.base, -1);
    if ((st & Bit(10)) != 0) s.agility.current = Tenth(s.agility.base, 1);
}

void SetSpeedsFromBits(ActorStats& s) {
    for (int32_t i = 0; i < 2; ++i) {
        const int32_t base = s.baseSpeeds[i];
        int32_t speed = base;
        // Halving beats the speed-up when both are held. A base of 40 becomes 20, or 50 with bit
        // 11 alone; 210 would give 262, so the result is capped to fit eight bits.
        if ((s.statuses & (Bit(4) | Bit(15))) != 0) {
            speed = base / 2;
        } else if ((s.statuses & Bit(11)) != 0) {
            speed = base * 5 / 4;
        }
        s.profiles[i].speed = static_cast<uint8_t>(std::min(speed, 255));
    }
    // Stats outside the actor table (a planner's snapshot) have no AI state to tell.
    if (const int32_t slot = SlotOfStats(&s); slot >= 0) SetAiMoveSpeeds(slot, s.profiles[0].speed, s.profiles[1].speed);
}

// The equipment value that statuses 19 and 20 move: the strength total of each piece.
template <typename F>
void ForEachPieceStrength(ActorStats& s, F&& f) {
    if (HasWeapon(s)) f(s.weapon.strength);
    if (HasShield(s)) f(s.shield.strength);
    if (s.accessory.part.definition != 0) f(s.accessory.strength);
    for (ActorBodyPart& p : s.bodyParts) {
        if (p.armorPresent != 0) f(p.armor.strength);
    }
}

// Row 3 holds the running shift and row 1 is rebuilt as row 0 plus row 3, so a second call with
// the negated amount takes the shift out again.
void ShiftAffinities(std::array<std::array<int16_t, 7>, 4>& totals, int32_t up, int32_t down, int32_t amount) {
    totals[3][up] = static_cast<int16_t>(totals[3][up] + amount);
    totals[3][down] = static_cast<int16_t>(totals[3][down] - amount);
    for (int32_t e = 0; e < 7; ++e) totals[1][e] = static_cast<int16_t>(totals[0][e] + totals[3][e]);
}

// After a shift ends, the piece may keep some of what it met.
void LearnFromShift(EquipPart& part, int32_t up, int32_t down, int32_t source, bool player) {
    // The two draws are separate, so one ended shift can bring a gain, a loss, both or neither.
    // The limits of 50 and -100 apply to the part's own affinities, not to the totals.
    if (g_TestSeams.trainingDraw(8) == 0 && part.affinities[up] < 50) {
        ++part.affinities[up];
        if (player) QueueLearningPopup(source, 6 + up, 1);
    }
    if (g_TestSeams.trainingDraw(16) == 0 && part.affinities[down] > -100) {
        --part.affinities[down];
        if (player) QueueLearningPopup(source, 6 + down, static_cast<int32_t>(0x80000001u));
    }
}

// Narrows the request to bits really held, so no popup appears for a status the actor lacks. Bits
// above 28 are cleared without a popup.
void RemoveBits(ActorStats& s, uint32_t bits) {
    bits &= s.statuses;
    if (bits == 0) return;
    const int32_t slot = SlotOfStats(&s);
    for (int32_t b = 0; b < 29; ++b) {
        if ((bits & Bit(b)) != 0) QueueStatusPopup(slot, 251, b, 0);
    }
    ClearStatusEffects(bits, s);
}

}  // namespace

int32_t StatusShiftStrength(const ActorStats& s) {
    return std::max((s.weapon.intelligence.current + s.intelligence.current) / 2, 0);
}

uint32_t CollectStatusChange(int32_t rule, CombatResult& result) {
    const ActorStats* s = result.targetKind == 0 ? StatsInSlot(result.actorSlot) : nullptr;
    if (!IsStatsBound(s) || rule < 0 || rule >= kStatusRuleCount) return 0;
    const StatusRule& r = g_StatusRules[rule];
    if ((s->statuses & r.blockedByMask) != 0) return 0;
    // A held bit is added again only if the rule also cancels it. With applyMask 0x20 and
    // cancelMask 0x40, an actor holding 0x40 gets 0x20 set and 0x40 cleared; immunity to 0x20
    // makes the return value 0 but the clear is still recorded.
    const uint32_t added = r.applyMask & ~s->immunity & (~s->statuses | r.cancelMask);
    result.statusSet |= added;
    result.statusClear |= s->statuses & r.cancelMask;
    return added;
}

uint32_t CollectStatusClear(int32_t rule, CombatResult& result) {
    const ActorStats* s = result.targetKind == 0 ? StatsInSlot(result.actorSlot) : nullptr;
    if (!IsStatsBound(s) || rule < 0 || rule >= kStatusRuleCount) return 0;
    // For a clearing rule, applyMask names the bits to remove; its other masks are not consulted.
    const uint32_t cleared = s->statuses & g_StatusRules[rule].applyMask;
    result.statusClear |= cleared;
    return cleared;
}

void ApplyStatusEffects(uint32_t bits, ActorStats& s) {
    s.statuses |= bits;
    for (int32_t g = 0; g < 6; ++g) {
        if ((bits & kTimerGroups[g].bits) != 0) ArmTimer(s, g, bits);
    }
    if ((bits & kStatBits) != 0) SetStatsFromBits(s);
    if ((bits & kSpeedBits) != 0) SetSpeedsFromBits(s);
    // Taken after SetStatsFromBits, so an intelligence change in the same call counts. The steps
    // below add to current values instead of starting from base, so a bit applied twice moves them
    // twice.
    const int32_t shift = StatusShiftStrength(s);
    if ((bits & Bit(19)) != 0) ForEachPieceStrength(s, [&](StatPair16& v) { v.current = static_cast<int16_t>(v.current - shift); });
    if ((bits & Bit(20)) != 0) ForEachPieceStrength(s, [&](StatPair16& v) { v.current = static_cast<int16_t>(v.current + shift); });
    if ((bits & Bit(29)) != 0) s.flags |= 2;
    for (int32_t i = 0; i < 4; ++i) {
        const auto [up, down] = kShifts[i];
        if ((bits & Bit(21 + i)) != 0 && HasWeapon(s)) ShiftAffinities(s.weapon.affinityTotals, up, down, shift);
        if ((bits & Bit(25 + i)) != 0) {
            if (HasShield(s)) ShiftAffinities(s.shield.affinityTotals, up, down, shift);
            for (ActorBodyPart& p : s.bodyParts) {
                if (p.armorPresent != 0) ShiftAffinities(p.armor.affinityTotals, up, down, shift);
            }
        }
    }
}

void ClearStatusEffects(uint32_t bits, ActorStats& s) {
    // The mask from before the clear: undoing a shift and learning from it must happen only if
    // that shift was active.
    const uint32_t had = s.statuses;
    s.statuses &= ~bits;
    for (int32_t g = 0; g < 6; ++g) {
        const bool always = g == 3 || g == 4;
        // A shared timer keeps running while another status of its group is left: clearing bit 5
        // with bit 6 still held leaves timer 0 alone.
        if ((bits & kTimerGroups[g].bits) != 0 && (always || (s.statuses & kTimerGroups[g].bits) == 0)) {
            s.statusTimers[g] = 0;
        }
    }
    if ((bits & kStatBits) != 0) SetStatsFromBits(s);
    // Lifts the listed limbs to 2 points, because StepActorStatusTimers counts a limb as recovered
    // above 1.
    if ((bits & had & Bit(4)) != 0) {
        for (uint8_t limb : s.crippledParts) {
            if (limb == 0 || limb >= kLimbCount) continue;
            ActorBodyPart& p = s.bodyParts[limb];
            if (p.maximumHp != 0 && p.hp <= 1) p.hp = 2;
        }
    }
    if ((bits & kSpeedBits) != 0) SetSpeedsFromBits(s);
    if ((bits & kEquipmentValueBits) != 0) ForEachPieceStrength(s, [](StatPair16& v) { v.current = v.base; });
    const int32_t slot = SlotOfStats(&s);
    const bool player = slot == 0;
    for (int32_t i = 0; i < 4; ++i) {
        const auto [up, down] = kShifts[i];
        if ((bits & had & Bit(21 + i)) != 0 && HasWeapon(s)) {
            // Read from the recorded shift, since StatusShiftStrength follows current intelligence
            // and may differ by now. The totals are recomputed last because LearnFromShift may
            // have changed the blade's affinities.
            const int32_t amount = s.weapon.affinityTotals[3][up];
            ShiftAffinities(s.weapon.affinityTotals, up, down, -amount);
            LearnFromShift(s.weapon.blade, up, down, 240, player);
            RecomputeWeaponTotals(s);
        }
        if ((bits & had & Bit(25 + i)) != 0) {
            if (HasShield(s)) {
                ShiftAffinities(s.shield.affinityTotals, up, down, -s.shield.affinityTotals[3][up]);
                LearnFromShift(s.shield.base, up, down, 241, player);
                RecomputeShieldTotals(s);
            }
            for (int32_t l = 0; l < kLimbCount; ++l) {
                ActorBodyPart& p = s.bodyParts[l];
                if (p.armorPresent == 0) continue;
                ShiftAffinities(p.armor.affinityTotals, up, down, -p.armor.affinityTotals[3][up]);
                LearnFromShift(p.armor.part, up, down, p.learningSource, player);
                RecomputeBodyPartTotals(s, l);
            }
        }
    }
    (void)kWeaponShiftBits;
    (void)kArmourShiftBits;
}

// Takes one step off each running timer. Expired bits are only gathered on the way and removed
// together at the end, so the checks in between still see the full set of statuses.
void StepActorStatusTimers(ActorStats& s) {
    const int32_t slot = SlotOfStats(&s);
    uint32_t expired = 0;
    for (int32_t g = 0; g < 6; ++g) {
        uint8_t& timer = s.statusTimers[g];
        if (timer == 0) continue;
        --timer;
        if (timer != 0) continue;
        if (g != 5) {
            expired |= s.statuses & kTimerGroups[g].bits;
            continue;
        }
        if ((s.statuses & Bit(14)) != 0) {
            timer = Rule(14).period;
            // Loss over time never takes less than one point.
            const int32_t loss = std::max(s.hp / 20 + ShuffledRandom(6), 1);
            s.hp = static_cast<int16_t>(std::max(s.hp - loss, 0));
            QueueDamagePopup(slot, 255, static_cast<int32_t>(0x80000000u | static_cast<uint32_t>(loss)), 0);
        }
        if ((s.statuses & Bit(17)) != 0) {
            timer = Rule(17).period;
            // Regeneration that comes out negative heals nothing (it must not harm).
            const int32_t r = std::max(s.maximumHp / 20 - 2 + BellCurveRandom(5), 0);
            s.hp = static_cast<int16_t>(std::min(s.hp + r, int32_t{s.maximumHp}));
            for (ActorBodyPart& p : s.bodyParts) {
                // Limbs get an eighth of the healing: r of 20 gives each limb 2 points, and r
                // below 8 gives none.
                if (p.maximumHp != 0) p.hp = static_cast<int16_t>(std::min(p.hp + r / 8, int32_t{p.maximumHp}));
            }
        }
        if ((s.statuses & (Bit(14) | Bit(17))) == 0) expired |= s.statuses & kTimerGroups[5].bits;
    }
    // Bit 4 can end before its timer: one listed limb above 1 point is enough, and
    // ClearStatusEffects then raises the other listed limbs.
    if ((s.statuses & Bit(4)) != 0) {
        for (uint8_t limb : s.crippledParts) {
            if (limb != 0 && limb < kLimbCount && s.bodyParts[limb].hp > 1) expired |= Bit(4);
        }
    }
    if (slot == 0) {
        for (int32_t limb = 0; limb < 4; ++limb) {
            if (s.bodyParts[limb].hp >= 2) expired |= s.statuses & g_PlayerLimbStatuses.masks[limb];
        }
    }
    RemoveBits(s, expired);
}

int32_t TickActorRecovery() {
    const int32_t f = g_RecoveryFrame;
    // Moves on before the loop, so the actors in this pass heal the same limb. During its 240
    // frames a limb gets one point in stance and two out of stance.
    if (f % 240 == 0) g_RegenerationLimb = (g_RegenerationLimb + 1) % kLimbCount;
    int32_t result = 0;
    for (int32_t slot = 0; slot < kActorSlotCount; ++slot) {
        Actor* actor = ActorInSlot(slot);
        if (actor == nullptr || actor->stats == nullptr) continue;
        if (slot != 0 && (actor->defeated & 0x80) != 0) continue;
        ActorStats& s = *actor->stats;
        const uint32_t flags = GetActorStateFlags(slot);
        bool resolve = false;
        // With this flag the actor gets no recovery; it waits until it is no longer busy and then
        // goes straight to ResolveActorDefeat.
        if ((flags & Bit(24)) != 0) {
            if (IsActorBusy(slot) == 1) continue;
            resolve = true;
        } else if ((flags & 1) == 0 || (flags & Bit(13)) != 0) {
            continue;
        }
        if (!resolve) {
            s.recovery = static_cast<uint16_t>(std::max(s.recovery - 35, 0));
            if (f % 30 == 0 && s.hp != 0) {
                bool regenerate = false;
                // In stance, MP returns every 180 frames instead of 60 and HP every 240 instead of
                // 120, while weapon and shield pp drain.
                if (IsInStance(slot)) {
                    if (f % 120 == 0 && s.risk > 0) --s.risk;
                    if (f % 180 == 0) {
                        s.mp = static_cast<int16_t>(std::min(s.mp + 1, int32_t{s.maximumMp}));
                        if (s.weapon.pp > 0) --s.weapon.pp;
                        if (s.shield.pp > 0) --s.shield.pp;
                    }
                    regenerate = f % 240 == 0;
                } else {
                    // Bit 3 slows the fall of risk from every 30 frames to every 120.
                    if (((s.statuses & Bit(3)) == 0 || f % 120 == 0) && s.risk > 0) --s.risk;
                    if (f % 60 == 0) s.mp = static_cast<int16_t>(std::min(s.mp + 1, int32_t{s.maximumMp}));
                    regenerate = f % 120 == 0;
                }
                if (regenerate) {
                    s.hp = static_cast<int16_t>(std::min(s.hp + 1, int32_t{s.maximumHp}));
                    ActorBodyPart& p = s.bodyParts[g_RegenerationLimb];
                    p.hp = static_cast<int16_t>(std::min(p.hp + 1, int32_t{p.maximumHp}));
                }
            }
            if (f % 60 == 0) {
                if (s.hp != 0) StepActorStatusTimers(s);
                // HP is tested again because the timers may just have taken the last point. A
                // retained actor falls through to ResolveActorDefeat instead.
                if (s.hp == 0 && actor->retain == 0) {
                    HandleZeroHpActor(slot);
                    continue;
                }
            }
            if (s.hp != 0) continue;
        }
        const int32_t defeat = ResolveActorDefeat(0, slot, 0);
        if (slot == 0) {
            if (defeat != 0) result = defeat;
        } else if (defeat == 0) {
            // A trigger result of 1 replaces whatever is stored, while 2 only fills an empty
            // result.
            if (EvaluateRoomTriggers(12) == 1) {
                result = 1;
            } else if (result == 0) {
                result = 2;
            }
        }
    }
    // 720 is a multiple of each interval tested above, so the wrap does not disturb their rhythm.
    g_RecoveryFrame = (g_RecoveryFrame + std::max(g_FramePacing, 1)) % 720;
    const int32_t timer = TickScriptTimer();
    return timer != 0 ? timer : result;
}

int32_t StepStatusTimers() { return TickActorRecovery(); }

void AdvancePlayerGaugeWhileTargeting() {
    if (g_InGameMode != kModeAction || g_InGameSubMode < 2 || g_InGameSubMode > 4 || g_ActionState == nullptr) return;
    // Frames beyond 30 carry over: with a pacing of 4 the timer reaches 32 and keeps 2. The
    // interval is used up even when the conditions below deny the point of risk.
    g_TargetingGaugeTimer += std::max(g_FramePacing, 1);
    if (g_TargetingGaugeTimer < 30) return;
    g_TargetingGaugeTimer -= 30;
    const ActionSlot& command = g_ActionState->slots[0];
    ActorStats* player = StatsInSlot(0);
    if (command.attacker.targetKind != 0 || command.attacker.actorSlot != 0 || command.targetCount != 0 ||
        player == nullptr || (player->statuses & Bit(3)) == 0) {
        return;
    }
    if (player->risk < 100) ++player->risk;
}

void ResetTargetingGaugeTimer() { g_TargetingGaugeTimer = 0; }

void ResetStatusEffectsState() {
    std::fill(std::begin(g_StatusRules), std::end(g_StatusRules), StatusRule{});
    g_RecoveryFrame = 0;
    g_RegenerationLimb = 0;
    g_TargetingGaugeTimer = 0;
}

}  // namespace OV::Game
