#pragma once
// The item rules a saved state must satisfy: item ids inside their category ranges,
// field limits, the references between weapons, parts and gems, the order rows and
// stored indices of the carried lists, and the equip rules.

#include "core/Result.h"
#include "game/base/InventoryRecords.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace OV::Game::Save {

struct SaveStateBody;

// Eight ascending item id bounds; the last is 512.
using ItemCategoryTable = std::array<uint32_t, 8>;

// "{section}.{list}/slot {slot + 1}: {message}".
Core::Status FormatSlotError(std::string_view section, std::string_view list, int32_t slot,
                             std::string_view message);

// Records, references, order rows, stored indices and equip rules; the first broken
// rule is the result.
Core::Status ValidateInventoryModel(const SaveStateBody& body, const ItemCategoryTable& bounds);

// The order rows of one carried list against its items. list: 0 weapons, 1 blades,
// 2 grips, 3 shields, 4 armor, 5 gems, 6 misc (the rows' record order).
enum class OrderList : int32_t { Weapons, Blades, Grips, Shields, Armor, Gems, Misc };
Core::Status ValidateInventoryOrder(const InventoryItems& items, const InventoryOrder& rows, OrderList list);
// Drops rows that name empty slots and closes the gaps (rows rewritten in place);
// a row past the capacity or a repeated row fails.
Core::Status CompactInventoryOrder(const InventoryItems& items, InventoryOrder& rows, OrderList list);

}  // namespace OV::Game::Save
