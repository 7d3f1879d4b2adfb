#include "game/ai/AiStandIn.h"

namespace OV::Game {

AiStandIn g_AiStandIn;

void UpdateRoomAi() { ++g_AiStandIn.roomAiSteps; }
void StepScriptedNavigation() { ++g_AiStandIn.navigationSteps; }
void MarkNavTileBlocked(int32_t, int32_t) {}
void PlanAllActorActions() {}
void RefreshActorReservation(int32_t) {}

void TeardownRoomAi() { ++g_AiStandIn.roomTeardowns; }

void ResetAiStandInState() { g_AiStandIn = AiStandIn{}; }

}  // namespace OV::Game
