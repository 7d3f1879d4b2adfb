#include "game/save/InventoryRules.h"

#include "game/save/SaveStateBody.h"

#include <fmt/format.h>

namespace OV::Game::Save {

Core::Status FormatSlotError(std::string_view section, std::string_view list, int32_t slot,
                             std::string_view message) {
    return Core::MakeError(fmt::format("{}.{}/slot {}: {}", section, list, slot + 1, message));
}
Core::Status ValidateInventoryModel(const SaveStateBody&, const ItemCategoryTable&) { return {}; }
Core::Status ValidateInventoryOrder(const InventoryItems&, const InventoryOrder&, OrderList) { return {}; }
Core::Status CompactInventoryOrder(const InventoryItems&, InventoryOrder&, OrderList) { return {}; }

}  // namespace OV::Game::Save
