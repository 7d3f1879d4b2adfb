#pragma once
// The native record of one saved game: the envelope's values, the state body and the
// clear-game restart entry. A record is always value-initialised (all bytes zero)
// before it is filled.

#include "game/save/SaveStateBody.h"
#include "game/base/NewGameEntry.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace OV::Game::Save {

struct SaveState {
    // Head: the envelope's values.
    uint64_t generation;
    uint64_t savedUnixMs;
    // State body: what the document's "state" object carries.
    SaveStateBody body;
    // Tail: the start-room entry of a clear-game restart (version 4 documents).
    NewGameEntry newGameEntry;
    uint8_t hasNewGameEntry;
};

static_assert(sizeof(NewGameEntry) == 12);
static_assert(offsetof(SaveState, body) == 16);
static_assert(offsetof(SaveState, body.scriptFlags) == 16);
static_assert(offsetof(SaveState, body.learnedActions) == 1104);
static_assert(offsetof(SaveState, body.settings) == 1360);
static_assert(offsetof(SaveState, body.tavrek) == 1392);
static_assert(offsetof(SaveState, body.inventory) == 1612);
static_assert(offsetof(SaveState, body.inventoryOrder) == 5452);
static_assert(offsetof(SaveState, body.storage) == 5628);
static_assert(offsetof(SaveState, body.visits) == 20988);
static_assert(offsetof(SaveState, body.arts) == 21060);
static_assert(offsetof(SaveState, body.score) == 21096);
static_assert(offsetof(SaveState, body.roomCache) == 21372);
static_assert(offsetof(SaveState, body.roomCacheSlot) == 22684);
static_assert(offsetof(SaveState, body.playTicks) == 22688);
static_assert(offsetof(SaveState, body.sceneTimer) == 22696);
static_assert(offsetof(SaveState, body.random) == 22704);
static_assert(offsetof(SaveState, body.location) == 23108);
static_assert(offsetof(SaveState, body.camera) == 23148);
static_assert(offsetof(SaveState, newGameEntry) == 23200);
static_assert(offsetof(SaveState, hasNewGameEntry) == 23212);
static_assert(sizeof(SaveState) == 23216);
static_assert(std::is_trivially_copyable_v<SaveState> && std::is_standard_layout_v<SaveState>);

}  // namespace OV::Game::Save
