#pragma once
// Status bits of the actors: the rules that decide which bits an effect may set, the
// routines that collect changes into a result entry and apply or remove them with
// their side effects on the stats, and the per-frame recovery and timer pass.

#include "game/base/ActionRecords.h"

#include <cstdint>

namespace OV::Game {

struct ActorStats;

extern StatusRule g_StatusRules[kStatusRuleCount];
extern int32_t g_RecoveryFrame;         // 0..719
extern int32_t g_RegenerationLimb;      // 0..5, advanced every 240 frames
extern int32_t g_TargetingGaugeTimer;

// Both return the status bits added to the entry.
uint32_t CollectStatusChange(int32_t rule, CombatResult& result);
uint32_t CollectStatusClear(int32_t rule, CombatResult& result);

void ApplyStatusEffects(uint32_t bits, ActorStats& stats);
void ClearStatusEffects(uint32_t bits, ActorStats& stats);
void StepActorStatusTimers(ActorStats& stats);
int32_t TickActorRecovery();
int32_t StepStatusTimers();
void AdvancePlayerGaugeWhileTargeting();
void ResetTargetingGaugeTimer();

// The strength of an affinity shift or equipment change: max((weapon intelligence + intelligence) / 2, 0).
int32_t StatusShiftStrength(const ActorStats& stats);

void ResetStatusEffectsState();

}  // namespace OV::Game
