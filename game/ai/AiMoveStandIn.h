#pragma once
// Stand-in for the AI's movement side until it lands: the fatal reporter, the actor
// command door and the movement steps the thinking side ends in. The steps answer
// as a plain accepting mover would; commands are written as the command table does
// for the intents the thinking side issues.

#include "game/ai/AiRecords.h"

#include <cstdint>

namespace OV::Game {

[[noreturn]] void FatalAiError(const char* message);
void IssueAiActorCommand(AiActorState* state, int32_t intent);
int32_t ChooseMovementAction(AiActorState* state);
// 1 when the segment meets the terrain.
int32_t AiSegmentMeetsTerrain(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1);
int32_t GetAiTileHeight(int32_t x, int32_t z);
void ClearRoomAiEventBit(int32_t n);
// The movement side's steps that the behaviours end in; 1 when the step was taken.
int32_t StepAiApproach(AiActorState* state, int32_t mode);
int32_t StepAiTracking(AiActorState* state, int32_t actorId);
void StepAiWander(AiActorState* state, uint32_t startTile, int32_t radius);
void StepAiPatrol(AiActorState* state);
void StepAiStuck(AiActorState* state);
void StepAiFlee(AiActorState* state, int32_t mode);
void StepAiTowardDestination(AiActorState* state);
void TurnAiTowardPlayer(AiActorState* state);
void StartAiHitReaction(AiActorState* state);
void StartAiEngageStep(AiActorState* state);
void MoveAiToAttackTile(AiActorState* state, int32_t tileClass);
void PlaceAiBetween(AiActorState* state, uint32_t partnerTile, int32_t angle, int32_t distance);

}  // namespace OV::Game
