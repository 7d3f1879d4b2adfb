#pragma once
// The actor table operations: lookups by slot, model id and script id, the chain of
// active actors, the display and state-flag words, pausing and enabling, the
// per-actor queries and setters, collapse, release of a slot and the movement
// command store. Ids 0..15 are actor slots; model ids run 0..16. An id without a
// model falls back, for ids 0..15, to the gimmick of the same index.

#include "game/base/Actor.h"
#include "render/gte/GeometryTypes.h"

#include <cstdint>

namespace OV::Game {

// Link walks follow ids set by scripts: a walk longer than the model table ends
// (logged) instead of looping on a cycle.
inline constexpr int kMaxLinkSteps = kActorModelCount;

Actor* GetActor(int32_t slot);               // null outside 0..15 or for an empty slot
ActorModel* GetActorModel(int32_t id);       // null outside 0..16 or without a model
Gimmick* GetGimmick(int32_t id);             // null outside 0..15 or without a gimmick
ActorStats* GetActorStats(int32_t slot);     // null without an actor or stats
// Whether slot 0..15 holds an actor (false outside the table for both).
bool IsActorSlotOccupied(int32_t slot);
bool IsActorSlotEmpty(int32_t slot);

// The chain of active actors behind the player.
bool LinkActorIntoChain(Actor* actor);
bool UnlinkActorFromChain(Actor* actor);

int32_t FindActorSlotByScriptId(int32_t scriptId);  // 1 when none matches
int32_t CountActorsOfKind(int32_t kind);
int32_t GetActorRetainFlag(int32_t slot);
int32_t GetActorHpPercent(int32_t slot);
void RestoreActorFully(int32_t slot);
void SetActorCombatKind(int32_t slot, int32_t hostile);
void SetActorPaused(int32_t slot, int32_t resume);
void SetAllEnemiesPaused(int32_t resume);

uint32_t GetActorStateFlags(int32_t id);
void SetActorDisplayFlags(int32_t id, uint32_t word);
void ShowActor(int32_t id);
void HideActor(int32_t id);
void ShowAllActors();
void HideAllActors();
void ResumeAllActors();
void PauseAllActors();

void SetActorModelLink(int32_t id, int32_t linkedId, const int32_t* linkWords);
void AttachActorToParent(int32_t id, int32_t parentId, int32_t joint);
int32_t CheckActorParentLoaded(int32_t id);
int32_t GetObjectPosition(int32_t id, ObjectPosition* out);
uint32_t GetActorPackedPosition(int32_t id, int32_t kind, uint32_t* out);
int32_t FindNearestActorAhead(int32_t id, int32_t range, int32_t heightBand);
// The signed angle (-2048..2048) from a model's facing to a point.
int32_t BearingFromFacing(const ActorModel& model, int32_t x, int32_t z);

void ResetActorModelState(int32_t id);
void ClearRoomActorState();
void CollapseActor(int32_t id, const void* point, int32_t play);

void SetActorMovementCommand(int32_t id, uint32_t target, int32_t speed);
void SetActorMovementCommandPacked(int32_t id, uint32_t target, int32_t speed, int32_t facing);
void SetActorSpin(int32_t id, int32_t speed);
void RefreshEquipmentModelShade(int32_t id);
void SetWeaponModelFlag(int32_t id, int32_t flag, uint32_t value);
void SetModelScaleAll(const int16_t* scalePair);  // 8 halfwords
int32_t SetActorHighlightBit(int32_t id, int32_t n);
int32_t ClearActorHighlightBit(int32_t id, int32_t n);
int32_t GetActorLightOffset(int32_t id, uint8_t* out);
int32_t SetActorLightOffset(int32_t id, const uint8_t* offsets);
int32_t GetActorFixedLight(int32_t id, uint8_t* out);
int32_t SetActorFixedLight(int32_t id, const uint8_t* colour);
int32_t FindLinkedChainEnd(int32_t id, int32_t mode);
int32_t ReleaseActorSlot(int32_t slot, int32_t flag);

// Small accessors the field modes use: a model's facing (0 without one), the battle
// stance bit, HP (0 without stats; the setter ignores an actor without stats) and
// the weapon class (0 for an empty slot).
int32_t GetActorFacing(int32_t id);
bool IsActorWeaponDrawn(int32_t slot);
int32_t GetActorHp(int32_t slot);
void SetActorHp(int32_t slot, int32_t hp);
int32_t GetActorWeaponClass(int32_t slot);

// The per-frame actor pass: every shown model steps its textures, animation and
// skeleton and is drawn (attached ones on their parent's limb), then the weapon and
// shield instances on their joints, then the gimmicks.
void UpdateAndDrawActors(const Render::Matrix4096& view);
// Drawn frames counted by the gimmick step of the actor pass.
extern int32_t g_GimmickDrawFrames;

// All 16 actor slots empty (in-game start).
void ResetActorTables();
// The model, equipment and gimmick tables and the player pointer cleared (in-game
// start: the heap they pointed into has just been made anew).
void ResetModelAndActorTables();

// The global model scale pair that SetModelScaleAll stores (its fourth halfword is
// the scale the models take).
extern std::array<int16_t, 8> g_ModelScalePair;

// Event actor operations: a setting value (opcode 0x1E), a model placement at a point
// (0x2E; relative: added to the actor's position) and a preset (0x71).
void ApplyEventActorSetting(int32_t slot, int32_t value);
void PlaceActorModel(int32_t slot, int32_t x, int32_t y, int32_t z, int32_t relative);
void ApplyActorPreset(int32_t slot, int32_t preset);

void ResetActorsState();

}  // namespace OV::Game
