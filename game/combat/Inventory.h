#pragma once
// The player's carried items: seven fixed-capacity containers, one display order list
// per container, and the operations that test, count, find room for, move, remove and
// compact entries. Blocks in Inventory layout (the loot screen's staging block, save
// images) are handled by the same operations; a null block means the Inventory itself.
//
// Entries come from saves, room files and loot, so every slot reference they hold is
// bounded before it is followed: a bad one is logged on "inventory" and refused.

#include "game/base/InventoryRecords.h"

#include <cstdint>
#include <span>

namespace OV::Game {

enum InventoryKind : int32_t {
    kKindWeapon = 0,
    kKindBlade = 1,
    kKindGrip = 2,
    kKindShield = 3,
    kKindArmor = 4,
    kKindGem = 5,
    kKindItemStack = 6,
    kKindCount = 7,
};

inline constexpr int32_t kMaxStackCount = 100;
inline constexpr uint32_t kTransferBit = 0x10;

extern uint8_t g_ContainerCapacityTable[8];
extern uint32_t g_ItemIdBounds[8];  // ascending bounds of the item id ranges (module data)
extern int32_t g_SelectedItemStack;  // the stack the misc-item menu selected last

void InitContainerCapacities();
// The capacity of a kind 0..6, bounded by the container it names; 0 for other kinds.
int32_t ContainerCapacity(int32_t kind);
// The order list of a kind 0..6 (empty for other kinds).
std::span<uint8_t> ContainerOrderList(int32_t kind);

int32_t InventoryHasItem(uint32_t id);
int32_t ConsumeInventoryItem(int32_t id);
void RemoveInventoryEntry(int32_t kind, int32_t slot);
uint32_t GetContainerEntryKey(int32_t kind, int32_t index, const Inventory* block);
int32_t FindContainerOrderSlot(int32_t kind, int32_t index);
int32_t AppendContainerOrder(int32_t kind, uint8_t index);
void CompactInventoryContainer(int32_t kind);
int32_t CountInventoryEntries(int32_t kind, const Inventory* block);
int32_t FindFreeContainerEntry(int32_t kind, const Inventory* block);
// request: bits 0-3 the kind, bit 4 carry out the transfer, bits 8-15 the parent of a part.
int32_t HasContainerRoom(uint32_t request, Inventory* destination, int32_t sourceIndex, const Inventory* source);

// Slot references as the entries hold them.
bool IsPartSlot(int32_t slot, int32_t capacity);  // 1..capacity
bool IsPartParent(uint32_t parent);              // 0, weapon 1..8 or shield 128 + 1..8

void ResetInventoryState();

}  // namespace OV::Game
