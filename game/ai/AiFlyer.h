#pragma once
// The room's circling flyer (circles the room centre and dives at the player), the
// building of an actor's action grid before planning, and the alliances between
// actors, with the player's own.

#include "game/ai/AiThinkRecords.h"

#include <cstdint>

namespace OV::Game {

inline constexpr int32_t kCircleCentre = 1984;
inline constexpr int32_t kCircleRadius = 1024;
inline constexpr int32_t kFlagCirclingPhase = 166;  // 0 circling, 1 dive requested, 4 diving, 6 finished

// Run-time data of the battle module (its place is not known; tests fill it).
extern AiDiveTable g_AiDiveTable;

int32_t StepAiCircling(AiActorState* state);
void StepAiCircle(AiActorState* state);
// The circling flyer's next angular speed (16.16, within +/-130.0) for the turn toward
// its target angle (signed, 12-bit angle units) and whether it chases the player.
int32_t NextCirclingSpeed(int32_t speed, int32_t turn, bool chasing);
int32_t StepAiDive(AiActorState* state);
int32_t IsAiCandidateDue(AiActorState* state);
void ForgetAiTarget(AiActorState* state);
void BuildActionCandidateGrid(AiActorState* state);
void PropagateAiAlliance(AiActorState* state);
void ClearTavrekAlliance(AiActorState* state);
void SetTavrekAlliance(AiActorState* state, int32_t forced);
void RefreshTavrekAlliance();

// One step of the circling radius toward its target: 32 units, snapping within 32.
int32_t StepCircleRadius(int32_t radius);

}  // namespace OV::Game
