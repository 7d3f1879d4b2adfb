#pragma once
// Actor blocks of a "frame" record: one object per actor snapshot (vitals,
// attributes, statuses, command and weapon state, position, AI summary), and the
// live list of loaded actor models with their poses and attachments.

#include "game/observe/ObservationRecords.h"

#include <nlohmann/json.hpp>

namespace OV::Game::Observe {

// 31 keys from the record alone.
nlohmann::json ObserveActorSnapshot(const ActorSnapshot& actor);

// One object per loaded model of ids 0..16, ascending; [] with none.
nlohmann::json ObserveActors();

}  // namespace OV::Game::Observe
