#pragma once
// How the combat rules reach an actor's battle numbers: the actor of a slot, its
// stats, and the values of its equipped blocks that the formulas read.

#include "game/base/Actor.h"

#include <cstdint>

namespace OV::Game {

inline constexpr uint8_t kStatsUnbound = 0x80;

inline Actor* ActorInSlot(int32_t slot) {
    return slot >= 0 && slot < kActorSlotCount ? g_ActorTable[slot] : nullptr;
}
inline ActorStats* StatsInSlot(int32_t slot) {
    Actor* actor = ActorInSlot(slot);
    return actor != nullptr ? actor->stats : nullptr;
}
// Stats bound to a slot (owner byte other than 0x80).
inline bool IsStatsBound(const ActorStats* stats) { return stats != nullptr && stats->owner != kStatsUnbound; }
// The slot whose actor holds these stats; -1 when none does.
inline int32_t SlotOfStats(const ActorStats* stats) {
    for (int32_t i = 0; i < kActorSlotCount; ++i) {
        if (g_ActorTable[i] != nullptr && g_ActorTable[i]->stats == stats) return i;
    }
    return -1;
}
inline bool IsInStance(int32_t slot) {
    const Actor* actor = ActorInSlot(slot);
    return actor != nullptr && (actor->stance & 1) != 0;
}
inline uint32_t ActorClassOf(const ActorStats& s) { return (s.classWord >> 24) & 7; }
inline bool HasWeapon(const ActorStats& s) { return s.weapon.blade.definition != 0; }
inline bool HasShield(const ActorStats& s) { return s.shield.base.definition != 0; }
inline bool HasLimbArmour(const ActorStats& s, int32_t limb) { return s.bodyParts[limb].armorPresent != 0; }

// The values the formulas read: the second copy of each total is the one in effect.
inline int32_t WeaponClassValue(const ActorStats& s, uint32_t c) { return c < 6 ? s.weapon.classTotals[1][c] : 0; }
inline int32_t WeaponAffinity(const ActorStats& s, uint32_t e) { return e < 7 ? s.weapon.affinityTotals[1][e] : 0; }
inline int32_t ShieldClassValue(const ActorStats& s, uint32_t c) { return c < 6 ? s.shield.classTotals[1][c] : 0; }
inline int32_t ShieldAffinity(const ActorStats& s, uint32_t e) { return e < 7 ? s.shield.affinityTotals[1][e] : 0; }
inline int32_t ArmourClassValue(const EquippedArmor& a, uint32_t c) { return c < 6 ? a.classTotals[1][c] : 0; }
inline int32_t ArmourAffinity(const EquippedArmor& a, uint32_t e) { return e < 7 ? a.affinityTotals[1][e] : 0; }
// The weapon's recovery value: the blade's source parameter.
inline int32_t WeaponRecovery(const ActorStats& s) { return s.weapon.sourceParameter; }
// The weapon kind that indexes the amount scale: the blade's category.
inline uint32_t WeaponKind(const ActorStats& s) { return s.weapon.blade.category; }
// The weapon's base value: the grip's value at the blade's damage type.
inline int32_t WeaponBaseValue(const ActorStats& s) { return s.weapon.gripDamageValue; }

inline bool WeaponGemHas(const ActorStats& s, uint32_t code) {
    for (const EquipPart& g : s.weapon.gems) {
        if (g.definition != 0 && g.gemEffects == code) return true;
    }
    return false;
}
inline bool ShieldGemHas(const ActorStats& s, uint32_t code) {
    for (const EquipPart& g : s.shield.gems) {
        if (g.definition != 0 && g.gemEffects == code) return true;
    }
    return false;
}
inline bool ShieldHasAnyGem(const ActorStats& s) {
    for (const EquipPart& g : s.shield.gems) {
        if (g.definition != 0) return true;
    }
    return false;
}

}  // namespace OV::Game
