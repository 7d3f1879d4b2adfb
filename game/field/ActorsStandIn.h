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
#include <string>
#include <vector>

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
// Actor operations the event scripts call that are not built yet: each records its
// call, in order, as "Name(arguments)".
struct ActorServicesStandIn {
    std::vector<std::string> calls;
};
extern ActorServicesStandIn g_ActorServicesStandIn;

void RecordStandInCall(const std::string& line);
void ApplyEventActorSetting(int32_t slot, int32_t value);
void SlideActorToPoint(int32_t slot, int32_t x, int32_t y, int32_t z, int32_t speed);
void ClearActorModelMotion(int32_t slot);
void MoveActorToTile(int32_t slot, uint32_t tile, int32_t speed, int32_t turn);
void MoveActorToPoint(int32_t slot, int32_t x, int32_t y, int32_t z, int32_t facing, int32_t speed, int32_t turn);
void SetActorTileTarget(int32_t slot, int32_t x, int32_t layer, int32_t z, int32_t turn);
void TurnActorToAngle(int32_t slot, int32_t angle, int32_t turn);
void TurnActorBy(int32_t slot, int32_t delta, int32_t turn);
void TurnActorTowardPoint(int32_t slot, uint32_t point, int32_t turn);
void PlaceActorModel(int32_t slot, int32_t x, int32_t y, int32_t z, int32_t relative);
void MoveActorWithSpeed(int32_t slot, int32_t x, int32_t y, int32_t z, int32_t speed);
void AimActorAtPoint(int32_t slot, int32_t x, int32_t y, int32_t z, int32_t speed);
void SetActorIdleAnimation(int32_t slot, int32_t animation);
void QueueActorAnimationLoadVariant(int32_t bank, int32_t id, int32_t variant);
void ReleaseSharedAnimationSlot(int32_t slot);
void PlayActorWeaponAnimation(int32_t slot, int32_t animation);
void SetActorShadePulse(int32_t slot, int32_t rate);
void ApplyActorPreset(int32_t slot, int32_t preset);
void ResetActorMotion(int32_t slot);

void ResetActorsStandInState();

}  // namespace OV::Game
