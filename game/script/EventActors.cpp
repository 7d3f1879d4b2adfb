#include "game/script/EventActors.h"

#include "game/field/ActorsStandIn.h"

namespace OV::Game {

int32_t ResolveEventActorRef(uint16_t reference) {
    switch (reference >> 12) {
        case 0: return FindActorSlotByScriptId(reference & 0xFFF);
        case 1: {
            const int32_t slot = reference & 0x1F;
            return slot <= 16 ? slot : kNoEventActor;
        }
        default: return reference;
    }
}

bool IsEventActorSlot(int32_t resolved) { return resolved >= 0 && resolved <= 16 && resolved != kNoEventActor; }

bool GetEventActorPlace(int32_t slot, EventActorPlace* out) {
    if (!IsEventActorSlot(slot)) return false;
    ObjectPosition position{};
    int32_t facing = 0;
    if (slot == 0) {
        const ObjectPosition* player = GetObjectPosition(0);
        if (player == nullptr) return false;
        position = *player;
        facing = GetActorFacing(0);
    } else {
        const StandInActorSlot& s = g_ActorServicesStandIn.slots[slot];
        if (!s.occupied) return false;
        position = s.position;
        facing = s.facing;
    }
    out->x = position.x;
    out->y = position.y;
    out->z = position.z;
    out->facing = facing;
    out->tileX = (position.x >> 7) & 0xFF;
    out->tileZ = (position.z >> 7) & 0xFF;
    out->tileWord = static_cast<uint32_t>(out->tileX) | static_cast<uint32_t>(out->tileZ) << 16;
    return true;
}

}  // namespace OV::Game
