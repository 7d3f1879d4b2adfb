/*
 * Applies the outcome of a resolved action to the actors it hit. ApplyCombatResults walks the
 * current ring slot's entries for one target, passes them to ApplyCombatResultEntry, and then
 * starts at most one reaction from what the entries said. ApplyCombatResultEntry changes HP, MP,
 * stats, equipment and statuses in a fixed order and queues popups along the way. It does not act
 * on HP reaching 0: ResolveActorDefeat is a separate call that reads the HP left behind.
 * g_ActionState must be set before results are applied to an actor slot.
 */
#include "game/combat/CombatResults.h"

#include "core/CrashHandler.h"
#include "core/Log.h"
#include "game/base/ActionTable.h"
#include "game/base/ScriptFlags.h"
#include "game/combat/BattleModes.h"
#include "game/combat/BattlePopups.h"
#include "game/combat/CombatStats.h"
#include "game/combat/StatusEffects.h"
#include "game/field/ActorAnimation.h"
#include "game/field/ActorJoints.h"
#include "game/field/Actors.h"
#include "game/field/MeshMotions.h"
#include "game/field/ModelLoader.h"
#include "game/field/RoomEnvironment.h"
#include "game/field/RoomExits.h"
#include "game/script/EventHandover.h"
#include "game/script/EventScript.h"
#include "game/script/RoomTriggers.h"
#include "game/combat/Defeat.h"

#include <algorithm>
#include <cstdlib>

