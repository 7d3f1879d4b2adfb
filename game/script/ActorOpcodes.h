#pragma once
// Actor opcodes: scripts spawn, release, show, move, turn, animate, light and equip
// the room's actors, read their positions into script flags and wait for them. The
// actor services do the work; the handlers decode operands, resolve actor references
// (only actor slots reach the services) and mark every actor they move or turn, so
// that its motion is reset when the event ends.

#include "content/ModuleData.h"
#include "game/script/EventScript.h"

#include <cstdint>
#include <initializer_list>
#include <span>

namespace OV::Game {

// Animation bank bases (by bank byte / 64) and stance words (battle-module tables).
extern uint8_t g_AnimationBankBases[4];
inline constexpr int32_t kStanceTableEntries = 121;
extern uint32_t g_StanceTable[kStanceTableEntries];

// The actors a group operand selects: 0x2000 | n several (0x2003: the occupied slots
// of kind 4, any other: every occupied slot), else the one resolved actor.
struct EventActorList {
    uint8_t count;
    uint8_t cursor;
    uint8_t slots[17];
};
void CollectEventActors(uint16_t group, EventActorList* list);
// The next slot of the list, or 1 (no actor) once it is empty.
int32_t NextEventActor(EventActorList* list);

// For every occupied actor slot 1..16: display bit 0 set (on) or cleared; then all
// enemies paused or resumed.
void SetActorsHidden(int32_t on);

// The screen angle from a point left of the screen ({-1000, 0}) to the actor's joint 1,
// stored in the record with that point and returned.
struct JointScreenAngle {
    int16_t x, y, angle;
};
int16_t GetActorJointScreenAngle(int32_t slot, JointScreenAngle* out);

std::span<const EventOpcodeRow> ActorOpcodeRows();

// Hands each actor service the handlers call, by name and arguments, to the test seam.
void ObserveEventActorCall(const char* service, std::initializer_list<int32_t> arguments);

EventOpcodeFunction EventOpActorSetting;
EventOpcodeFunction EventOpStoreActorTile;
EventOpcodeFunction EventOpSpawnActor;
EventOpcodeFunction EventOpWalkToTile;
EventOpcodeFunction EventOpAnimateActor;
EventOpcodeFunction EventOpActorDisplay;
EventOpcodeFunction EventOpActorSounds;
EventOpcodeFunction EventOpMoveToTile;
EventOpcodeFunction EventOpMoveToPoint;
EventOpcodeFunction EventOpFaceTile;
EventOpcodeFunction EventOpSlideToPoint;
EventOpcodeFunction EventOpAttachActor;
EventOpcodeFunction EventOpWalkToPoint;
EventOpcodeFunction EventOpTurnActor;
EventOpcodeFunction EventOpFaceActor;
EventOpcodeFunction EventOpFacePoint;
EventOpcodeFunction EventOpPlaceActorModel;
EventOpcodeFunction EventOpReleaseActors;
EventOpcodeFunction EventOpWaitActorState;
EventOpcodeFunction EventOpActorLight;
EventOpcodeFunction EventOpQueueActorAnimation;
EventOpcodeFunction EventOpMoveWithSpeed;
EventOpcodeFunction EventOpLookAtPoint2D;
EventOpcodeFunction EventOpAnimateActorFrom;
EventOpcodeFunction EventOpQueueActorAnimationAt;
EventOpcodeFunction EventOpSetIdleAnimation;
EventOpcodeFunction EventOpLookAtActor;
EventOpcodeFunction EventOpLookAtPoint;
EventOpcodeFunction EventOpLoadAnimations;
EventOpcodeFunction EventOpWaitModelLoads;
EventOpcodeFunction EventOpRetireAnimationBank;
EventOpcodeFunction EventOpSelectAnimationBank;
EventOpcodeFunction EventOpLinkActorModel;
EventOpcodeFunction EventOpSetStance;
EventOpcodeFunction EventOpWeaponAnimation;
EventOpcodeFunction EventOpPauseEnemies;
EventOpcodeFunction EventOpRestoreActor;
EventOpcodeFunction EventOpLoadEquipment;
EventOpcodeFunction EventOpShadePulse;
EventOpcodeFunction EventOpActorHook;
EventOpcodeFunction EventOpActorPreset;
EventOpcodeFunction EventOpRoomVariant;
EventOpcodeFunction EventOpStoreActorBearing;
EventOpcodeFunction EventOpPauseActors;
EventOpcodeFunction EventOpConsumeItem;
EventOpcodeFunction EventOpStoreActorDistance;
EventOpcodeFunction EventOpGiveLoot;
void EmptyActorHook();
// The console address of every handler and helper of the family.
std::span<const Content::ConsoleAddressRecord> ActorOpcodeAddressRows();

void ResetActorOpcodesState();

}  // namespace OV::Game
