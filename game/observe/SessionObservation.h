#pragma once
// The session block of a "frame" record: whether the field is observable, the
// in-game and ending state and, while it is, the scene, the event interpreter, the
// field camera with the view matrix, the effect counters and the actor models.

#include "game/observe/ObservationRecords.h"

#include <nlohmann/json.hpp>

#include <cstdint>

namespace OV::Game::Observe {

nlohmann::json ObserveSession(const ObservationSnapshot& snapshot);

// A game pointer as the trace writes it: its offset into the game heap's arena, 0 for
// null or a pointer outside the arena. Addresses differ from run to run; offsets do not.
uint64_t GameHeapOffset(const void* pointer);

}  // namespace OV::Game::Observe
