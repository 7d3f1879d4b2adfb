#pragma once
// AI ground navigation: whether a tile may be entered, whether an actor stands one stride
// ahead, the edge test between two tiles (traced on "ai.edge"), ground passability, the
// gap and descent scans, step probes, hesitation, directional movement with its
// wall-following detours, route-gate continuation and the locomotion dispatch. Every
// movement routine ends in one actor command or hands over to one that issues it.
//
// Directions 0..7: 0 = (0,-1), 1 = (-1,-1), 2 = (-1,0), 3 = (-1,+1), 4 = (0,+1),
// 5 = (+1,+1), 6 = (+1,0), 7 = (+1,-1) as (x step, z step); angles run 4096 a turn and
// direction d is the angle d x 512.

#include "game/ai/AiRecords.h"

#include <cstdint>

namespace OV::Game {

using AiPassability = int32_t (*)(AiActorState* state, int32_t direction);

// Validated steps of a direction (fatal for a bad direction or delta).
void GetAiDirectionSteps(int32_t direction, int32_t* dx, int32_t* dz);
// The direction of a tile offset (-1..1 each); -1 for no step.
int32_t AiDirectionOfOffset(int32_t dx, int32_t dz);
inline int32_t NearestAiCardinal(int32_t angle) { return (((angle + 511) >> 10) & 3) * 2; }
inline int32_t AiCardinalBelow(int32_t angle) { return ((angle >> 10) & 3) * 2; }
// The packed neighbour of a tile in a direction (coordinates wrap to 0xff when negative).
uint32_t AiNeighbourTile(uint32_t tile, int32_t direction);
// Squared tile distance between two packed tiles.
int32_t AiTileDistanceSq(uint32_t a, uint32_t b);
bool AiTileInsideExtent(uint32_t tile);

int32_t IsAiTileFree(AiActorState* state, uint32_t tile);
uint32_t ProbeAiBlocker(AiActorState* state, int32_t direction);
int32_t TestAiGroundEdge(AiActorState* state, uint32_t from, uint32_t to, int32_t direction);
void TraceAiGroundEdge(const AiActorState* state, uint32_t from, uint32_t to, int32_t direction, int32_t result,
                       const char* reason);
int32_t IsAiGroundPassable(AiActorState* state, int32_t direction);
uint32_t ScanAiGap(AiActorState* state, uint32_t start, int32_t direction, uint32_t from);
uint32_t ScanAiDescent(AiActorState* state, uint32_t start, int32_t direction, int32_t count);
uint32_t ProbeAiStep(AiActorState* state, int32_t a, int32_t b, int32_t angle);
int32_t HandleAiStepProbe(AiActorState* state, uint32_t result);
int32_t IsAiTileBehind(AiActorState* state, uint32_t tile);
int32_t StartAiHesitation(AiActorState* state, int32_t chance, int32_t kind, int32_t slot);
int32_t GetAiVerticalGait(AiActorState* state, int32_t* speed, int32_t* code);

void MoveAiDirectional(AiActorState* state, int32_t angle, int32_t mode);
void ChooseAiDetour(AiActorState* state, int32_t kind, int32_t mode, int32_t c, int32_t d, AiPassability passable);
uint32_t RefreshAiDetourWord(AiActorState* state, uint32_t word, AiPassability passable);
uint32_t GetAiCardinalPassability(AiActorState* state, AiPassability passable);
uint32_t RearmAiDetour(AiActorState* state, uint32_t word);
uint32_t SetAiDetourLines(AiActorState* state);
int32_t ContinueAiDetour(AiActorState* state, AiPassability passable, int32_t wallBit);
// Ends a detour: clears bits 0 and 5-11 (the long-detour flag leaves 30 frames).
void ResetAiMovementCooldown(AiActorState* state);

void DispatchAiLocomotion(AiActorState* state, int32_t request, int32_t angle);
void StartAiDirectionalMove(AiActorState* state, int32_t angle);
void MoveAiTowardPoint(AiActorState* state, int32_t run);
void ContinueAiRoute(AiActorState* state);
void ContinueAiRouteGate(AiActorState* state);
void IssueAiLanding(AiActorState* state);
void IssueAiTakeoff(AiActorState* state);

}  // namespace OV::Game