namespace OV::Game {

namespace {

constexpr const char* kChannel = "combat.result";
constexpr int32_t kStatCap = 999;
// Bit 31 tells a popup that the number is a loss: a loss of 25 is passed as 0x80000019.
constexpr int32_t kLowering = static_cast<int32_t>(0x80000000u);

[[noreturn]] void Fatal(const char* what, int32_t value) {
    Core::FatalStopFormat(kChannel, "apply combat results: {} {}", what, value);
}

int16_t Lower(int32_t value, int32_t amount) { return static_cast<int16_t>(std::max(value - amount, 0)); }
int16_t Raise(int32_t value, int32_t amount, int32_t cap) { return static_cast<int16_t>(std::min(value + amount, cap)); }
uint16_t LowerU(int32_t value, int32_t amount) { return static_cast<uint16_t>(std::max(value - amount, 0)); }
// The floor of 0 matters for the unsigned cast: a sum of -1 would otherwise become 65535.
uint16_t RaiseU(int32_t value, int32_t amount, int32_t cap) {
    return static_cast<uint16_t>(std::clamp(value + amount, 0, cap));
}

// Each half stops at 0 by itself, so the gap between them can shrink: 12 and 5 lowered by 8 become
// 4 and 0.
void LowerStat(ActorStatPair& stat, int32_t amount) {
    stat.current = Lower(stat.current, amount);
    stat.base = Lower(stat.base, amount);
}
void RaiseStat(ActorStatPair& stat, int32_t amount) {
    stat.current = Raise(stat.current, amount, kStatCap);
    stat.base = Raise(stat.base, amount, kStatCap);
}

}  // namespace

int32_t QueueDamagePopupUnlessDefeated(int32_t actor, int32_t limb, int32_t value, int32_t style) {
    const Actor* a = ActorInSlot(actor);
    // The player in slot 0 is exempt, and an empty slot passes through to the queue.
    if (actor != 0 && a != nullptr && (a->defeated & 0x80) != 0) return 128;
    return QueueDamagePopup(actor, limb, value, style);
}

void ApplyCombatResultEntry(const CombatResult& r) {
    ActorStats* sp = StatsInSlot(r.actorSlot);
    RefreshBattlePopupDisplay();
    // Only the armour step further down indexes with the bounded limb; popups get r.limb as it is.
    const int32_t actor = r.actorSlot, limb = r.limb < kLimbCount ? r.limb : 0;
    // Queued ahead of the null check, so it is requested even for an actor without stats.
    if (r.impactKind == kImpactNothing) QueueDamagePopupUnlessDefeated(actor, r.limb, 0, 2);
    if (sp == nullptr) return;
    ActorStats& s = *sp;

    // 2 raises and any other non-zero value lowers; MP and the stats below lower only on exactly
    // 1.
    const uint32_t hp = ResultFlags(r, kFlagsHp);
    if (hp == 2) {
        s.hp = Raise(s.hp, r.hp, s.maximumHp);
        for (int32_t l = 0; l < kLimbCount; ++l) {
            ActorBodyPart& p = s.bodyParts[l];
            p.hp = Raise(p.hp, r.limbs[l].hp, p.maximumHp);
        }
        QueueDamagePopupUnlessDefeated(actor, r.limb, r.hp, 0);
    } else if (hp != 0) {
        s.hp = Lower(s.hp, r.hp);
        for (int32_t l = 0; l < kLimbCount; ++l) {
            ActorBodyPart& p = s.bodyParts[l];
            p.hp = Lower(p.hp, r.limbs[l].hp);
            p.armor.dp = LowerU(p.armor.dp, r.limbs[l].armourDp);
        }
        // The popup carries the result's amount, not the change made: 25 damage on 10 HP leaves 0
        // and still passes 25.
        QueueDamagePopupUnlessDefeated(actor, r.limb, kLowering | (r.hp & 0x7FFF), 0);
    }

    const uint32_t mp = ResultFlags(r, kFlagsMp);
    if (mp == 1) {
        s.mp = Lower(s.mp, r.mp);
        QueueDamagePopupUnlessDefeated(actor, r.limb, kLowering | (r.mp & 0x7FFF), 1);
    } else if (mp == 2) {
        s.mp = Raise(s.mp, r.mp, s.maximumMp);
        QueueDamagePopupUnlessDefeated(actor, r.limb, r.mp, 1);
    }
    // For risk, 2 is the lowering case, the reverse of HP and MP above.
    if (ResultFlags(r, kFlagsRisk) == 2) {
        s.risk = LowerU(s.risk, r.risk);
        QueueDamagePopupUnlessDefeated(actor, r.limb, kLowering | (r.risk & 0x7FFF), 8);
    }

    struct StatChange {
        int32_t pair;
        ActorStatPair* stat;
        int16_t amount;
        int32_t style;
    };
    const StatChange stats[] = {{kFlagsStrength, &s.strength, r.strength, 5},
                                {kFlagsIntelligence, &s.intelligence, r.intelligence, 6},
                                {kFlagsAgility, &s.agility, r.agility, 7}};
    for (const StatChange& c : stats) {
        const uint32_t f = ResultFlags(r, c.pair);
        if (f == 1) {
            LowerStat(*c.stat, c.amount);
            QueueDamagePopupUnlessDefeated(actor, r.limb, kLowering | (c.amount & 0x7FFF), c.style);
        } else if (f == 2) {
            RaiseStat(*c.stat, c.amount);
            QueueDamagePopupUnlessDefeated(actor, r.limb, c.amount, c.style);
        }
    }
    // The maximum rises after the HP step, so a heal in the same result is held to the old one: 95
    // of 100 healed by 20, with the maximum raised by 10, ends at 100 of 110.
    if (ResultFlags(r, kFlagsMaxHp) == 2) {
        s.maximumHp = Raise(s.maximumHp, r.maxHp, kStatCap);
        QueueDamagePopupUnlessDefeated(actor, r.limb, r.maxHp, 3);
    }
    if (ResultFlags(r, kFlagsMaxMp) == 2) {
        s.maximumMp = Raise(s.maximumMp, r.maxMp, kStatCap);
        QueueDamagePopupUnlessDefeated(actor, r.limb, r.maxMp, 4);
    }

    if (ResultFlags(r, kFlagsWeaponDp) == 2) s.weapon.dp = RaiseU(s.weapon.dp, r.weaponDp, s.weapon.maximumDp);
    const uint32_t pp = ResultFlags(r, kFlagsWeaponPp);
    if (pp == 1) s.weapon.pp = LowerU(s.weapon.pp, r.weaponPp);
    if (pp == 2) s.weapon.pp = RaiseU(s.weapon.pp, r.weaponPp, s.weapon.maximumPp);
    // The same amount comes off the shield and off the armour of the one limb, apart from the
    // per-limb losses taken with HP above.
    if (ResultFlags(r, kFlagsArmourDp) == 1) {
        s.shield.dp = LowerU(s.shield.dp, r.armourDp);
        s.bodyParts[limb].armor.dp = LowerU(s.bodyParts[limb].armor.dp, r.armourDp);
    }
    if (ResultFlags(r, kFlagsShieldPp) == 1) s.shield.pp = LowerU(s.shield.pp, r.shieldPp);

    // Clearing comes first: a result that clears and sets a bit ends with it set.
    const auto showStatus = [&](int32_t bit) {
        const Actor* a = ActorInSlot(actor);
        const bool defeated = a != nullptr && (a->defeated & 0x80) != 0;
        // s.hp already includes this result's damage, so a hit that brings anyone but the player
        // to 0 shows no status popups, though the statuses still change.
        if (actor == 0 || (!defeated && s.hp != 0)) QueueStatusPopup(actor, 251, bit, 0);
    };
    for (int32_t b = 0; b < 32; ++b) {
        const uint32_t bit = 1u << b;
        if ((r.statusClear & bit) == 0 || (s.statuses & bit) == 0) continue;
        showStatus(b);
        ClearStatusEffects(bit, s);
    }
    for (int32_t b = 0; b < 32; ++b) {
        const uint32_t bit = 1u << b;
        if ((r.statusSet & bit) == 0 || (s.statuses & bit) != 0) continue;
        showStatus(b);
        ApplyStatusEffects(bit, s);
    }
    ReleaseLearningPopups();
}

void ApplyCombatResults(int32_t target, const int16_t* data) {
    if (target < 0) Fatal("negative target", target);
    if (target >= kActorSlotCount) {
        // 0x85 masked with 0x1F0 gives 0x80 and passes, 0x90 does not. Position targets need no
        // action state, and other numbers past the slots are ignored.
        if ((target & 0x1F0) == 0x80 && data != nullptr) QueuePositionPopup(data);
        return;
    }
    if (g_ActionState == nullptr) Fatal("no action state for target", target);
    ActionSlot& slot = CurrentRingSlot(*g_ActionState);
    if (slot.targetCount >= 256) Fatal("target count", slot.targetCount);
    if (slot.action >= 256) Fatal("action number", slot.action);
    const ActionRecord& record = GetActionRecord(slot.action);

    // 6 means no reaction. A hurt entry sets 0 and a helped one 5 whatever came before, while a
    // blocked entry only fills in when nothing is set: blocked then hurt staggers, and so does
    // hurt then blocked.
    int32_t reaction = 6;
    for (int32_t i = 0; i < slot.targetCount; ++i) {
        const CombatResult& r = slot.targets[i];
        if (r.targetKind != 0 || r.actorSlot != target) continue;
        Core::LogFormat(Core::LogLevel::Debug, kChannel,
                        "action={} target={} limb={} impact={} hp={} mp={} hp_effect={} mp_effect={}", slot.action,
                        target, r.limb, r.impactKind, r.hp, r.mp, ResultFlags(r, kFlagsHp), ResultFlags(r, kFlagsMp));
        if (r.impactKind == kImpactHurt || r.impactKind == kImpactCritical) {
            reaction = 0;
        } else if ((r.impactKind == kImpactBlocked || r.impactKind == kImpactNothing) && reaction == 6) {
            reaction = g_CategoryReactionTable[ActionCategory(record)] != 0 ? 6 : 4;
        } else if (r.impactKind == kImpactHelped) {
            reaction = 5;
        }
        ApplyCombatResultEntry(r);
    }
    const int16_t from[3] = {g_ActionState->attackerX, g_ActionState->attackerY, g_ActionState->attackerZ};
    const Actor* actor = ActorInSlot(target);
    if (reaction == 0) {
        PlayActorStagger(target, from);
    } else if (reaction == 4 && actor != nullptr && actor->model != nullptr) {
        PlayActorHitReaction(target, from);
    } else if (reaction == 5 && target == 0) {
        PlayActorInteractionPose(target, from, 6);
    }
}

int32_t ResolveActorDefeat(int32_t mode, int32_t actor, int32_t flags) {
    const Actor* a = ActorInSlot(actor);
    if (a == nullptr || a->stats == nullptr) return 0;
    if (a->stats->hp != 0) {
        HaltActorMotion(actor);
        return 0;
    }
    // A non-zero mode leaves out the collapse. An actor already defeated is not counted again
    // there, but the steps below still run for it.
    DefeatActor(mode, actor, flags);
    if (actor == 0) {
        LeaveDimmedPause();
        SetPopupDefeatFlag();
        EvaluateRoomTriggers(64);
        BeginEventMode();
        return 1;
    }
    // Released last, because DefeatActor looks the actor up by its slot.
    if (a->retain == 0) ReleaseActorSlot(actor, 1);
    return 0;
}

void SetBattleAmbience(int32_t flag) {
    StartRoomAmbientSound(flag);
    SetWeatherSoundDucked(flag);
}

}  // namespace OV::Game
