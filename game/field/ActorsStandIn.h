#pragma once
// Stand-in for the actors' movement until it lands: locomotion and the player's walk
// answer what a test gives them. The model drawing calls of the actor pass go to the
// actor model renderer (the calls are counted for the pass's tests); room objects draw
// nothing yet.

#include "game/field/ActorAnimation.h"
#include "game/field/Actors.h"
#include "game/field/ModelLoader.h"
#include "render/gte/GeometryTypes.h"

#include <cstdint>

namespace OV::Game {

struct ActorsStandIn {
    int32_t movementResult = 1;     // ApplyPlayerMovementInput: 0 when the player is idle
    int32_t locomotionResult = 0;   // UpdateActorLocomotion
    // Calls seen (tests).
    int32_t movementInputs = 0;
    int32_t rootTransforms = 0, attachedModelsDrawn = 0, gimmicksDrawn = 0;
    int32_t positionSpawns = 0, lastSpawnSlot = -1, slideX = 0, slideZ = 0;
    uint32_t lastSpawnPosition = 0;
};
extern ActorsStandIn g_ActorsStandIn;

void HaltMovingActors();
void QueueAbilityModelLoad(int32_t actionId);
int32_t ApplyPlayerMovementInput();
int32_t UpdateActorLocomotion();
void PlayInteractionPose(int32_t actor, int32_t pose);
void UpdateRoomObjectMotion();
void RunActorScriptedMove(int32_t actor, ActorModel* model);
// The walk and run speed limits of an actor's motion (4.12 fixed point).
void SetObjectSpeedLimits(int32_t actor, int32_t walk, int32_t run);

// The model drawing of the actor pass: root transforms, equipment on joints and crates.
// A model's linked second model id must name one of the 17 model table entries (0..16).
void SetActorRootTransform(const void* model);
void SetActorRootTransformUnscaled(const void* model);
void RenderAttachedModel(const void* instance, const Render::Matrix4096& joint);
void DrawGimmickModel(const void* gimmick, const Render::Matrix4096& view);

void EndFrameModelRequestFlags();
void InitActorDrawState();

// The placement actor made from its own position bytes (no zone definition), and the
// player's slide into the room; the creation code has no entry for either yet.
void* SpawnPositionActor(int32_t slot, uint32_t position, int32_t flags);
void SetActorSlideVector(int32_t actor, int32_t x, int32_t y, int32_t z);
void ResetActorsStandInState();

}  // namespace OV::Game
