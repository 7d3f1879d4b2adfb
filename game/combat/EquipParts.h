#pragma once
// What the player wears, expanded: each equipped weapon, shield, armour piece and the
// accessory becomes an equipped block of uniform parts with totals, inside the
// player's stats, built from the Inventory records and written back to them.

#include "game/base/EquipPart.h"
#include "game/base/InventoryRecords.h"

#include <cstddef>
#include <cstdint>

namespace OV::Game {

struct ActorStats;

EquipPart ExpandBladeEntry(const BladeEntry& blade);
EquipPart ExpandGripEntry(const GripEntry& grip);
EquipPart ExpandArmorEntry(const ArmorEntry& armor);
EquipPart ExpandGemEntry(const GemEntry& gem);
// Write a part's fields into the record's bytes; bytes the part does not carry stay.
void PackBladeEntry(BladeEntry& destination, const EquipPart& part);
void PackGripEntry(GripEntry& destination, const EquipPart& part);
void PackArmorEntry(ArmorEntry& destination, const EquipPart& part);
void PackGemEntry(GemEntry& destination, const EquipPart& part);
inline void PackBladeEntry(BladeEntry* destination, const EquipPart* part) { PackBladeEntry(*destination, *part); }
inline void PackGripEntry(GripEntry* destination, const EquipPart* part) { PackGripEntry(*destination, *part); }
inline void PackArmorEntry(ArmorEntry* destination, const EquipPart* part) { PackArmorEntry(*destination, *part); }
inline void PackGemEntry(GemEntry* destination, const EquipPart* part) { PackGemEntry(*destination, *part); }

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

// Expand Inventory entries (null: an all-zero block). An entry whose part references
// leave their containers is refused (logged); the block is then all zero and the
// answer false.
bool BuildEquippedWeapon(EquippedWeapon& block, const WeaponEntry* weapon);
bool BuildEquippedShield(EquippedShield& block, const ShieldEntry* shield);
bool BuildEquippedArmor(EquippedArmor& block, const ArmorEntry* armor);
bool BuildEquippedAccessory(EquippedArmor& block, const ArmorEntry* armor);

// The player's equipped weapon and shield models with their palette variants (the
// parts' materials); 0 where nothing is equipped.
struct PlayerEquipmentModels {
    int32_t weapon, shield, weaponVariant, shieldVariant;
};
void GetPlayerEquipmentModels(PlayerEquipmentModels* out);
// The equipped blocks of the player's stats from the equipped inventory entries: the
// weapon and shield marked equipped, the armour worn on each of the six limbs and the
// accessory (an empty block where nothing is worn).
void BuildPlayerEquippedBlocks(ActorStats* stats);

void EquipPlayerWeapon(const WeaponEntry* weapon);
void EquipPlayerShield(const ShieldEntry* shield);
void EquipPlayerArmor(int32_t limb, const ArmorEntry* armor);
void EquipPlayerAccessory(const ArmorEntry* armor);

void StoreEquippedWeaponBack(ActorStats& stats);
void StoreEquippedShieldBack(ActorStats& stats);
void StoreEquippedArmorBack(ActorStats& stats, int32_t limb);
void StoreEquippedAccessoryBack(ActorStats& stats);
// Every equipped block of the player back into the Inventory.
void StoreEquipmentBack();

// Unequip the player's weapon (shield) and clear the equipped marks of all entries.
void ClearWeaponContainer();
void ClearShieldContainer();

}  // namespace OV::Game
