#pragma once
// The movement steps the decisions and behaviours end in, over the movement side's
// navigation, locomotion and commands.

#include "game/ai/AiRecords.h"

#include <cstdint>

namespace OV::Game {

// Heads for the destination tile (the flight flag set for a flight).
void StepAiTowardDestination(AiActorState* state);
void StepAiFlee(AiActorState* state, int32_t mode);
// One frame of the stuck hold: detours are taken without the same-area rule.
void StepAiStuck(AiActorState* state);
// Turns toward the player (command target 0).
void TurnAiTowardPlayer(AiActorState* state);
// Starts the hit reaction that the decision pass plays out.
void StartAiHitReaction(AiActorState* state);
// Turns toward the command target to engage it.
void StartAiEngageStep(AiActorState* state);
// The first candidate's target tile becomes the destination.
void MoveAiToAttackTile(AiActorState* state, int32_t tileClass);
// The destination between a partner and a threat: distance from the partner's tile
// centre along the angle.
void PlaceAiBetween(AiActorState* state, uint32_t partnerTile, int32_t angle, int32_t distance);

}  // namespace OV::Game
