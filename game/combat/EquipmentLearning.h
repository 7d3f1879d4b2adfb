#pragma once
// Equipment learns from combat: class and affinity values of the equipped parts move
// one point at a time with a chance that falls as the value grows, each rise costing
// neighbouring values, and the equipped blocks' totals are recomputed.

#include "game/base/ActionRecords.h"

#include <cstdint>

namespace OV::Game {

struct ActorStats;
struct EquipPart;

// The draws of training (0..range-1); ShuffledRandom unless a test puts its own here.
using TrainingDraw = int32_t (*)(int32_t range);
extern TrainingDraw g_TrainingDraw;

void RecomputeWeaponTotals(ActorStats& stats);
void RecomputeShieldTotals(ActorStats& stats);
void RecomputeBodyPartTotals(ActorStats& stats, int32_t limb);
// The totals of every equipped block after an equipment change: weapon, shield and the
// six limbs' armour.
void RecomputeActorStats(ActorStats* stats);

// classPlusOne and elementPlusOne: 0 skips that training.
void TrainAttackerWeapon(const ActionRecord& record, ActorStats& stats, int32_t classPlusOne, int32_t elementPlusOne);
void TrainDefenderEquipment(const ActionRecord& record, ActorStats& stats, int32_t classPlusOne,
                            int32_t elementPlusOne, int32_t limb);

// One training step on a part (source: the popup source byte).
void TrainClassValue(EquipPart& part, int32_t source, int32_t k);
void TrainAffinityValue(EquipPart& part, int32_t source, int32_t e);

}  // namespace OV::Game
