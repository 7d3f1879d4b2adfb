#pragma once
// The "frame" record of one tick: the pad sample, the tick's snapshot, the actor
// blocks, the world details when the trace asks for player observations, and the
// session block, handed to the gameplay trace. Runs on the host side between ticks.

#include "core/host/HostPadState.h"
#include "game/observe/ObservationRecords.h"

#include <nlohmann/json.hpp>

#include <cstdint>

namespace OV::Game {
class GameplayTrace;
}

namespace OV::Game::Observe {

// Composes the frame object (and, with both trace flags and a script trace open, the
// shared object without the world details) and records it. An error of the world
// details leaves before anything is recorded.
void RecordPlayerObservation(GameplayTrace& trace, uint64_t tick, const Core::HostPadState& pad,
                             const ObservationSnapshot& snapshot, const nlohmann::json& session);

// One tick's observation as the host runs it after the game fiber yielded: the
// snapshot, the session block and the frame record. Returns false when the trace has
// failed ("detailed gameplay trace failed" is the host's to report); a consistency
// error of the capture throws std::runtime_error.
bool ObserveTick(GameplayTrace& trace, uint64_t tick, const Core::HostPadState& pad);

}  // namespace OV::Game::Observe
