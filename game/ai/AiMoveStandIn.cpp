/*
 * Gives the thinking side a movement side to call: the fatal reporter and the command door do real
 * work, while the steps and queries give fixed answers and leave the actor state untouched.
 */
#include "game/ai/AiMoveStandIn.h"

#include "core/Log.h"
#include "game/field/Actor.h"

#include <cstdlib>

namespace OV::Game {

// abort does not return, and the checks that call this rely on it: they go on to use the tested
// value without a return of their own.
void FatalAiError(const char* message) {
    Core::LogFormat(Core::LogLevel::Error, "ai", "{}", message);
    std::abort();
}

// The intent indexes kCodes, so intent 2 writes command 20. lastCommandIntent is recorded even
// when there is no actor to take the command.
void IssueAiActorCommand(AiActorState* state, int32_t intent) {
    if (state == nullptr || intent < 0 || intent > 17) FatalAiError("AI actor command intent is out of bounds");
    static constexpr uint8_t kCodes[18] = {2, 1, 20, 3, 4, 9, 10, 5, 6, 11, 12, 13, 14, 15, 16, 24, 17, 8};
    g_RoomAiHeader.lastCommandIntent = static_cast<uint32_t>(intent);
    if (state->actor == nullptr) return;
    state->actor->state = 128;
    state->actor->command = kCodes[intent];
    state->actor->commandArgument = state->commandTargetId;
}

int32_t ChooseMovementAction(AiActorState*) { return 0; }
int32_t AiSegmentMeetsTerrain(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
int32_t GetAiTileHeight(int32_t, int32_t) { return 0; }
void ClearRoomAiEventBit(int32_t) {}
int32_t StepAiApproach(AiActorState*, int32_t) { return 1; }
int32_t StepAiTracking(AiActorState*, int32_t) { return 1; }
void StepAiWander(AiActorState*, uint32_t, int32_t) {}
void StepAiPatrol(AiActorState*) {}
void StepAiStuck(AiActorState*) {}
void StepAiFlee(AiActorState*, int32_t) {}
void StepAiTowardDestination(AiActorState*) {}
void TurnAiTowardPlayer(AiActorState*) {}
void StartAiHitReaction(AiActorState*) {}
void StartAiEngageStep(AiActorState*) {}
void MoveAiToAttackTile(AiActorState*, int32_t) {}
void PlaceAiBetween(AiActorState*, uint32_t, int32_t, int32_t) {}

}  // namespace OV::Game
