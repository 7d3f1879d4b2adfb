#pragma once
// Item storage: the container form of an item collection (a save's storage container,
// and a working copy of the bag in the same form), the menu's storage buffer, and the
// block operations the storage screens use: order lists, counting, finding room,
// moving entries with their parts between blocks, removing, merging stacks, the
// selection of entries marked to move and the sort orders of the seven categories.
//
// Blocks come from save files: ValidateStorageBlock bounds every cross index, order
// entry and stack count once, when a block is read; every operation also bounds the
// indexes it follows.

#include "game/base/InventoryRecords.h"
#include "game/menu/EquipmentPanels.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace OV::Game {

inline constexpr int32_t kStorageCategories = 7;
inline constexpr std::array<int32_t, 7> kContainerCapacities{32, 64, 64, 32, 64, 192, 256};
inline constexpr std::array<int32_t, 7> kBagCapacities{8, 16, 16, 8, 16, 48, 64};
inline constexpr int32_t kSelectionReferences = 64;

// The order lists of a block, one per category (weapon, blade, grip, shield, armour,
// gem, item): 1-based entry numbers, 0 empty.
struct StorageOrderLists {
    std::array<uint16_t, 32> weapons;
    std::array<uint16_t, 64> blades;
    std::array<uint16_t, 64> grips;
    std::array<uint16_t, 32> shields;
    std::array<uint16_t, 64> armor;
    std::array<uint16_t, 192> gems;
    std::array<uint16_t, 256> items;
};

struct StorageBlock {
    ContainerImage items;
    StorageOrderLists order;
};
static_assert(sizeof(StorageBlock) == 16768 && offsetof(StorageBlock, items.shields) == 1024 &&
              offsetof(StorageBlock, items.blades) == 2560 && offsetof(StorageBlock, items.grips) == 5376 &&
              offsetof(StorageBlock, items.armor) == 6400 && offsetof(StorageBlock, items.gems) == 8960 &&
              offsetof(StorageBlock, items.misc) == 14336 && offsetof(StorageBlock, order) == 15360);

// The container screen's buffer (also the status screens' container work buffer).
struct StorageBuffer {
    Inventory bag;
    InventoryOrder bagOrder;  // with the player's equipment state
    ContainerImage container;
    ContainerImage scratch;
    ContainerImage selection;
    std::array<uint16_t, kSelectionReferences> references;
    StorageBlock containerBlock;
    StorageBlock bagBlock;
};
static_assert(sizeof(StorageBuffer) == 83760 && offsetof(StorageBuffer, container) == 4016 &&
              offsetof(StorageBuffer, scratch) == 19376 && offsetof(StorageBuffer, selection) == 34736 &&
              offsetof(StorageBuffer, references) == 50096 && offsetof(StorageBuffer, containerBlock) == 50224 &&
              offsetof(StorageBuffer, bagBlock) == 66992);
using ContainerWorkBuffer = StorageBuffer;

// The buffer the container screen owns while it runs (null otherwise), and which
// block the list browses and which it moves into.
struct StorageView {
    StorageBuffer* buffer = nullptr;
    StorageBlock* browsed = nullptr;
    StorageBlock* destination = nullptr;
    bool destinationIsBag = false;
};
extern StorageView g_StorageView;

// Sets up the view: side 1 browses the container and moves into the bag, side 2 the
// other way round.
void SetStorageSides(StorageBuffer& buffer, int32_t side);

