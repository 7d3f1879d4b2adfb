#pragma once
// The item texts the menus show, in their least form: an item's name from the item
// data's name records (24 bytes of game text per definition) and numbered texts from
// its text table (16-bit offsets from the table's start, then game text). The longer
// stat lines the full item texts carry are not composed. With no item data loaded,
// or a definition or text number outside the block, the text is empty.

#include "game/base/InventoryRecords.h"

#include <array>
#include <cstdint>
#include <span>

namespace OV::Game {

inline constexpr uint32_t kItemNameBytes = 24;
inline constexpr int32_t kItemActionEntries = 512;

// The action each item number carries out when used (0: none). A native record of
// the item data with no known place in it: the game's data installer and tests fill it.
extern std::array<uint16_t, kItemActionEntries> g_ItemActionTable;

std::span<const uint8_t> ItemNameText(uint32_t definition);
std::span<const uint8_t> ItemTableText(uint32_t number);
// The action of an item number; 0 (logged) outside the table.
int32_t ItemActionOf(uint32_t item);

// Name and description of a misc stack; returns the row value word (the count as the
// row's number).
uint32_t ComposeMiscItemText(const ItemStackEntry& stack, std::span<const uint8_t>& name,
                             std::span<const uint8_t>& description);

// Names of equipment entries: a weapon's own name, a shield's or armour piece's item name.
std::span<const uint8_t> ComposeWeaponEntryText(const WeaponEntry& weapon);
std::span<const uint8_t> ComposeShieldEntryText(const ShieldEntry& shield);
std::span<const uint8_t> ComposeArmorEntryText(const ArmorEntry& armor);

void ResetItemTextsState();

}  // namespace OV::Game
