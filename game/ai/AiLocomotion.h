#pragma once
// AI locomotion actions: the idle routine, the vertical movers (flyers and hoverers)
// with their airborne passability and blocker probe, the straight movers, the special
// route, the escape from the remembered tile, and the wander, patrol, approach and
// tracking steps. Each ends in one actor command, directly or through the dispatch.

#include "game/ai/AiRecords.h"

#include <cstdint>

namespace OV::Game {

void IdleAiActor(AiActorState* state);
int32_t IsAiFlightPassable(AiActorState* state, int32_t direction);
uint32_t ProbeAiAirBlocker(AiActorState* state, int32_t direction, int32_t strideFactor);
int32_t TryAiLanding(AiActorState* state, int32_t angle, int32_t toDestination);
void MoveAiAirborne(AiActorState* state, int32_t angle);
void MoveAiAirborneToward(AiActorState* state, int32_t angle);
void FindAiStraightDestination(AiActorState* state, uint32_t tile, int32_t angle, int32_t distance);
void MoveAiStraight(AiActorState* state);
void MoveAiStraightToward(AiActorState* state, int32_t angle);
uint8_t MaskAiDirectionsBelow(uint8_t mask, uint32_t tile, int32_t y);
int32_t FollowAiSpecialRoute(AiActorState* state);
int32_t ChooseMovementAction(AiActorState* state);
int32_t StepAiWanderWalk(AiActorState* state, uint32_t tile, int32_t steps);
int32_t RandomAngleInDirection(int32_t direction);
void ResetAiWander(AiActorState* state);
void StepAiWander(AiActorState* state, uint32_t startTile, int32_t radius);
void StepAiPatrol(AiActorState* state);
int32_t StepAiApproach(AiActorState* state, int32_t mode);
int32_t StepAiTracking(AiActorState* state, int32_t actorId);
bool IsAiAirborne(const AiActorState* state);

}  // namespace OV::Game
