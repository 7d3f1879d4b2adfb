#pragma once
// The native record of one saved game. Every section is a block that its subsystem
// defines and that capture and resume copy whole, so field order, widths and the words
// the document does not carry are kept exactly (little-endian layout). A record is
// always value-initialised (all bytes zero) before it is filled.

#include "game/base/FieldState.h"
#include "game/base/InventoryRecords.h"
#include "game/base/PlayerRecord.h"
#include "game/combat/ArtsRecord.h"
#include "game/field/FieldCamera.h"
#include "game/field/RoomCache.h"
#include "game/menu/OptionSettings.h"
#include "game/screens/NewGameEntry.h"
#include "game/screens/ScoreRecord.h"
#include "game/screens/ScriptTimer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace OV::Game::Save {

struct SaveState {
    // Head: the envelope's values.
    uint64_t generation;
    uint64_t savedUnixMs;
    // State body: what the document's "state" object carries.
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
    // Tail: the start-room entry of a clear-game restart (version 4 documents).
    NewGameEntry newGameEntry;
    uint8_t hasNewGameEntry;
};

// The sections the save embeds: their owners check their inner layout; the save pins
// their sizes, so a change in an owner shows here as a change of the save format.
static_assert(sizeof(OptionSettings) == 32 && sizeof(SavedPlayer) == 220 && sizeof(InventoryItems) == 3840 &&
              sizeof(InventoryOrder) == 176 && sizeof(ContainerImage) == 15360 && sizeof(SavedVisits) == 72 &&
              sizeof(SavedArts) == 36 && sizeof(ScoreRecord) == 276 && sizeof(RoomCacheEntry) == 328 &&
              sizeof(ScriptTimer) == 8 && sizeof(SavedRandom) == 404 && sizeof(SavedLocation) == 40 &&
              sizeof(SavedFieldCamera) == 52 && sizeof(NewGameEntry) == 12);
static_assert(offsetof(SaveState, scriptFlags) == 16);
static_assert(offsetof(SaveState, learnedActions) == 1104);
static_assert(offsetof(SaveState, settings) == 1360);
static_assert(offsetof(SaveState, tavrek) == 1392);
static_assert(offsetof(SaveState, inventory) == 1612);
static_assert(offsetof(SaveState, inventoryOrder) == 5452);
static_assert(offsetof(SaveState, storage) == 5628);
static_assert(offsetof(SaveState, visits) == 20988);
static_assert(offsetof(SaveState, arts) == 21060);
static_assert(offsetof(SaveState, score) == 21096);
static_assert(offsetof(SaveState, roomCache) == 21372);
static_assert(offsetof(SaveState, roomCacheSlot) == 22684);
static_assert(offsetof(SaveState, playTicks) == 22688);
static_assert(offsetof(SaveState, sceneTimer) == 22696);
static_assert(offsetof(SaveState, random) == 22704);
static_assert(offsetof(SaveState, location) == 23108);
static_assert(offsetof(SaveState, camera) == 23148);
static_assert(offsetof(SaveState, newGameEntry) == 23200);
static_assert(offsetof(SaveState, hasNewGameEntry) == 23212);
static_assert(sizeof(SaveState) == 23216);
static_assert(std::is_trivially_copyable_v<SaveState> && std::is_standard_layout_v<SaveState>);
// The state body runs from scriptFlags to the end of camera.
static_assert(offsetof(SaveState, camera) + sizeof(SavedFieldCamera) - offsetof(SaveState, scriptFlags) ==
              23184);

}  // namespace OV::Game::Save
