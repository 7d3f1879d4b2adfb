#include "game/field/ActorsStandIn.h"

namespace OV::Game {

ActorsStandIn g_ActorsStandIn;

void HaltActorMotion(int32_t) { ++g_ActorsStandIn.halts; }
void HaltAllActors() { ++g_ActorsStandIn.halts; }
void HaltMovingActors() {}
void QueueAbilityModelLoad(int32_t) {}
int32_t ApplyPlayerMovementInput() {
    ++g_ActorsStandIn.movementInputs;
    return g_ActorsStandIn.movementResult;
}
int32_t UpdateActorLocomotion() { return g_ActorsStandIn.locomotionResult; }
int32_t IsActorBusy(int32_t) { return g_ActorsStandIn.busy; }
void PlayInteractionPose(int32_t, int32_t) {}
void UpdateRoomObjectMotion() {}
void RunActorScriptedMove(int32_t, ActorModel*) {}
void SetObjectSpeedLimits(int32_t, int32_t, int32_t) {}
void SetActorRootTransform(const void*) { ++g_ActorsStandIn.rootTransforms; }
void SetActorRootTransformUnscaled(const void*) {}
void RenderAttachedModel(const void*, const Render::Matrix4096&) { ++g_ActorsStandIn.attachedModelsDrawn; }
void DrawGimmickModel(const void*, const Render::Matrix4096&) { ++g_ActorsStandIn.gimmicksDrawn; }

void ServiceModelLoadQueue() { ++g_ActorsStandIn.modelQueueSteps; }
void EndFrameModelRequestFlags() {}
void InitActorDrawState() {}

void ResetActorsStandInState() { g_ActorsStandIn = ActorsStandIn{}; }

}  // namespace OV::Game
