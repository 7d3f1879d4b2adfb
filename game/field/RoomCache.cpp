/*
 * Keeps actor state for up to four rooms and picks which slot to reuse. SelectRoomCacheSlot must
 * run before StoreRoomCachePlacementStates, which writes into whichever slot is current. Recency
 * ranks the slots: occupied ones hold distinct values up to 4, and 0 marks an empty one.
 */
#include "game/field/RoomCache.h"

#include "game/base/RoomData.h"
#include "game/field/RoomEnvironment.h"

#include <algorithm>

namespace OV::Game {

RoomCache g_RoomCache;

namespace {
// Placements whose state the cache keeps at most.
constexpr int32_t kCachedPlacements = 32;
}  // namespace

void SelectRoomCacheSlot(int32_t zone, int32_t room, ActorPlacement* placements, int32_t count) {
    int32_t chosen = -1;
    for (int32_t i = 0; i < 4 && chosen < 0; ++i) {
        const RoomCacheEntry& e = g_RoomCache.slots[i];
        if (e.recency != 0 && e.zone == static_cast<uint8_t>(zone) && e.map == static_cast<uint16_t>(room)) chosen = i;
    }
    if (chosen >= 0) {
        // Set before the loop, since the entry lookup takes no slot and must search this one.
        g_RoomCache.current = chosen;
        // Entries are keyed by a byte: placement + 1, so 254 placements at most.
        for (int32_t j = 0; j < std::min(count, 254); ++j)
            if (const RoomCacheActor* e = FindRoomCacheActorState(j)) placements[j].bytes[2] = e->hidden;
    } else {
        chosen = 0;
        for (int32_t i = 1; i < 3; ++i)
            if (g_RoomCache.slots[i].recency < g_RoomCache.slots[chosen].recency) chosen = i;
        if (g_RoomCache.slots[3].recency < g_RoomCache.slots[chosen].recency) chosen = 3;
        g_RoomCache.slots[chosen] = {};
    }
    // A reused slot has age 0 here, so all occupied ones drop: 4, 3, 2 become 3, 2, 1. Revisiting
    // the room at 2 lowers only 4 and 3.
    const uint8_t age = g_RoomCache.slots[chosen].recency;
    for (RoomCacheEntry& e : g_RoomCache.slots)
        if (e.recency > age) --e.recency;
    RoomCacheEntry& slot = g_RoomCache.slots[chosen];
    slot.recency = 4;
    slot.zone = static_cast<uint8_t>(zone);
    slot.map = static_cast<uint16_t>(room);
    g_RoomCache.current = chosen;
}

void StoreRoomCachePlacementStates(const ActorPlacement* placements, int32_t count) {
    for (int32_t j = 0; j < std::min(count, kCachedPlacements); ++j)
        if (RoomCacheActor* e = FindRoomCacheActorState(j)) e->hidden = placements[j].bytes[2];
}

void ClearRoomCache() { g_RoomCache = {}; }

}  // namespace OV::Game
