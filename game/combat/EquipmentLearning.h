#pragma once
// Equipment learns from combat: class and affinity values of the equipped parts move
// one point at a time with a chance that falls as the value grows, each rise costing
// neighbouring values, and the equipped blocks' totals are recomputed.

#include "game/base/ActionRecords.h"

#include <cstdint>

namespace OV::Game {

struct ActorStats;
struct EquipPart;

// classPlusOne and elementPlusOne: 0 skips that training.
void TrainAttackerWeapon(const ActionRecord& record, ActorStats& stats, int32_t classPlusOne, int32_t elementPlusOne);
void TrainDefenderEquipment(const ActionRecord& record, ActorStats& stats, int32_t classPlusOne,
                            int32_t elementPlusOne, int32_t limb);

// One training step on a part (source: the popup source byte).
void TrainClassValue(EquipPart& part, int32_t source, int32_t k);
void TrainAffinityValue(EquipPart& part, int32_t source, int32_t e);

}  // namespace OV::Game
