#pragma once
// Stand-in for the actors, their models and their movement until those land: one
// player with the state a test gives it, and an actor pass that draws nothing.

#include "render/gte/GeometryTypes.h"

#include <cstdint>
#include <string>
#include <vector>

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
    int32_t busy = 0;
    int32_t hp = 100;
    int32_t weaponClass = 0;
    // Calls seen (tests).
    int32_t movementInputs = 0, actorPasses = 0, modelQueueSteps = 0, halts = 0, stanceToggles = 0;
};
extern ActorsStandIn g_ActorsStandIn;

uint32_t GetActorStateFlags(int32_t actor);
const ObjectPosition* GetObjectPosition(int32_t actor);
int32_t GetActorFacing(int32_t actor);
bool IsActorWeaponDrawn(int32_t actor);
void HaltActorMotion(int32_t actor);
void HaltAllActors();
void HaltMovingActors();
void QueueAbilityModelLoad(int32_t actionId);
void ResumeAllActors();
void SetActorScriptControlFlags(int32_t actor, int32_t flags);
int32_t ApplyPlayerMovementInput();
int32_t UpdateActorLocomotion();
void SetActorMovementCommand(int32_t actor, int32_t a, int32_t b);
int32_t IsActorBusy(int32_t actor);
int32_t FindActorAhead(int32_t actor, int32_t range, int32_t angle);
void PlayInteractionPose(int32_t actor, int32_t pose);
void UpdateRoomObjectMotion();
int32_t GetActorHp(int32_t actor);
void SetActorHp(int32_t actor, int32_t hp);
int32_t GetActorWeaponClass(int32_t actor);

// The model drawing of the actor pass: root transforms, equipment on joints and crates.
// A model's linked second model id must name one of the 17 model table entries (0..16).
void SetActorRootTransform(const void* model);
void SetActorRootTransformUnscaled(const void* model);
void RenderAttachedModel(const void* instance, const Render::Matrix4096& joint);
void DrawGimmickModel(const void* gimmick, const Render::Matrix4096& view);

// The per-frame actor pass and the model-load queue.
void UpdateAndDrawActors(const Render::Matrix4096& view);
void ServiceModelLoadQueue();
void EndFrameModelRequestFlags();
void InitActorDrawState();
void ResetModelAndActorTables();
void ResetActorTables();

// Actor services the event scripts and room triggers call, until the actor operations
// land: slots 0..16 with what a test gives them (slot 0 is the player, always there,
// at the position above), and the operations called, in order, as "Name(arguments)".
struct StandInActorSlot {
    bool occupied = false;
    int32_t scriptId = -1;
    int32_t kind = 0;
    ObjectPosition position{};
    int32_t facing = 0;
    int32_t hpPercent = 100;
    int32_t retain = 0;
};
struct ActorServicesStandIn {
    StandInActorSlot slots[17];
    int32_t lowestGimmick = 0;  // FindLowestGimmickOnTile
    std::vector<std::string> calls;
};
extern ActorServicesStandIn g_ActorServicesStandIn;

bool IsActorSlotOccupied(int32_t slot);
// The slot of the actor carrying the script id; 1 when none does.
int32_t FindActorSlotByScriptId(int32_t scriptId);
int32_t CountActorsOfKind(int32_t kind);
int32_t GetActorHpPercent(int32_t slot);
int32_t GetActorRetainFlag(int32_t slot);
int32_t FindLowestGimmickOnTile(int32_t x, int32_t z);
void PlayActorAnimation(int32_t slot, int32_t animation, int32_t blend, int32_t delay);
void ResetActorMotion(int32_t slot);
void QueueScriptModelLoad(int32_t model);

void ResetActorsStandInState();

}  // namespace OV::Game
