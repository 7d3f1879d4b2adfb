#pragma once
// An actor's equipment as its stats hold it: each equipped weapon, shield, armour
// piece and the accessory assembled from its parts into a block with totals, and the
// totals recomputed after a change. Shared by the actor build, the menus and combat's
// learning.

#include "game/base/EquipPart.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace OV::Game {

struct ActorStats;

// The assembly of parts a block is made from.
struct WeaponAssembly {
    std::array<uint8_t, 24> name;
    EquipPart blade, grip;
    std::array<EquipPart, 3> gems;
    uint8_t ownSlot, parent;
};
struct ShieldAssembly {
    EquipPart base;
    std::array<EquipPart, 3> gems;
    uint8_t ownSlot;
};
void AssembleEquippedWeapon(EquippedWeapon& block, const WeaponAssembly& parts);
// The same from an assembly record as enemy records hold it: the parts (48 bytes each:
// blade, grip, three gems for a weapon; base and three gems for a shield; one part for
// armour), four bytes, and for a weapon its 24-byte name (268, 196 and 52 bytes).
inline constexpr size_t kWeaponAssemblyBytes = 268, kShieldAssemblyBytes = 196, kArmorAssemblyBytes = 52;
void AssembleEquippedWeapon(EquippedWeapon* block, const uint8_t* source);
void AssembleEquippedShield(EquippedShield* block, const uint8_t* source);
void AssembleEquippedArmor(EquippedArmor* block, const uint8_t* source);
void AssembleEquippedAccessory(EquippedArmor* block, const uint8_t* source);
void AssembleEquippedShield(EquippedShield& block, const ShieldAssembly& parts);
void AssembleEquippedArmor(EquippedArmor& block, const EquipPart& part);
void AssembleEquippedAccessory(EquippedArmor& block, const EquipPart& part);

void RecomputeWeaponTotals(ActorStats& stats);
void RecomputeShieldTotals(ActorStats& stats);
void RecomputeBodyPartTotals(ActorStats& stats, int32_t limb);
// The totals of every equipped block after an equipment change: weapon, shield and the
// six limbs' armour.
void RecomputeActorStats(ActorStats* stats);

}  // namespace OV::Game
