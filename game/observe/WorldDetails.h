#pragma once
// The player-observation level of a "frame" record: the details capture turned into
// JSON blocks (schema, status masks, room tiles, navigation, item options, target
// forecasts, the extended actor array) and the sub-observers of the periphery.

#include "game/observe/ObservationRecords.h"

#include <nlohmann/json.hpp>

#include <cstdint>

namespace OV::Game::Observe {

// The room-tile throttle: the room set-up whose grid was written last (0 none) and
// the observations since. A grid is written on its first observation and on every
// 120th repeat.
struct RoomTileThrottle {
    uint32_t lastRoomSetUp = 0;
    uint32_t repeatCount = 0;
};
extern RoomTileThrottle g_RoomTileThrottle;
inline constexpr uint32_t kRoomTileRepeatPeriod = 120;

// Adds the detail blocks to the frame object in place. Throws std::runtime_error on a
// consistency failure of the capture or of the target forecasts; the keys written
// before the failure stay in data.
void ObserveWorldDetails(nlohmann::json& data, const ObservationSnapshot& snapshot);

}  // namespace OV::Game::Observe
