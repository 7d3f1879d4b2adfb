#pragma once
// Actor movement: the player's pad walk relative to the field camera, the movement
// commands that scripts, the AI, room entry and crates give (turns, walks to a tile
// or a point, straight slides, the ballistic jump or drop), the per-frame locomotion
// update that runs them, the checked motion requests, platform placement and the
// movement of a model one step over the room's terrain.
//
// Angles: 4096 per turn, signed differences in -2048..2048. Positions: world units,
// 128 per tile, y grows downward. Channel "actors" for skipped commands.

#include "game/base/Actor.h"
#include "render/gte/GeometryTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace OV::Game {

// A packed target: tile x, layer, tile z, and a direction byte (facing / 16) or flags.
inline uint32_t PackTile(int32_t tileX, int32_t layer, int32_t tileZ, int32_t flags = 0) {
    return static_cast<uint32_t>(tileX & 0xFF) | static_cast<uint32_t>(layer & 0xFF) << 8 |
           static_cast<uint32_t>(tileZ & 0xFF) << 16 | static_cast<uint32_t>(flags & 0xFF) << 24;
}

inline constexpr int16_t kNoFacing = static_cast<int16_t>(0x8000);
inline constexpr int32_t kMaxChainSteps = kActorModelCount;  // carried, linked and stacked walks

// ---- Player input and movement commands -------------------------------------------

// One frame of the pad walk in free movement; 0 when the player gives no movement.
int32_t ApplyPlayerMovementInput();
void PlayerQuickStep(int32_t actor, int32_t heading, int32_t speed);
void TurnActorToAngle(int32_t actor, int32_t angle, int32_t speed);
void TurnActorTowardTile(int32_t actor, uint32_t target, int32_t steps, int32_t speed);
void TurnActorTowardPoint(int32_t actor, const Render::ShortVector& point, int32_t speed);
void TurnActorAtRate(int32_t actor, int32_t angle, int32_t rate);
int32_t BearingToPoint(const ActorModel& model, int32_t x, int32_t z);
void MoveActorToTile(int32_t actor, uint32_t target, int32_t speed, int32_t turnSpeed);
// point {x, y, z, facing}: a y of 0x8000 is the floor height there, a facing of
// 0x8000 none.
void MoveActorToPoint(int32_t actor, const Render::ShortVector& point, int32_t speed, int32_t turnSpeed);
void SlideActorToTile(int32_t actor, uint32_t target, int32_t steps, int32_t speed);
void SlideActorToPoint(int32_t actor, const Render::ShortVector& point, int32_t speed);
void SetActorSlideVector(int32_t actor, const Render::ShortVector& vector, int32_t speed);
ActorModel* ResetActorMotion(int32_t actor);
ActorModel* ClearActorMotionState(int32_t actor);
ActorModel* ClearActorModelMotion(int32_t actor);
ActorModel* ResetObjectMotion(int32_t actor);
// Walk and run speeds in 4.12: walk threshold = walk / 4096; run threshold = run /
// 4096 when walk < run, else 255.
void SetObjectSpeedLimits(int32_t actor, int32_t walk, int32_t run);
void SetActorMoveSpeeds(int32_t actor, int32_t moveSpeed, int32_t turnSpeed);
void GetActorMoveSpeeds(int32_t actor, int32_t* moveSpeed, int32_t* turnSpeed);
void BeginActorWalk(ActorModel* model, uint32_t target, int32_t speed, int32_t facing);
// BeginActorWalk between two log lines (channel "actors.jump") naming the request's entry.
void StartTracedMotion(ActorModel* model, uint32_t target, int32_t speed, int32_t facing, const char* entry);

// ---- Per-frame locomotion ------------------------------------------------------------

// Commands of the 16 actor slots; the first non-zero tile-entry answer, else 0.
int32_t UpdateActorLocomotion();
void UpdateRoomObjectMotion();
// The motion step of every shown model, 0 then 1..16 (free movement runs it each frame).
void StepAllActorMotion();
void StepActorMotion(int32_t actor);
int32_t StepActorWalk(int32_t actor, int32_t heading, int32_t speed, int32_t options);
void HaltMovingActors();

// Drift: 4.12 accumulators drained at most 8 units an axis a frame.
int32_t DrainAccumulator(int32_t& accumulator);
void DrainStepAccumulator(std::array<int32_t, 3>& accumulators, std::array<int16_t, 3>& out);
void DrainMoveRemainder(ActorModel* model);
void SetLandingBounds(ActorModel* model, const Render::ShortVector& vector);
// 3 state, 4 airborne, 5 carried, 6 alternate stance, else flags E bits 0-1: the row of
// the landing and fall animation tables (0..6).
int32_t GetActorAirborneClass(const ActorModel& model);
// The step command is done with: the player waits for the pad (step mode 0), others for the AI (1).
void ResetActorFollowState(ActorModel* model);
// One frame of the root motion the animation events start: the root yaw turns the
// shorter way toward its target by remaining / its steps (kept to 12 bits), the root
// base moves by the pending offsets / their steps.
void StepScriptedYaw(ActorModel& model);

