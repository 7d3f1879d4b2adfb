#pragma once
// The combat lab's adjustments of the player while an encounter runs: vitals and
// statuses changed on request, reported as the actor observed before and after.
// Messages on "encounter.adjust".

#include "core/Result.h"
#include "game/observe/ObservationRecords.h"

#include <cstdint>
#include <string_view>

namespace OV::Game {

inline constexpr uint32_t kLabAdjustmentCount = 13;

// The adjustment's name; "" outside the table.
std::string_view LabAdjustmentName(uint32_t index);

// The player's actor before and after an accepted adjustment.
struct LabAdjustmentResult {
    Observe::ActorSnapshot before;
    Observe::ActorSnapshot after;
};
Core::Result<LabAdjustmentResult> ApplyLabAdjustment(uint32_t index);

}  // namespace OV::Game
