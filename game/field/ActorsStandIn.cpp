#include "game/field/ActorsStandIn.h"

#include "game/field/ActorRenderer.h"

namespace OV::Game {

ActorsStandIn g_ActorsStandIn;

void HaltMovingActors() {}
void QueueAbilityModelLoad(int32_t) {}
int32_t ApplyPlayerMovementInput() {
    ++g_ActorsStandIn.movementInputs;
    return g_ActorsStandIn.movementResult;
}
int32_t UpdateActorLocomotion() { return g_ActorsStandIn.locomotionResult; }
void PlayInteractionPose(int32_t, int32_t) {}
void UpdateRoomObjectMotion() {}
void RunActorScriptedMove(int32_t, ActorModel*) {}
void SetObjectSpeedLimits(int32_t, int32_t, int32_t) {}
void SetActorRootTransform(const void* model) {
    ++g_ActorsStandIn.rootTransforms;
    SetActorRootTransform(static_cast<const ActorModel*>(model));
}
void SetActorRootTransformUnscaled(const void* model) {
    SetActorRootTransformUnscaled(static_cast<const ActorModel*>(model));
}
void RenderAttachedModel(const void* instance, const Render::Matrix4096& joint) {
    ++g_ActorsStandIn.attachedModelsDrawn;
    RenderAttachedModel(static_cast<const EquipmentModel*>(instance), joint);
}
void DrawGimmickModel(const void*, const Render::Matrix4096&) { ++g_ActorsStandIn.gimmicksDrawn; }

void EndFrameModelRequestFlags() {}
void InitActorDrawState() {}

void* SpawnPositionActor(int32_t slot, uint32_t position, int32_t) {
    ++g_ActorsStandIn.positionSpawns;
    g_ActorsStandIn.lastSpawnSlot = slot;
    g_ActorsStandIn.lastSpawnPosition = position;
    return nullptr;
}
void SetActorSlideVector(int32_t, int32_t x, int32_t, int32_t z) {
    g_ActorsStandIn.slideX = x;
    g_ActorsStandIn.slideZ = z;
}

void ResetActorsStandInState() { g_ActorsStandIn = ActorsStandIn{}; }

}  // namespace OV::Game
