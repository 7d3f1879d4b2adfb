// One input read as a saved state body (zero-filled past its end): the item rules, the
// order-row normalisation, the location check against a fixed room and the content
// validation's own bounds (no content is open, so it stops before any file).
#include "fuzz/FuzzTarget.h"
#include "game/save/ContentValidation.h"
#include "game/save/InventoryRules.h"
#include "game/save/LocationCheck.h"
#include "game/save/RoomContent.h"
#include "game/save/SaveStateBody.h"

#include <algorithm>
#include <cstring>
#include <memory>

OV_FUZZ_TARGET(data, size) {
    namespace Save = OV::Game::Save;
    auto body = std::make_unique<Save::SaveStateBody>();
    std::memset(body.get(), 0, sizeof *body);
    std::memcpy(body.get(), data, std::min(size, sizeof *body));
    static constexpr Save::ItemCategoryTable kBounds{20, 40, 60, 90, 110, 200, 300, 512};
    (void)Save::ValidateInventoryModel(*body, kBounds);
    for (int32_t list = 0; list < 7; ++list) {
        (void)Save::CompactInventoryOrder(body->inventory, body->inventoryOrder, static_cast<Save::OrderList>(list));
    }
    Save::RoomContent room;
    room.collisionWidth = static_cast<int16_t>(1 + (size % 32));
    room.collisionHeight = 7;
    (void)Save::CheckLocationAgainstRoom(body->location, room);
    (void)Save::ValidateStateAgainstContent(*body);
}
