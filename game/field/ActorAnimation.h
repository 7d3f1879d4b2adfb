#pragma once
// Animation sequences: resolving an animation id to a sequence of the actor's banks,
// binding it into the target pose, the event stream every sequence carries, undoing
// its model-data changes, and the skeleton update that steps and blends the poses.
// Banks and their streams come from the disc: every offset is bounded by its bank.

#include "game/base/Actor.h"

#include <array>
#include <cstdint>

namespace OV::Game {

// A sequence found in a bank: the bank (its sequence data) and the header's offset.
struct AnimationRef {
    const uint8_t* bank;
    uint32_t bankBytes;
    uint32_t header;  // offset of the header from the bank start
    uint8_t headerIndex;
};

// The bank and header of `id` for the model; false (out cleared) when it resolves to
// nothing: ids 200, 201, a missing bank, an index beyond the bank's count, table entry
// 255 or a header outside the bank. Records the header index found.
bool ResolveActorAnimation(const ActorModel* model, int32_t id, AnimationRef* out);
// The sequence bound to the current animation (see the bound bank and index).
bool LookupBoundAnimation(const ActorModel* model, AnimationRef* out);

int32_t PlayActorAnimation(int32_t id, int32_t animation, int32_t reserved, int32_t blend);
int32_t PlayActorAnimationFrom(int32_t id, int32_t animation, int32_t blend, int32_t frames);
int32_t SetActorNextAnimation(int32_t id, int32_t animation, int32_t blend, int32_t delay);
void BindAnimationSequence(ActorModel& model, ActorPose& pose);
// Mode 0 every event, 1 the pose and model events only, 2 the unwind (model-data bends
// subtracted), 3 nothing (returns the next event frame at the hit frame). Returns the
// next event frame or 0.
int32_t RunAnimationEvents(ActorModel& model, ActorPose& pose, int32_t mode);
int32_t UnwindActorSequence(ActorModel& model);
void SetRootMotionBase(ActorModel& model, int32_t blend);
void SetActorAnimationLocked(int32_t id, int32_t flag);

// The key streams: stands in for their decoding, which is not known. Each entry is held
// at the start value the binding gave it (the models do not animate between keys); the
// elapsed frame advances by the sequence step and the pose flags mark the end.
void StepActorPoseAngles(ActorModel& model, ActorPose& pose, int32_t mode);
// Once a frame per actor: steps the target pose, then blends the current pose to it.
void UpdateActorSkeleton(ActorModel& model);
void BlendActorPoses(ActorPose& out, const ActorPose& target, int32_t limbs, int32_t a, int32_t b);

// Bank loads through the model load queue: the actor's bank `set` (kind 7 type 0), a
// shared bank from file `set` (type 1, or type 2 with its image on VRAM page
// `parameter`). The queue index, or -1 when the queue is full or the id is bad.
int32_t QueueActorAnimationLoad(int32_t id, int32_t set);
int32_t QueueSharedAnimationLoad(int32_t bank, int32_t set, int32_t parameter);
// A shared bank (1..3) from file `set` as the load variant 1 (kind 7 type 1, the
// parameter in the link byte); the queue index, or -1.
int32_t QueueActorAnimationLoadVariant(int32_t bank, int32_t set, int32_t parameter);
// The idle animation an event gives an actor (opcode 0x37) and the release of a shared
// animation slot (opcode 0x3C).
void SetActorIdleAnimation(int32_t slot, int32_t animation);
void ReleaseSharedAnimationSlot(int32_t slot);

// The player's motions around an equipment model change. The stance byte is the
// animation the player's model plays: 1 idle, 101 idle with the weapon drawn (the
// drawn form of every animation below 100 is its id + 100); -1 without a model.
int32_t GetPlayerStanceByte();
// The player's own animation bank of a weapon category (10: no weapon).
void QueueWeaponCategoryMotions(int32_t category);
// The weapon category whose bank the player's model holds (its extra bank's number; 0
// before one is loaded, -1 without a model).
int32_t GetPlayerMotionCategory();
// Back to the idle stance (1, or 101 with the weapon drawn), the pose rebuilt at once.
void ResetPlayerStance();
// After an equipment model change: the weapon-type banks of the player and of model 16
// are retired, the actor's category bank is queued again when it is not its weapon
// class's, and the player's motion and command are cleared.
void FreePlayerMotionBuffers();
void ReloadPlayerMotions(int32_t actor);
void ResetPlayerMotionState();

// The weapon-class bank (the actor's own bank numbered by its weapon class) for ids 0
// and 1 with `flag`, or for options whose low bits are 1; the queue index, or -1.
int32_t QueueWeaponAnimationSet(int32_t id, int32_t flag, int32_t options);
// Plays `sound` offset by the draw sound of the actor's weapon type.
void PlayActorWeaponAnimation(int32_t id, int32_t sound);

int32_t IsPlayerInSpecialPose();
void SetActorEffectHold(int32_t id);
// Animation events 57 (on: the first free of the two trail slots takes the joint and its
// world matrix) and 56 (off: the slot naming the joint is freed); a new animation clears both.
void SetActorTrail(ActorModel* model, int32_t joint, int32_t on);
void ClearActorTrails(ActorModel* model);

// Sound settings of one actor or (id -1) of ids 0..16: {mode, pan, volume, byte 3}.
void ConfigureActorSounds(int32_t id, const uint8_t setting[4]);
// Every angle to the midpoint the shorter way (8,192 units a turn), translations averaged.
void AverageSkeletonPoses(ActorPose& a, const ActorPose& b, int32_t joints);
// The flip rule of a blend's first step over a whole pose.
void WrapSkeletonPose(ActorPose& pose, const ActorPose& other, int32_t joints);
// The next event frame of the bound sequence after the current one (mode 3), -1 none.
int32_t FindNextEventFrameAfter(int32_t id);
int32_t ScriptSelectSharedAnimationBank(int32_t bank);

// Stopping: 198 / 200 and a player on a path are left alone; otherwise a standing
// actor plays `animation` (75 in the alternate stance) and its path, turn and scale
// counters end. Returns 0, or the animation or motion byte it left alone.
int32_t StopActorMotion(int32_t id, int32_t animation);
// 99 and 199 are returned unchanged, else StopActorMotion(id, 1); -1 without a model.
int32_t HaltActorMotion(int32_t id);
int32_t HaltActorMotionAlt(int32_t id);
int32_t HaltActorForMotion(int32_t id);
void HaltAllActors();
// 1 busy, 0 free, -1 without a model or gimmick (0 for a gimmick).
int32_t IsActorBusy(int32_t id);

// Draws or sheathes the weapon: mode 2 only shows or hides the equipment; a script's
// run plays animation 1; otherwise a change plays 9 / 10 (+ 2 x mode).
void SetActorWeaponDrawn(int32_t id, int32_t drawn, int32_t mode);
// The walk, run, stop and idle animation for a moving actor at `speed` (its run
// threshold splits walking from running). Crouched actors only take their idle here.
void SelectMovementAnimation(ActorModel& model, int32_t speed);
// Turns in place toward `angle` (4096 a turn): movement command kind 6 and a turn animation.
void PlayActorTurnAnimation(int32_t id, int32_t angle);

// The body's motion for this frame: unless `flag`, the move, turn and scale remainders
// advance (remainder / frames left, the last frame taking the rest) and a finished move
// takes its new tile; spin holds the root yaw at 2,048; the head eases toward the look
// target (at most 800 either way, the look speed a frame).
void UpdateActorBodyTransform(ActorModel& model, int32_t flag);

int32_t SelectSharedAnimationBank(int32_t bank);
int32_t GetSharedAnimationBank();
int32_t RetireSharedAnimationBank(int32_t bank);

inline constexpr int32_t kMaxSequenceRestarts = 8;  // frame-0 restarts one event run may make

// Root placement records of event 60 (x, z, yaw). Battle-module data of unknown place:
// zero until set; an index beyond the table is ignored.
struct RootPlacement {
    int16_t x, z;
    int32_t yaw;
};
inline constexpr int32_t kRootPlacementCount = 64;
extern RootPlacement g_RootPlacements[kRootPlacementCount];

// Event 4's sound 88 stands for the sound of the drawn weapon's type (entry 0 while
// sheathed). Battle-module data of unknown place: zero until set; a type beyond the
// table plays sound 0.
inline constexpr int32_t kWeaponTypeSoundEvent = 88;
extern std::array<uint8_t, 16> g_WeaponTypeSounds;

// Draw and sheathe sound of each weapon type, two entries a type. Battle-module data
// of unknown place: zero until set. A zero entry draws and sheathes silently; a type
// beyond the table reads as zero.
inline constexpr size_t kWeaponDrawSoundCount = 32;
extern std::array<uint8_t, kWeaponDrawSoundCount> g_WeaponDrawSounds;

extern uint8_t g_SelectedSharedBank;      // 0..2 for banks 1..3
extern const uint8_t* g_GlobalSharedBank;  // ids 202..219
extern uint32_t g_GlobalSharedBankBytes;
extern uint8_t g_GlobalWeaponAnimation;    // ids 255
extern uint8_t g_LastHeaderIndex;

void ResetActorAnimationState();

}  // namespace OV::Game
