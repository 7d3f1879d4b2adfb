#include "game/menu/InventoryList.h"

namespace OV::Game {

InventoryListState g_InventoryList{};

int32_t RunInventorySortMenu(int32_t) { return 1; }
int32_t RunInventoryDiscard(int32_t) { return 1; }
void SortInventoryKind(int32_t, int32_t) {}
void SortInventoryWeapons(int32_t) {}
void SortInventoryShields(int32_t) {}
void SortInventoryItems(int32_t) {}
std::span<const uint8_t> InventorySortKeys(int32_t) { return {}; }
void MoveInventoryListEntry(int32_t, int32_t, int32_t) {}
int32_t GetAttachedWeaponSlot(int32_t, int32_t) { return 0; }
int32_t GetAttachedShieldSlot(int32_t, int32_t) { return 0; }
void ResetInventoryDiscard() {}
void ResetInventoryListState() { g_InventoryList = {}; }

}  // namespace OV::Game
