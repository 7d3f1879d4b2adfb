#pragma once
// The state body of a saved game: the part of a SaveState from the script flags to the
// camera, in the same layout, as the capture builds it and the resume keeps it.

#include "game/save/SaveState.h"

#include <cstring>

namespace OV::Game::Save {

struct alignas(8) SaveStateBody {
    std::array<uint8_t, 1088> scriptFlags;
    std::array<uint8_t, 256> learnedActions;
    OptionSettings settings;
    SavedPlayer tavrek;
    InventoryItems inventory;
    InventoryOrder inventoryOrder;
    ContainerImage storage;
    SavedVisits visits;
    SavedArts arts;
    ScoreRecord score;
    std::array<RoomCacheEntry, 4> roomCache;
    uint32_t roomCacheSlot;
    uint64_t playTicks;
    ScriptTimer sceneTimer;
    SavedRandom random;
    SavedLocation location;
    SavedFieldCamera camera;
};

inline constexpr size_t kStateBodyOffset = offsetof(SaveState, scriptFlags);
inline constexpr size_t kStateBodyBytes = 23184;

#define OV_BODY_FIELD_AT(field) \
    static_assert(offsetof(SaveStateBody, field) == offsetof(SaveState, field) - kStateBodyOffset)
OV_BODY_FIELD_AT(learnedActions);
OV_BODY_FIELD_AT(settings);
OV_BODY_FIELD_AT(tavrek);
OV_BODY_FIELD_AT(inventory);
OV_BODY_FIELD_AT(inventoryOrder);
OV_BODY_FIELD_AT(storage);
OV_BODY_FIELD_AT(visits);
OV_BODY_FIELD_AT(arts);
OV_BODY_FIELD_AT(score);
OV_BODY_FIELD_AT(roomCache);
OV_BODY_FIELD_AT(roomCacheSlot);
OV_BODY_FIELD_AT(playTicks);
OV_BODY_FIELD_AT(sceneTimer);
OV_BODY_FIELD_AT(random);
OV_BODY_FIELD_AT(location);
OV_BODY_FIELD_AT(camera);
#undef OV_BODY_FIELD_AT
static_assert(sizeof(SaveStateBody) == kStateBodyBytes && offsetof(SaveStateBody, scriptFlags) == 0);
static_assert(std::is_trivially_copyable_v<SaveStateBody>);

inline SaveStateBody StateBodyOf(const SaveState& state) {
    SaveStateBody body;
    std::memcpy(&body, reinterpret_cast<const uint8_t*>(&state) + kStateBodyOffset, kStateBodyBytes);
    return body;
}
inline void SetStateBody(SaveState& state, const SaveStateBody& body) {
    std::memcpy(reinterpret_cast<uint8_t*>(&state) + kStateBodyOffset, &body, kStateBodyBytes);
}

}  // namespace OV::Game::Save
