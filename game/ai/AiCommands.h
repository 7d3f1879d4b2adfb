#pragma once
// The AI's one door to the actors' motion: every movement or action decision ends in
// one command intent (0..17) that is written into the actor's command block, which the
// actor's motion code carries out in the next frames.

#include "game/ai/AiRecords.h"

#include <cstdint>

namespace OV::Game {

struct Actor;

// Command intents.
enum AiIntent : int32_t {
    kIntentStop = 0,
    kIntentTurnTo = 3,
    kIntentTurn = 4,
    kIntentWalkDirection = 5,
    kIntentWalkToDestination = 6,
    kIntentWalkAngle = 7,
    kIntentGlide = 8,
    kIntentClimbWalk = 9,
    kIntentClimbRun = 10,
    kIntentLand = 11,
    kIntentTakeOff = 12,
    kIntentJump = 13,
    kIntentStep = 14,
    kIntentAttack = 15,
    kIntentLookTurn = 16,
    kIntentWait = 17,
};
inline constexpr uint8_t kActorCommandPending = 128;

void IssueAiActorCommand(AiActorState* state, int32_t intent);
void IssueAiWalkCommand(AiActorState* state, Actor* actor, int32_t angle);
// The model's turn offset word, added to its facing.
int32_t AiModelTurnOffset(const ActorModel* model);

}  // namespace OV::Game