std::span<uint16_t> GetOrderList(int32_t category, StorageBlock& block);
int32_t StorageCapacity(int32_t category);  // the container's, 0 outside 0..6
// The capacity that limits the destination (the bag's when it is the bag).
int32_t DestinationCapacity(int32_t category);
// Entry presence in a block's records (index 0-based).
bool IsStorageEntryPresent(int32_t category, int32_t index, const ContainerImage& items);
uint32_t GetStorageEntryId(int32_t category, int32_t index, const ContainerImage& items);
int32_t CountStorageEntries(int32_t category, const ContainerImage& items);
int32_t FindFreeStorageEntry(int32_t category, const ContainerImage& items);  // 0-based, -1 full
int32_t FindInOrderList(int32_t category, int32_t entry, StorageBlock& block);  // position of 1-based entry, -1
bool AppendToOrderList(int32_t category, int32_t entry, StorageBlock& block);
void RebuildOrderList(int32_t category, StorageBlock& block);
// The 1-based weapon (shield) a part is mounted in, 0 none.
int32_t GetMountingWeapon(int32_t category, int32_t index, const ContainerImage& items);
int32_t GetMountingShield(int32_t index, const ContainerImage& items);
int32_t CountWeaponGems(int32_t index, const ContainerImage& items);
int32_t CountShieldGems(int32_t index, const ContainerImage& items);
// Moves entry index (0-based) with its parts from source into destination; the new
// 1-based index, 0 when the destination has no room (then nothing changes).
int32_t TransferStorageEntry(uint32_t request, ContainerImage& destination, int32_t index, ContainerImage& source);
void RemoveStorageEntry(int32_t category, int32_t index, ContainerImage& items);
// The destination's stacks with the selected stacks added, into the scratch image.
void MergeSelectedItemStacks(const ContainerImage& destination, const ContainerImage& selection, ContainerImage& scratch);
int32_t CountSelectedItemStacks(uint16_t id, const ContainerImage& selection);
// Adds the second stack's count to the first (at most 100); true when the second is used up.
bool CombineItemStacks(ItemStackEntry& first, ItemStackEntry& second);

// Checks a block read from a save: drops (logs) every record whose cross indexes,
// gem slot counts or stack count break their bounds, and every order entry past its
// category's capacity. Returns the number of records dropped.
int32_t ValidateStorageBlock(StorageBlock& block, std::string_view name);

// The display records of storage entries.
PanelContainers StoragePanelContainers(ContainerImage& items);
bool BuildWeaponDisplayRecord(EquippedWeapon& record, const WeaponEntry& entry, ContainerImage& items);
bool BuildArmorDisplayRecord(EquippedShield& record, const ShieldEntry& entry, ContainerImage& items);

// The selection of entries marked to move.
int32_t CheckDestinationRoom(int32_t category, int32_t count);
int32_t CheckStorageMove(int32_t category, int32_t entry);
int32_t FindSelectionReference(int32_t category, int32_t entry);
void AddSelectionReference(int32_t category, int32_t entry);
void RebuildSelectionReferences();
// Moves every selected entry into the destination; stops at the first the destination
// refuses, which stays selected with the rest (false, logged).
bool MoveSelectionToDestination();

// Sort keys (larger first) and the sorts of the browsed block's order lists.
int64_t GetWeaponSortKey(int32_t key, const EquippedWeapon& record, const BladeEntry& blade);
int64_t GetArmorSortKey(int32_t key, const EquippedShield& record, const ShieldEntry& entry);
int64_t GetGemSortKey(int32_t category, int32_t key, const ContainerImage& items, int32_t index);
int64_t GetMiscItemSortKey(bool byCount, const ItemStackEntry& stack);
bool SortWeaponList(int32_t key);
bool SortShieldList(int32_t key);
bool SortItemStackList(bool byCount);
bool SortPartList(int32_t category, int32_t key);
// A blade, grip, armour or gem entry (0-based) of the browsed block expanded; other
// categories leave the part as it is.
void ExpandStoragePart(EquipPart& part, int32_t category, int32_t entry);
// The sort key numbers of each category's sort menu rows.
std::span<const uint8_t> SortKeyRows(int32_t category);

// The remembered rows that put the holder at list position p (1-based) of n in view.
struct StorageListView {
    int32_t cursor, top;
};
StorageListView GoToListPosition(int32_t count, int32_t position);

void ResetStorageBlocksState();

}  // namespace OV::Game
