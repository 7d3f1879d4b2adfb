// The room's movable objects as they are now: the live object table and what the
// player carries, read without changing anything.

#include "game/base/Actor.h"
#include "game/field/Crates.h"
#include "game/observe/PeripheryObservation.h"

namespace OV::Game::Observe {

// Builds one entry per occupied slot of the object table. Empty slots are left out, so a reader
// has to use the slot value and not the position in the array.
nlohmann::json ObserveObjects() {
    nlohmann::json objects = nlohmann::json::array();
    // Minus one matches no slot, so no object is marked as carried when the player has no model or
    // carries nothing.
    int32_t carriedSlot = -1;
    if (g_ActorModelTable[0] != nullptr) {
        const ObjectCarry carry = GetObjectCarry(0);
        if ((carry.flags & kCarryingObjectBit) != 0) carriedSlot = carry.objectSlot;
    }
    for (int32_t slot = 0; slot < kGimmickCount; ++slot) {
        const Gimmick* g = g_GimmickTable[static_cast<size_t>(slot)];
        if (g == nullptr) continue;
        // The low byte of the flags packs several values: 0x2B gives object id 3 from bits 0 to 2,
        // falling from bit 3, and interaction 2 from bits 4 and 5.
        const uint32_t kind = g->flags & 0xFFu;
        // The tile bytes are sign-extended, so 0xFF is written as -1. The position's three plain
        // numbers form an array, since they are not key and value pairs.
        objects.push_back({{"slot", slot},
                           {"object_id", kind & 7u},
                           {"interaction", (kind >> 4) & 3u},
                           {"falling", (kind & 8u) != 0},
                           {"tile_x", static_cast<int32_t>(static_cast<int8_t>(g->tileX))},
                           {"tile_z", static_cast<int32_t>(static_cast<int8_t>(g->tileZ))},
                           {"position", {int32_t{g->x}, int32_t{g->y}, int32_t{g->z}}},
                           {"mode", static_cast<int32_t>(static_cast<int16_t>(g->motionState))},
                           {"motion_state", static_cast<uint32_t>(g->state & 0xFu)},
                           {"skipped", (g->display & 1u) != 0},
                           {"visible", (g->display & 2u) != 0},
                           {"parent", static_cast<uint32_t>(static_cast<uint8_t>(g->carrier))},
                           {"carrier", static_cast<uint32_t>(static_cast<uint8_t>(g->restsOn))},
                           {"carried", slot == carriedSlot}});
    }
    return objects;
}

}  // namespace OV::Game::Observe
