#pragma once
// The per-frame actor passes of the room AI: housekeeping, relations toward the
// player and the round-robin actor, and the decision pass; plus every AI actor's
// reaction to a resolved combat action.

#include <cstdint>

namespace OV::Game {

struct ActionSlot;
struct AiActorState;

void StepAiActors();
void StepAiPlans();
void UpdateRelation(AiActorState* state, int32_t otherId);
// 1 when the line is blocked, 0 when it is clear.
int32_t HasEyeLine(const int16_t* from, const int16_t* to, const AiActorState* other, const AiActorState* own);
int32_t HasBodyLine(const int16_t* from, const int16_t* to, const AiActorState* other, const AiActorState* own);
int32_t ViewCosine(const int16_t* from, const int16_t* to, int32_t facing, uint32_t distanceSquared);
void RunBehaviourList(const ActionSlot* slot);
void ReactToActionTargets(AiActorState* state, const ActionSlot* slot);
void UpdateAllegiance(AiActorState* state);
void ClearActorPlanFlag(const ActionSlot* slot);
void DecideActor(AiActorState* state);
void HandleHitReaction(AiActorState* state);

}  // namespace OV::Game
