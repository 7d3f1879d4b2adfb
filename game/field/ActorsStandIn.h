#pragma once
// Stand-in for the actor models and the actors' movement until those land: motion
// halts, locomotion and the player's walk answer what a test gives them, and the
// model drawing calls of the actor pass do nothing.

#include "game/field/Actors.h"
#include "render/gte/GeometryTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace OV::Game {

struct ActorsStandIn {
    int32_t movementResult = 1;     // ApplyPlayerMovementInput: 0 when the player is idle
    int32_t locomotionResult = 0;   // UpdateActorLocomotion
    int32_t busy = 0;
    // Calls seen (tests).
    int32_t movementInputs = 0, modelQueueSteps = 0, halts = 0;
    int32_t rootTransforms = 0, attachedModelsDrawn = 0, gimmicksDrawn = 0;
};
extern ActorsStandIn g_ActorsStandIn;

void HaltActorMotion(int32_t actor);
void HaltAllActors();
void HaltMovingActors();
void QueueAbilityModelLoad(int32_t actionId);
int32_t ApplyPlayerMovementInput();
int32_t UpdateActorLocomotion();
int32_t IsActorBusy(int32_t actor);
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

// The model-load queue.
void ServiceModelLoadQueue();
void EndFrameModelRequestFlags();
void InitActorDrawState();

// Actor operations the event scripts call that are not built yet: each records its
// call, in order, as "Name(arguments)"; the joint queries answer what a test gives them.
struct ActorServicesStandIn {
    std::vector<std::string> calls;
    int32_t bankRetireWaits = 0;  // RetireSharedAnimationBank answers -1 this many times
    int32_t jointScreen[2] = {};  // GetActorJointScreenPosition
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
void SetActorNextAnimation(int32_t slot, int32_t animation, int32_t blend, int32_t frame);
void MoveActorWithSpeed(int32_t slot, int32_t x, int32_t y, int32_t z, int32_t speed);
void AimActorAtPoint(int32_t slot, int32_t x, int32_t y, int32_t z, int32_t speed);
void SetActorLookTarget(int32_t slot, int32_t target, int32_t x, int32_t y, int32_t z, int32_t speed, int32_t scale);
void PlayActorAnimationFrom(int32_t slot, int32_t animation, int32_t blend, int32_t frame);
void SetActorIdleAnimation(int32_t slot, int32_t animation);
void QueueActorAnimationLoad(int32_t bank, int32_t id);
void QueueActorAnimationLoadVariant(int32_t bank, int32_t id, int32_t variant);
void QueueSharedAnimationLoad(int32_t bank, int32_t id, int32_t variant);
void ReleaseSharedAnimationSlot(int32_t slot);
void SelectSharedAnimationBank(int32_t bank);
void PlayActorWeaponAnimation(int32_t slot, int32_t animation);
void SetActorShadePulse(int32_t slot, int32_t rate);
void ApplyActorPreset(int32_t slot, int32_t preset);
void ResetActorMotion(int32_t slot);
// Negative while the bank cannot be retired yet.
int32_t RetireSharedAnimationBank(int32_t bank);
// A joint's world matrix by joint id (false without a model), and where it projects.
bool GetActorJointMatrixById(int32_t slot, int32_t joint, Render::Matrix4096* out);
void GetActorJointScreenPosition(const Render::Matrix4096& joint, int32_t* x, int32_t* y);

void ResetActorsStandInState();

}  // namespace OV::Game
