#pragma once
// The state body of a saved game: what the document's "state" object carries, from the
// script flags to the camera, as the capture builds it, the resume keeps it and the
// save record embeds it. Every section is a block that its subsystem defines and that
// capture and resume copy whole, so field order, widths and the words the document
// does not carry are kept exactly (little-endian layout).

#include "game/base/FieldState.h"
#include "game/base/InventoryRecords.h"
#include "game/base/OptionSettings.h"
#include "game/base/PlayerRecord.h"
#include "game/base/ScoreRecord.h"
#include "game/combat/ArtsRecord.h"
#include "game/field/FieldCamera.h"
#include "game/field/RoomCache.h"
#include "game/base/ScoreRecord.h"
#include "game/base/ScriptTimerRecord.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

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

// The sections the save embeds: their owners check their inner layout; the save pins
// their sizes, so a change in an owner shows here as a change of the save format.
static_assert(sizeof(OptionSettings) == 32 && sizeof(SavedPlayer) == 220 && sizeof(InventoryItems) == 3840 &&
              sizeof(InventoryOrder) == 176 && sizeof(ContainerImage) == 15360 && sizeof(SavedVisits) == 72 &&
              sizeof(SavedArts) == 36 && sizeof(ScoreRecord) == 276 && sizeof(RoomCacheEntry) == 328 &&
              sizeof(ScriptTimer) == 8 && sizeof(SavedRandom) == 404 && sizeof(SavedLocation) == 40 &&
              sizeof(SavedFieldCamera) == 52);
// The body's field offsets are checked where it sits, in the whole save record.
static_assert(sizeof(SaveStateBody) == 23184 && alignof(SaveStateBody) == 8);
static_assert(std::is_trivially_copyable_v<SaveStateBody> && std::is_standard_layout_v<SaveStateBody>);

}  // namespace OV::Game::Save
