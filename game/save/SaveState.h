#pragma once
// The native record of one saved game. Every section is a block that its subsystem
// defines and that capture and resume copy whole, so field order, widths and the words
// the document does not carry are kept exactly (little-endian layout). A record is
// always value-initialised (all bytes zero) before it is filled.

#include "game/combat/ArtsRecord.h"
#include "game/combat/InventoryRecords.h"
#include "game/field/FieldCamera.h"
#include "game/field/FieldState.h"
#include "game/field/PlayerRecord.h"
#include "game/field/RoomCache.h"
#include "game/menu/OptionSettings.h"
#include "game/screens/NewGameEntry.h"
#include "game/screens/ScoreRecord.h"
#include "game/script/SceneTimer.h"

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
    SceneTimer sceneTimer;
    SavedRandom random;
    SavedLocation location;
    FieldCamera camera;
    // Tail: the start-room entry of a clear-game restart (version 4 documents).
    NewGameEntry newGameEntry;
    uint8_t hasNewGameEntry;
};

// The sections as the save keeps them: their owners' layout is part of the save format.
static_assert(sizeof(WeaponEntry) == 32);
static_assert(sizeof(ShieldEntry) == 48 && offsetof(ShieldEntry, base) == 4 &&
              offsetof(ShieldEntry, gemSlots) == 44);
static_assert(sizeof(ArmorEntry) == 40 && offsetof(ArmorEntry, gemCapacity) == 12 &&
              offsetof(ArmorEntry, material) == 36);
static_assert(sizeof(BladeEntry) == 44 && offsetof(BladeEntry, flags) == 16 &&
              offsetof(BladeEntry, sourceParameter12) == 18 && offsetof(BladeEntry, range) == 20 &&
              offsetof(BladeEntry, classes) == 24 && offsetof(BladeEntry, material) == 40);
static_assert(sizeof(GripEntry) == 16 && offsetof(GripEntry, types) == 8 &&
              offsetof(GripEntry, index) == 14);
static_assert(sizeof(GemEntry) == 28 && offsetof(GemEntry, effects) == 4 &&
              offsetof(GemEntry, equippedItemSlot) == 24);
static_assert(sizeof(ItemStackEntry) == 4);
static_assert(sizeof(TilePosition) == 3);
static_assert(sizeof(InventoryItems) == 3840 && offsetof(InventoryItems, shields) == 256 &&
              offsetof(InventoryItems, blades) == 640 && offsetof(InventoryItems, grips) == 1344 &&
              offsetof(InventoryItems, armor) == 1600 && offsetof(InventoryItems, gems) == 2240 &&
              offsetof(InventoryItems, misc) == 3584);
static_assert(sizeof(ContainerImage) == 15360);
static_assert(sizeof(InventoryOrder) == 176);
static_assert(sizeof(OptionSettings) == 32 && offsetof(OptionSettings, chainBindings) == 12 &&
              offsetof(OptionSettings, sourceSaveGeneration) == 28);
static_assert(sizeof(SavedLimb) == 28);
static_assert(sizeof(SavedPlayer) == 220 && offsetof(SavedPlayer, statuses) == 28 &&
              offsetof(SavedPlayer, limbs) == 40 && offsetof(SavedPlayer, weaponDrawn) == 208);
static_assert(sizeof(SavedVisits) == 72 && offsetof(SavedVisits, areas) == 64);
static_assert(sizeof(SavedArts) == 36);
static_assert(sizeof(ScoreRecord) == 276 && offsetof(ScoreRecord, weaponAttacks) == 20 &&
              offsetof(ScoreRecord, trials) == 40 && offsetof(ScoreRecord, clearCount) == 140 &&
              offsetof(ScoreRecord, defeatedEnemies) == 156 && offsetof(ScoreRecord, chainStreak) == 272);
static_assert(sizeof(RoomCacheActor) == 40 && offsetof(RoomCacheActor, statuses) == 32);
static_assert(sizeof(RoomCacheEntry) == 328 && offsetof(RoomCacheEntry, actors) == 8);
static_assert(sizeof(SceneTimer) == 8);
static_assert(sizeof(SavedRandom) == 404);
static_assert(sizeof(SavedLocation) == 40 && offsetof(SavedLocation, position) == 8 &&
              offsetof(SavedLocation, floorLayer) == 28 && offsetof(SavedLocation, previousFacing) == 32 &&
              offsetof(SavedLocation, savedPlacement) == 34);
static_assert(sizeof(FieldCamera) == 52);
static_assert(sizeof(NewGameEntry) == 12 && offsetof(NewGameEntry, conditionWord) == 4 &&
              offsetof(NewGameEntry, doorId) == 8);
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
static_assert(offsetof(SaveState, camera) + sizeof(FieldCamera) - offsetof(SaveState, scriptFlags) ==
              23184);

}  // namespace OV::Game::Save
