#pragma once
// Stand-in for the actors, their models and their movement until those land: one
// player with the state a test gives it, and an actor pass that draws nothing.

#include "render/gte/GeometryTypes.h"

#include <cstdint>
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
    // The room's creation calls, in order; each fills its actor table slot with a
    // stand-in actor (released slots are cleared).
    struct Spawn {
        int32_t slot, kind;  // kind 0: model actor, 1: zone actor definition, 2: actor of a packed position
        int32_t definition, position, flags;
    };
    std::vector<Spawn> spawns;
    int32_t placements = 0, lastPlacementPosition = -1, slideX = 0, slideZ = 0, releases = 0, enemiesPaused = -1;
    int32_t shownAll = 0, zoneModelBufferFrees = 0;
    int8_t lightOffsets[16][3] = {};  // red, green, blue offsets of each actor's light
    int32_t lightOffsetCalls = 0;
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
// The light offsets (red, green, blue; 0 neutral) of an actor slot: 0, or -1 past slot 15.
int32_t SetActorLightOffset(int32_t actor, const int8_t offsets[3]);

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

// Actor creation and the actor table's slots.
// A model actor of the room's placements: type word, packed tile position and mode.
void* SpawnObjectActor(int32_t slot, int32_t typeWord, int32_t position, int32_t mode);
// A zone actor from the zone's definition (or, for definition 127, from a packed position).
struct ActorPlacement;
struct EnemyRecord;
void* SpawnEnemyActor(int32_t slot, const ActorPlacement* placement, const EnemyRecord* definition, int32_t flags);
void* SpawnPositionActor(int32_t slot, int32_t position, int32_t flags);
void FreeZoneActorModelBuffer();
void PlaceActorOnTile(int32_t actor, int32_t position, int32_t height, int32_t mode);
void SetActorSlideVector(int32_t actor, int32_t x, int32_t y, int32_t z);
void ReleaseActorSlot(int32_t slot, int32_t value);
void SetAllEnemiesPaused(int32_t paused);
void ShowAllActors();
void ResetActorsStandInState();

}  // namespace OV::Game
