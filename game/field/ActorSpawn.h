#pragma once
// Actor creation: room enemies from the zone's enemy records, model actors, actors
// spawned by event scripts, object actors and the player. Each allocates an actor
// block, fills the header and the stats, queues the model, equipment and animation
// loads, waits for the queue where the caller needs the actor at once, and binds the
// actor's AI.

#include "game/base/Actor.h"

#include <array>
#include <cstdint>

namespace OV::Game {

// Weapon class thresholds: ten ascending values. A value of 0 is class 10; otherwise
// the class is the number of the first threshold the value does not exceed, and 10
// beyond the ninth.
extern std::array<uint16_t, 10> g_WeaponClassThresholds;
int32_t WeaponClassFromValue(uint32_t value);

// The enemy model file kept between the enemies of one zone file (one at a time).
struct EnemyModelFileCache {
    uint8_t* data;
    uint32_t size;
    int32_t index;  // -1: none
};
extern EnemyModelFileCache g_EnemyModelFile;
// Frees the cached enemy model file.
void FreeZoneActorModelBuffer();

// The block of an actor: cleared, its record pointers set, entered in the tables.
// Null (logged) when the heap has no room.
Actor* AllocateActorBlock(int32_t slot, int32_t blockKind);

Actor* SpawnEnemyActor(int32_t slot, const uint8_t* placement, const uint8_t* enemy, int32_t options);
Actor* CreateModelActor(int32_t slot, int32_t modelId, int32_t weaponModel, int32_t shieldModel,
                        int32_t weaponVariant, int32_t shieldVariant, uint32_t position, int32_t options);
void FinishModelActor(Actor* actor, int32_t modelId, int32_t options);
Actor* SpawnModelActor(int32_t slot, int32_t modelId, int32_t weaponModel, int32_t shieldModel,
                       int32_t weaponVariant, int32_t shieldVariant, uint32_t position, int32_t options);
int32_t SpawnScriptActor(int32_t slot, int32_t modelId, uint32_t position);
Actor* SpawnObjectActor(int32_t slot, int32_t modelId, uint32_t position, int32_t parameter);
Actor* RebuildPlayerActor();

void InitActorFromEnemyRecord(int32_t slot, const EnemyRecord& enemy, int32_t headerA, int32_t headerB,
                              int32_t options, int32_t randomise);
void BuildEnemyStats(int32_t slot, ActorStats* stats, const EnemyRecord& enemy, int32_t randomise);
void InitDefaultActorStats(int32_t slot, int32_t modelId, int32_t headerA, int32_t headerB, int32_t options);
void InitObjectActorStats(int32_t slot, int32_t kind);

void PlaceActorOnTile(int32_t id, uint32_t position, int32_t height, int32_t mask);

void LoadActorEquipmentModels(int32_t slot, int32_t weaponModel, int32_t shieldModel);
void LoadActorEquipmentFromStats(int32_t slot);
int32_t QueueEquipmentModelLoad(int32_t slot, int32_t equipmentSlot, int32_t modelId, int32_t joint, int32_t variant);
int32_t QueueActorModelLoad(int32_t slot, int32_t modelId, uint32_t position, int32_t parent, int32_t joint);
int32_t QueueScriptModelLoad(int32_t modelId);
int32_t ScriptFindFreeModelLoadSlot();
int32_t ScriptModelLoadBusy();
int32_t ScriptReleaseActor(int32_t slot);

// The enemy record the player's header and stats start from, and the name and
// identity object actors take.
extern EnemyRecord g_DefaultPlayerRecord;
extern std::array<uint8_t, 24> g_DefaultObjectIdentity;
// Actor ids the AI tracks (bit n: id n).

// A placement actor made from its own position bytes (definition 127).
Actor* SpawnPositionActor(int32_t slot, uint32_t position, int32_t flags);

void ResetActorSpawnState();

}  // namespace OV::Game
