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
    int32_t busyModelLoads = 0;     // ScriptFindFreeModelLoadSlot answers 1 this many times
    int32_t bankRetireWaits = 0;    // RetireSharedAnimationBank answers -1 this many times
    uint32_t stateFlags[17] = {};   // GetActorStateFlags of slots 1..16
    uint32_t displayFlags[17] = {};
    int32_t jointScreen[2] = {};  // GetActorJointScreenPosition
    std::vector<std::string> calls;
};
extern ActorServicesStandIn g_ActorServicesStandIn;

bool IsActorSlotOccupied(int32_t slot);
// The slot of the actor carrying the script id; 1 when none does.
int32_t FindActorSlotByScriptId(int32_t scriptId);
int32_t CountActorsOfKind(int32_t kind);
bool IsActorOfKind(int32_t slot, int32_t kind);
int32_t GetActorHpPercent(int32_t slot);
int32_t GetActorRetainFlag(int32_t slot);
int32_t FindLowestGimmickOnTile(int32_t x, int32_t z);
void PlayActorAnimation(int32_t slot, int32_t animation, int32_t blend, int32_t delay);
void ResetActorMotion(int32_t slot);
void QueueScriptModelLoad(int32_t model);
// Records one call as "Name(arguments)" (other stand-ins use it too).
void RecordStandInCall(const std::string& line);
void ApplyEventActorSetting(int32_t slot, int32_t value);
void SpawnScriptActor(int32_t slot, int32_t model, uint32_t spawnWord);
void SlideActorToPoint(int32_t slot, int32_t x, int32_t y, int32_t z, int32_t speed);
void ClearActorModelMotion(int32_t slot);
void SetActorEnabled(int32_t slot, int32_t on);
void SetActorDisplayFlags(int32_t slot, int32_t flags);
void RefreshEquipmentModelShade(int32_t slot);
void ConfigureActorSounds(int32_t slot, int32_t a, int32_t b, int32_t c, int32_t d);
void MoveActorToTile(int32_t slot, uint32_t tile, int32_t speed, int32_t turn);
void MoveActorToPoint(int32_t slot, int32_t x, int32_t y, int32_t z, int32_t facing, int32_t speed, int32_t turn);
void SetActorTileTarget(int32_t slot, int32_t x, int32_t layer, int32_t z, int32_t turn);
void AttachActorToParent(int32_t slot, int32_t parent, int32_t a, int32_t b);
void CheckActorParentLoaded(int32_t slot);
void TurnActorToAngle(int32_t slot, int32_t angle, int32_t turn);
void TurnActorBy(int32_t slot, int32_t delta, int32_t turn);
void TurnActorTowardPoint(int32_t slot, uint32_t point, int32_t turn);
void PlaceActorModel(int32_t slot, int32_t x, int32_t y, int32_t z, int32_t relative);
void ScriptReleaseActor(int32_t slot);
void SetActorFixedLight(int32_t slot, int32_t on, int32_t r, int32_t g, int32_t b);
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
void SetActorModelLink(int32_t slot, int32_t on, uint32_t link, int32_t r, int32_t g, int32_t b);
void PlayActorWeaponAnimation(int32_t slot, int32_t animation);
void SetAllEnemiesPaused(int32_t on);
void RestoreActorFully(int32_t slot);
void LoadActorEquipmentFromStats(int32_t slot);
void LoadActorEquipmentModels(int32_t slot, int32_t equipment, int32_t option);
void SetActorShadePulse(int32_t slot, int32_t rate);
void ApplyActorPreset(int32_t slot, int32_t preset);
void SetActorPaused(int32_t slot, int32_t on);
// Positive while a model-load slot is busy.
int32_t ScriptFindFreeModelLoadSlot();
// Negative while the bank cannot be retired yet.
int32_t RetireSharedAnimationBank(int32_t bank);
uint32_t GetActorDisplayFlags(int32_t slot);
// A joint's world matrix by joint id (false without one), and where it projects on screen.
bool GetActorJointMatrixById(int32_t slot, int32_t joint, Render::Matrix4096* out);
void GetActorJointScreenPosition(const Render::Matrix4096& joint, int32_t* x, int32_t* y);


void ResetActorsStandInState();

}  // namespace OV::Game
