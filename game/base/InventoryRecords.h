#pragma once
// Item records of the carried inventory and the storage container, as the game keeps
// them (little-endian layout), the display order rows of the carried lists, the items
// a container or a defeated enemy offers, and the list of offers of one pickup.

#include <array>
#include <cstddef>
#include <cstdint>

namespace OV::Game {

struct WeaponEntry {
    uint8_t index;
    uint8_t bladeSlot;
    uint8_t gripSlot;
    uint8_t equipped;
    std::array<uint8_t, 4> gemSlots;
    std::array<uint8_t, 24> nameGlyphs;  // the name in game text, end code included
};

struct ArmorEntry {
    uint8_t definition;
    uint8_t subId;
    uint8_t model;
    uint8_t category;
    uint16_t maximumDp;
    uint16_t maximumPp;
    uint16_t dp;
    uint16_t pp;
    uint8_t gemCapacity;
    int8_t strength;
    int8_t intelligence;
    int8_t agility;
    std::array<int8_t, 4> types;
    std::array<int8_t, 8> classes;
    std::array<int8_t, 8> affinities;
    uint16_t material;
    uint8_t limb;
    uint8_t index;
};

struct ShieldEntry {
    uint8_t index;
    uint8_t equipped;
    uint16_t reserved02;  // not carried by the document
    ArmorEntry base;
    std::array<uint8_t, 4> gemSlots;
};

// flags: damage_type bits 0-1, cost_type bits 2-4, source_flags bits 5-7.
// Range word (four bytes): range, secondRange, thirdRange, then shape bits 0-2
// and angle bits 3-7 of the fourth byte.
struct BladeEntry {
    uint8_t definition;
    uint8_t subId;
    uint8_t model;
    uint8_t category;
    uint16_t maximumDp;
    uint16_t maximumPp;
    uint16_t dp;
    uint16_t pp;
    int8_t strength;
    int8_t intelligence;
    int8_t agility;
    uint8_t cost;
    uint8_t flags;
    uint8_t reserved11;  // not carried by the document
    uint16_t sourceParameter12;
    uint8_t range;
    uint8_t secondRange;
    uint8_t thirdRange;
    uint8_t shapeAngle;
    std::array<int8_t, 8> classes;
    std::array<int8_t, 8> affinities;
    uint16_t material;
    uint8_t assembledWeaponSlot;
    uint8_t index;
};

struct GripEntry {
    uint16_t definition;
    uint8_t subId;
    uint8_t category;
    uint8_t gemCapacity;
    int8_t strength;
    int8_t intelligence;
    int8_t agility;
    std::array<int8_t, 4> types;
    uint16_t assembledWeaponSlot;
    uint16_t index;
};

struct GemEntry {
    uint16_t definition;
    uint8_t subId;
    uint8_t reserved03;  // not carried by the document
    uint8_t effects;
    int8_t strength;
    int8_t intelligence;
    int8_t agility;
    std::array<int8_t, 8> classes;
    std::array<int8_t, 8> affinities;
    uint16_t equippedItemSlot;
    int16_t index;
};

// The misc item word: definition bits 0-15, count bits 16-23, index bits 24-31.
struct ItemStackEntry {
    uint16_t definition;
    uint8_t count;
    uint8_t index;
};

template <size_t Weapons, size_t Shields, size_t Blades, size_t Grips, size_t Armor, size_t Gems,
          size_t Misc>
struct ItemLists {
    static constexpr size_t kWeapons = Weapons, kShields = Shields, kBlades = Blades, kGrips = Grips,
                            kArmor = Armor, kGems = Gems, kMisc = Misc;
    std::array<WeaponEntry, Weapons> weapons;
    std::array<ShieldEntry, Shields> shields;
    std::array<BladeEntry, Blades> blades;
    std::array<GripEntry, Grips> grips;
    std::array<ArmorEntry, Armor> armor;
    std::array<GemEntry, Gems> gems;
    std::array<ItemStackEntry, Misc> misc;
};

using InventoryItems = ItemLists<8, 8, 16, 16, 16, 48, 64>;
using ContainerImage = ItemLists<32, 32, 64, 64, 64, 192, 256>;
// The player's carried items.
using Inventory = InventoryItems;

// Display order rows of the carried lists, in the game's container order.
struct InventoryOrder {
    std::array<uint8_t, 8> weapons;
    std::array<uint8_t, 16> blades;
    std::array<uint8_t, 16> grips;
    std::array<uint8_t, 8> shields;
    std::array<uint8_t, 16> armor;
    std::array<uint8_t, 48> gems;
    std::array<uint8_t, 64> misc;
};

// The items a container or a defeated enemy offers. Each group has a presence byte
// whose bits name the rounds of the game in which it is offered (bit 0 the first).
struct ContainerContents {
    struct WeaponGroup {
        BladeEntry blade;
        GripEntry grip;
        std::array<GemEntry, 3> gems;  // definition 0: none
        std::array<uint8_t, 24> name;
    };
    struct ShieldGroup {
        ArmorEntry base;
        std::array<GemEntry, 3> gems;
    };
    struct ArmorGroup {
        uint8_t presence;
        std::array<uint8_t, 3> reserved;
        ArmorEntry armor;
    };
    struct StackGroup {
        uint16_t item;
        uint8_t presence;
        uint8_t count;
    };
    uint8_t weaponPresence;
    std::array<uint8_t, 3> reserved1;
    WeaponGroup weapon;
    uint8_t bladePresence;
    std::array<uint8_t, 3> reserved173;
    BladeEntry blade;
    uint8_t gripPresence;
    std::array<uint8_t, 3> reserved221;
    GripEntry grip;
    uint8_t shieldPresence;
    std::array<uint8_t, 3> reserved241;
    ShieldGroup shield;
    std::array<ArmorGroup, 3> armor;
    uint8_t gemPresence;
    std::array<uint8_t, 3> reserved501;
    GemEntry gem;
    std::array<StackGroup, 3> stacks;
};

struct LootRecord;
inline constexpr int32_t kPickupOfferCapacity = 176;

// The offers of one pickup: pointers to the presence bytes of the items offered.
struct ItemPickupList {
    const LootRecord* source;  // a chain of loot records, or null for the default contents
    std::array<uint8_t*, kPickupOfferCapacity> offers;
    int32_t used;
    int32_t overflow;  // 1 when some item could not be offered
};

// Layout checks: sizes and offsets are part of the record's contract.
static_assert(sizeof(WeaponEntry) == 32);
static_assert(sizeof(ShieldEntry) == 48 && offsetof(ShieldEntry, base) == 4 &&
              offsetof(ShieldEntry, gemSlots) == 44);
static_assert(sizeof(ArmorEntry) == 40 && offsetof(ArmorEntry, gemCapacity) == 12 &&
              offsetof(ArmorEntry, material) == 36);
static_assert(sizeof(BladeEntry) == 44 && offsetof(BladeEntry, flags) == 16 &&
              offsetof(BladeEntry, sourceParameter12) == 18 && offsetof(BladeEntry, range) == 20 &&
              offsetof(BladeEntry, classes) == 24 && offsetof(BladeEntry, material) == 40);
static_assert(sizeof(GripEntry) == 16 && offsetof(GripEntry, types) == 8 &&
              offsetof(GripEntry, index) == 14);
static_assert(sizeof(GemEntry) == 28 && offsetof(GemEntry, effects) == 4 &&
              offsetof(GemEntry, equippedItemSlot) == 24);
static_assert(sizeof(ItemStackEntry) == 4);
static_assert(sizeof(InventoryItems) == 3840 && offsetof(InventoryItems, shields) == 256 &&
              offsetof(InventoryItems, blades) == 640 && offsetof(InventoryItems, grips) == 1344 &&
              offsetof(InventoryItems, armor) == 1600 && offsetof(InventoryItems, gems) == 2240 &&
              offsetof(InventoryItems, misc) == 3584);
static_assert(sizeof(ContainerImage) == 15360);
static_assert(sizeof(InventoryOrder) == 176);
static_assert(sizeof(ContainerContents) == 544 && offsetof(ContainerContents, weapon) == 4 &&
              offsetof(ContainerContents, weapon.grip) == 48 && offsetof(ContainerContents, weapon.gems) == 64 &&
              offsetof(ContainerContents, weapon.name) == 148 && offsetof(ContainerContents, bladePresence) == 172 &&
              offsetof(ContainerContents, blade) == 176 && offsetof(ContainerContents, gripPresence) == 220 &&
              offsetof(ContainerContents, grip) == 224 && offsetof(ContainerContents, shieldPresence) == 240 &&
              offsetof(ContainerContents, shield) == 244 && offsetof(ContainerContents, shield.gems) == 284 &&
              offsetof(ContainerContents, armor) == 368 && sizeof(ContainerContents::ArmorGroup) == 44 &&
              offsetof(ContainerContents, gemPresence) == 500 && offsetof(ContainerContents, gem) == 504 &&
              offsetof(ContainerContents, stacks) == 532);
// Native pointers: the record is the 64-bit port's.
static_assert(sizeof(ItemPickupList) == 1424 && offsetof(ItemPickupList, used) == 1416);

// The carried inventory and its display order (owned and reset by the inventory rules).
extern Inventory g_Inventory;
extern InventoryOrder g_InventoryOrder;

}  // namespace OV::Game
