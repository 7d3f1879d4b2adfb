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
