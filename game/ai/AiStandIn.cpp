#include "game/ai/AiStandIn.h"

#include "game/field/ActorsStandIn.h"

#include <fmt/format.h>

namespace OV::Game {

AiStandIn g_AiStandIn;

void UpdateRoomAi() { ++g_AiStandIn.roomAiSteps; }
void StepScriptedNavigation() { ++g_AiStandIn.navigationSteps; }
void MarkNavTileBlocked(int32_t, int32_t) {}
void PlanAllActorActions() { ++g_AiStandIn.plannings; }
void RefreshActorReservation(int32_t) {}
void CleanupActorAi(int32_t) { ++g_AiStandIn.cleanups; }
void TeardownActorAi(Actor*) { ++g_AiStandIn.teardowns; }
void RefreshAiLeaders() { ++g_AiStandIn.leaderRefreshes; }
bool BindActorAiState(Actor*, int32_t) {
    ++g_AiStandIn.statesBound;
    return g_AiStandIn.startsEngaged;
}
void SetAiMoveSpeeds(int32_t, int32_t walk, int32_t run) {
    ++g_AiStandIn.moveSpeedCalls;
    g_AiStandIn.lastWalkSpeed = walk;
    g_AiStandIn.lastRunSpeed = run;
}

void TeardownRoomAi() { ++g_AiStandIn.roomTeardowns; }
void RequestScriptedPath(int32_t actor, int32_t x, int32_t z) {
    RecordStandInCall(fmt::format("RequestScriptedPath({},{},{})", actor, x, z));
}
bool IsScriptedPathRunning(int32_t) {
    if (g_AiStandIn.pathRunningFrames <= 0) return false;
    --g_AiStandIn.pathRunningFrames;
    return true;
}

void AddGimmickOccupancy(const Gimmick*) {}
void ReleaseTileReservation(int32_t, int32_t) {}

void ResetAiStandInState() { g_AiStandIn = AiStandIn{}; }

}  // namespace OV::Game
