#pragma once
// The cache of recently left rooms: the state of up to eight actors of each.

#include <array>
#include <cstddef>
#include <cstdint>

namespace OV::Game {

struct RoomCacheActor {
    uint8_t spawnSlot;  // the placement the entry keeps + 1; 0: unused
    uint8_t hidden;     // the placement's state byte (its byte 2)
    int16_t aiFlags;
    int16_t hp;
    int16_t maximumHp;
    int16_t mp;
    int16_t maximumMp;
    int16_t strength;
    int16_t intelligence;
    int16_t agility;
    std::array<int16_t, 6> limbHp;
    uint16_t reserved1e;  // not carried by the document
    int32_t statuses;
    uint8_t tileX;
    uint8_t direction;
    uint8_t tileZ;
    uint8_t height;
};

struct RoomCacheEntry {
    uint8_t recency;
    uint8_t zone;
    uint16_t map;
    uint32_t nextSlot;
    std::array<RoomCacheActor, 8> actors;
};

// Layout checks: sizes and offsets are part of the record's contract.
static_assert(sizeof(RoomCacheActor) == 40 && offsetof(RoomCacheActor, statuses) == 32);
static_assert(sizeof(RoomCacheEntry) == 328 && offsetof(RoomCacheEntry, actors) == 8);

// Four slots of recently visited rooms; age 4 is the latest, 0 an empty slot.
struct RoomCache {
    std::array<RoomCacheEntry, 4> slots;
    int32_t current;
};
extern RoomCache g_RoomCache;

struct ActorPlacement;

// Makes the slot of the room (zone, room) current: a cached one gives every placement
// it holds an entry for back its state byte (placement byte 2); otherwise the oldest
// slot is cleared for it (the entries are found by FindRoomCacheActorState). Every slot younger than the chosen one ages by 1; the chosen
// one becomes the latest.
void SelectRoomCacheSlot(int32_t zone, int32_t room, ActorPlacement* placements, int32_t count);
// Copies the state byte of each placement (at most 32) that the current slot keeps an
// entry for into that entry.
void StoreRoomCachePlacementStates(const ActorPlacement* placements, int32_t count);
void ClearRoomCache();

}  // namespace OV::Game
