#pragma once
// Stand-in for the AI until it lands: the per-frame steps and the tile bookkeeping do nothing.

#include <cstdint>

namespace OV::Game {

struct AiStandIn {
    int32_t roomAiSteps = 0, navigationSteps = 0, roomTeardowns = 0;
};
extern AiStandIn g_AiStandIn;

void UpdateRoomAi();
void StepScriptedNavigation();
void MarkNavTileBlocked(int32_t x, int32_t z);
void PlanAllActorActions();
void RefreshActorReservation(int32_t actor);
void TeardownRoomAi();

void ResetAiStandInState();

}  // namespace OV::Game