// Movement wrappers of the event opcodes.
void SlideActorOntoTile(int32_t actor, uint32_t target, int32_t speed);
void SnapActorChainToTiles(ActorModel* model);
void TurnActorByDelta(int32_t actor, int32_t delta, int32_t speed);
ActorModel* TurnActorByDeltaSteps(int32_t actor, int32_t delta, int32_t steps);
void TurnActorByDeltaQuiet(int32_t actor, int32_t delta, int32_t steps);
ActorModel* RotateActorBy(int32_t actor, const Render::ShortVector& angles, int32_t speed);
ActorModel* RotateActorByCount(int32_t actor, const Render::ShortVector& angles, int32_t count);
ActorModel* RotateActorTo(int32_t actor, const Render::ShortVector& angles, int32_t speed);
ActorModel* SetActorScaleTarget(int32_t actor, const Render::ShortVector& scale, int32_t frames);
void PlaceActorOnTileTurned(int32_t actor, uint32_t target, int32_t speed, int32_t steps);
void SlideActorToTileAtOwnSpeed(int32_t actor, uint32_t target, int32_t steps);
void MoveActorAtOwnSpeed(int32_t actor, uint32_t target, int32_t steps);
void BeginObjectSlide(int32_t actor, const Render::ShortVector& point, int32_t steps);
void MoveActorByVector(int32_t actor, const Render::ShortVector& vector, int32_t steps);
void RunActorScriptedMove(int32_t actor, ActorModel* model);

// ---- Motion requests (checked: a missing actor or target stops the game) -------------

void RequestActorMotion(int32_t actor, const uint32_t* target, int32_t speed, int32_t facing);
void RequestAirborneMotion(int32_t actor, const uint32_t* target, int32_t speed, int32_t facing);
void RequestNavigationMotion(int32_t actor, const uint32_t* target, int32_t speed, int32_t facing);
void RequestTileMove(int32_t actor, uint32_t target, int32_t value);
void RequestTargetMove(int32_t actor, uint32_t target, int32_t value);
void RequestTargetMoveAlt(int32_t actor, uint32_t target, int32_t value);
void RequestStepVector(int32_t actor, const int16_t* vector);
void RequestStepVectorCounts(int32_t actor, const int16_t* vector, int32_t first, int32_t second);
void RequestStepVectorCount(int32_t actor, const int16_t* vector, int32_t count);
int32_t RequestActorFacing(int32_t actor, int32_t angle);
// Rate 0 from a script or the AI is refused (logged), not fatal.
int32_t RequestActorTurn(int32_t actor, int32_t angle, int32_t rate);
int32_t RecordGroundedTransform(ActorModel* model);

// Moving platform placement: {x, y, z, platform index}.
struct PlatformPlacement {
    int16_t x, y, z, index;
};
int32_t GetPlatformPlacement(int32_t layer, PlatformPlacement* out);
const PlatformPlacement* GetMovingPlatformTransform(int32_t layer);

// ---- Movement over terrain ---------------------------------------------------------

// The last accepted probe point.
struct LastTerrainProbe {
    int16_t x, y, z;
    uint16_t word;  // platform code | gimmick slot << 8
    uint8_t direction;
};
extern LastTerrainProbe g_LastTerrainProbe;

struct TerrainMove {
    int32_t dx, dy, dz;
};
// 0 kept, 1 along x only (dz cleared), 2 along z only (dx cleared), 3 blocked.
int32_t MoveActorOnTerrain(ActorModel* model, TerrainMove* move, int32_t* steps, int32_t direct);
int32_t ProbeEightDirections(ActorModel* model, int32_t d);
int32_t ProbeMoveTarget(Render::ShortVector* point, uint16_t* word, int32_t direction);
int32_t IsMoveTowardActorFree(ActorModel* model, const TerrainMove& move);
int32_t IsPointClearOfActors(const ActorModel* model, const Render::ShortVector& point);
void ClampMoveAgainstWalls(ActorModel* model, TerrainMove* move);
int32_t TryClimbLedge(ActorModel* model, TerrainMove* move, TerrainMove* out);
int32_t IsLedgeWideEnough(const ActorModel* model);
int32_t AlignActorToEdge(ActorModel* model, TerrainMove* correction);
int32_t FindPlatformSurface(int32_t x, int32_t y, int32_t z, int32_t kind);
// 1 when a platform (code = index + 2) with its top at (x, y, z) runs into an actor.
int32_t CheckPlatformAgainstActors(int32_t code, int32_t x, int32_t y, int32_t z);
int32_t IsActorBlockedInFacing(ActorModel* model);
struct TerrainProbeArea;
// The ground of direction (base + k) mod 8 of the probe area, relative to y.
int32_t DirectionHeightDelta(const TerrainProbeArea& area, int32_t base, int32_t k, int32_t y);
int32_t IsNearPlatform(int32_t code, int32_t x, int32_t z);
void SettleActorsOntoGimmicks();

// The kind the terrain material table gives a tile material (tile word bits 0-4).
int32_t TerrainMaterialKind(int32_t material);

void ResetLocomotionState();

}  // namespace OV::Game
