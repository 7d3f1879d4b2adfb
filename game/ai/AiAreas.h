#pragma once
// AI area transitions: navigation toward a target point, the crossing plan between two
// navigation areas from the room's route words (a step, a jump or a route gate served
// by a moving platform), the route-gate lookups by platform position, the nearest
// special point, and the special-terrain fill that gives gap tiles their bank's height.

#include "game/ai/AiRecords.h"

#include <cstdint>

namespace OV::Game {

// The step directions a route word's direction index selects (filled from module data
// at run time; the compass cardinals until then).
extern std::array<uint8_t, 4> g_AiRouteStepDirections;

void StartAiNavigation(AiActorState* state);
int32_t PlanAiAreaTransition(AiActorState* state, int32_t ownArea, int32_t destinationArea);
int32_t FindRouteGate(uint32_t unused, uint32_t tile, int32_t nearSide);
// Both write the found tile as x at byte 0 and z at byte 2 (byte 1: the platform index).
void GetRouteGatePartner(uint32_t entryTile, uint32_t* out);
void GetRouteGateExit(int32_t platform, int32_t x, int32_t z, uint32_t* out);
void FindNearestSpecialPoint(AiActorState* state, uint32_t* out);
void BuildAiSpecialTerrain();
void FillAiGapHeight(int32_t x, int32_t z, int32_t height64);
int32_t GetGapBankHeight(int32_t x, int32_t z);
int32_t SetAiAllowedAreaFromTile(AiActorState* state, uint32_t tile);

}  // namespace OV::Game
