/*
 * Resolves 16-bit script references to actor slots, and reads a slot's place once it passes the
 * checks.
 */
#include "game/script/EventActors.h"

#include "game/field/Actors.h"

namespace OV::Game {

int32_t ResolveEventActorRef(uint16_t reference) {
    switch (reference >> 12) {
        case 0: return FindActorSlotByScriptId(reference & 0xFFF);
        case 1: {
            // Five bits reach 31: 0x1010 gives slot 16, 0x1011 gives no actor.
            const int32_t slot = reference & 0x1F;
            return slot <= 16 ? slot : kNoEventActor;
        }
        // Group operands pass unchanged: 0x2003 stays 8195, which IsEventActorSlot rejects.
        default: return reference;
    }
}

bool IsEventActorSlot(int32_t resolved) { return resolved >= 0 && resolved <= 16 && resolved != kNoEventActor; }

bool GetEventActorPlace(int32_t slot, EventActorPlace* out) {
    ObjectPosition position{};
    // Every failure returns before out is written.
    if (!IsEventActorSlot(slot) || !IsActorSlotOccupied(slot) || GetObjectPosition(slot, &position) != 0) return false;
    out->x = position.x;
    out->y = position.y;
    out->z = position.z;
    out->facing = position.facing;
    // Tile word 0x00050003 gives tileX 3, tileZ 5.
    out->tileX = static_cast<int32_t>(position.tile & 0xFF);
    out->tileZ = static_cast<int32_t>(position.tile >> 16 & 0xFF);
    out->tileWord = position.tile;
    return true;
}

}  // namespace OV::Game
