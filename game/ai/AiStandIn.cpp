#include "game/ai/AiStandIn.h"

namespace OV::Game {

AiStandIn g_AiStandIn;

void UpdateRoomAi() { ++g_AiStandIn.roomAiSteps; }
void StepScriptedNavigation() { ++g_AiStandIn.navigationSteps; }
void MarkNavTileBlocked(int32_t, int32_t) {}
void PlanAllActorActions() {}
void RefreshActorReservation(int32_t) {}
void SetAiMoveSpeeds(int32_t, int32_t walk, int32_t run) {
    ++g_AiStandIn.moveSpeedCalls;
    g_AiStandIn.lastWalkSpeed = walk;
    g_AiStandIn.lastRunSpeed = run;
}

void ResetAiStandInState() { g_AiStandIn = AiStandIn{}; }

}  // namespace OV::Game
