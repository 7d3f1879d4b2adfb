#pragma once
// Stand-in for the actors, their models and their movement until those land: one
// player with the state a test gives it, and an actor pass that draws nothing.

#include "game/field/ActorAnimation.h"
#include "render/gte/GeometryTypes.h"

#include <cstdint>

namespace OV::Game {

struct ObjectPosition {
    int16_t x, y, z;  // world units; y grows downwards
};

struct ActorsStandIn {
    uint32_t playerFlags = 1;
    bool weaponDrawn = false;
    int32_t facing = 0;
    ObjectPosition position{64, 0, 64};
    int32_t movementResult = 1;     // ApplyPlayerMovementInput: 0 when the player is idle
    int32_t locomotionResult = 0;   // UpdateActorLocomotion
    int32_t actorAhead = -1;        // an actor of kind 4 in front of the player
    int32_t hp = 100;
    int32_t weaponClass = 0;
    // Calls seen (tests).
    int32_t movementInputs = 0, actorPasses = 0, modelQueueSteps = 0, stanceToggles = 0;
};
extern ActorsStandIn g_ActorsStandIn;

uint32_t GetActorStateFlags(int32_t actor);
const ObjectPosition* GetObjectPosition(int32_t actor);
int32_t GetActorFacing(int32_t actor);
bool IsActorWeaponDrawn(int32_t actor);
void HaltMovingActors();
void QueueAbilityModelLoad(int32_t actionId);
void ResumeAllActors();
void SetActorScriptControlFlags(int32_t actor, int32_t flags);
int32_t ApplyPlayerMovementInput();
int32_t UpdateActorLocomotion();
void SetActorMovementCommand(int32_t actor, int32_t a, int32_t b);
int32_t FindActorAhead(int32_t actor, int32_t range, int32_t angle);
void PlayInteractionPose(int32_t actor, int32_t pose);
void UpdateRoomObjectMotion();
int32_t GetActorHp(int32_t actor);
void SetActorHp(int32_t actor, int32_t hp);
int32_t GetActorWeaponClass(int32_t actor);

// The actor table operations the model loader calls: the model reset, attaching to a
// parent's bone and placing on a tile (the least of them: fields set, nothing played).
void ResetActorModelState(int32_t id);
void AttachActorToParent(int32_t id, int32_t parentId, int32_t joint);
void PlaceActorOnTile(int32_t id, uint32_t packedPosition, int32_t height, int32_t mask);

// The per-frame actor pass and the model-load queue.
void UpdateAndDrawActors(const Render::Matrix4096& view);
void EndFrameModelRequestFlags();
void InitActorDrawState();
void ResetModelAndActorTables();
void ResetActorTables();

void ResetActorsStandInState();

}  // namespace OV::Game
