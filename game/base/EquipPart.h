#pragma once
// The uniform 48-byte equipment part and the equipped blocks built from it. An
// actor's stats hold its equipped weapon, shield and accessory blocks, and one
// armour block inside each body part.

#include <array>
#include <cstddef>
#include <cstdint>

namespace OV::Game {

// One expanded part of a weapon, shield, armour piece, accessory or gem.
struct EquipPart {
    uint16_t definition;    // item definition; 0 = no part
    uint8_t subId;          // 1 blade / armour / shield base, 2 grip / gem
    uint8_t modelId;
    uint8_t category;
    int8_t strength;
    int8_t intelligence;
    int8_t agility;
    uint16_t dp;
    uint16_t maximumDp;
    uint16_t pp;
    uint16_t maximumPp;
    uint8_t damageType;
    uint8_t costType;
    uint8_t cost;
    uint8_t material;
    uint8_t sourceParameter;
    uint8_t gemCapacity;
    uint8_t gemEffects;
    uint8_t ownSlot;
    uint32_t range;
    std::array<int8_t, 4> damageTypeValues;
    std::array<int8_t, 6> classValues;  // human, beast, undead, phantom, dragon, evil
    std::array<uint8_t, 2> unused38;
    std::array<int8_t, 7> affinities;   // physical, air, fire, earth, water, light, dark
    uint8_t unused47;
};

// A total kept twice: the value from the parts and the value in effect now.
struct StatPair16 {
    int16_t base;
    int16_t current;
};

struct EquippedWeapon {
    std::array<uint8_t, 24> name;
    EquipPart blade;
    EquipPart grip;
    std::array<EquipPart, 3> gems;
    uint8_t modelId;           // the blade's
    int8_t gripDamageValue;    // the grip's damage-type value at the blade's damage type
    uint8_t cost;
    uint8_t sourceParameter;
    uint8_t ownSlot;           // one-based weapon slot; 0 = none
    uint8_t parent;
    uint8_t damageType;
    uint8_t costType;
    uint16_t pp;
    uint16_t maximumPp;
    uint16_t dp;
    uint16_t maximumDp;
    StatPair16 strength;
    StatPair16 intelligence;
    StatPair16 agility;
    std::array<std::array<int16_t, 6>, 3> classTotals;
    std::array<std::array<int16_t, 7>, 4> affinityTotals;  // the fourth starts at zero
    uint32_t range;  // packed range word: bytes 0-2 components, bits 24-26 shape, 27-31 angle steps
};

struct EquippedShield {
    EquipPart base;
    std::array<EquipPart, 3> gems;
    uint8_t modelId;
    uint8_t ownSlot;  // one-based shield slot; 0 = none
    uint8_t material;
    uint8_t unused195;
    uint16_t pp;
    uint16_t maximumPp;
    uint16_t dp;
    uint16_t maximumDp;
    StatPair16 strength;
    StatPair16 intelligence;
    StatPair16 agility;
    std::array<int8_t, 4> damageTypeValues;
    std::array<std::array<int16_t, 6>, 3> classTotals;
    std::array<std::array<int16_t, 7>, 4> affinityTotals;
};

// Armour pieces and the accessory share this block.
struct EquippedArmor {
    EquipPart part;
    uint16_t dp;
    uint16_t pp;
    StatPair16 strength;
    StatPair16 intelligence;
    StatPair16 agility;
    std::array<int8_t, 4> damageTypeValues;
    std::array<std::array<int16_t, 6>, 3> classTotals;
    std::array<std::array<int16_t, 7>, 4> affinityTotals;
    uint8_t material;
    uint8_t ownSlot;  // one-based armour slot; 0 = none
    std::array<uint8_t, 2> unused162;
};

static_assert(sizeof(EquipPart) == 48 && offsetof(EquipPart, dp) == 8 && offsetof(EquipPart, damageType) == 16 &&
              offsetof(EquipPart, range) == 24 && offsetof(EquipPart, damageTypeValues) == 28 &&
              offsetof(EquipPart, classValues) == 32 && offsetof(EquipPart, affinities) == 40);
static_assert(sizeof(EquippedWeapon) == 388 && offsetof(EquippedWeapon, blade) == 24 &&
              offsetof(EquippedWeapon, gems) == 120 && offsetof(EquippedWeapon, modelId) == 264 &&
              offsetof(EquippedWeapon, pp) == 272 && offsetof(EquippedWeapon, classTotals) == 292 &&
              offsetof(EquippedWeapon, affinityTotals) == 328 && offsetof(EquippedWeapon, range) == 384);
static_assert(sizeof(EquippedShield) == 312 && offsetof(EquippedShield, modelId) == 192 &&
              offsetof(EquippedShield, pp) == 196 && offsetof(EquippedShield, classTotals) == 220);
static_assert(sizeof(EquippedArmor) == 164 && offsetof(EquippedArmor, dp) == 48 &&
              offsetof(EquippedArmor, classTotals) == 68 && offsetof(EquippedArmor, material) == 160);

}  // namespace OV::Game
