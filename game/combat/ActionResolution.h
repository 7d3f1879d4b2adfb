#pragma once
// Resolution: an action, an attacker and a list of targets become an ActionSlot with
// one result entry per target, by the callbacks the action's two effect words name.
// Nothing reaches the actors here; the results are applied when the hit lands.

#include "game/base/ActionRecords.h"
#include "render/gte/GeometryTypes.h"

#include <cstdint>

namespace OV::Game {

// Run-time values of the resolution in progress; the second word's callbacks read the
// first word's amount and hit.
extern int16_t g_LastAmount;
extern int32_t g_LastHitResult;
extern int32_t g_LastConditionResult;
extern int32_t g_CriticalHit;              // set by a critical physical hit, read by the HP effect
extern const ActionSlot* g_ResolvingSlot;  // the slot being filled (element, damage type)

void ClearActionSlot(ActionSlot& slot);
void ClearCombatResult(CombatResult& result);

void ResolveCombatAction(int32_t action, ActionSlot& slot, ActionSlot& command, int32_t commit);
// Both answer bit 24 of the attacker's cost check (nonzero: it can pay).
uint32_t PreviewActionOnTarget(int32_t action, int32_t attackerSlot, int32_t targetSlot, int32_t limb,
                               ActionSlot& scratch);
uint32_t BuildAiActionCandidate(int32_t action, int32_t attackerSlot, int32_t targetSlot, int32_t limb,
                                const Render::ShortVector& attackerPos, const Render::ShortVector& targetPos,
                                ActionSlot& scratch);

int32_t RollActionHit(const ActionRecord& record, CombatResult& attacker, CombatResult& target, int32_t word,
                      int32_t commit);
int32_t RunConditionCallback(const ActionRecord& record, CombatResult& target, int32_t word);
int16_t RunAmountCalculator(const ActionRecord& record, CombatResult& attacker, CombatResult& target, int32_t word,
                            int32_t commit);
void ApplyEffectWord(const ActionRecord& record, CombatResult& attacker, CombatResult& target, int32_t commit,
                     int32_t word);
void UpdateBodyPartStatuses(CombatResult& result);
void ChooseImpactKind(CombatResult& result);

void ResetActionResolutionState();

}  // namespace OV::Game
