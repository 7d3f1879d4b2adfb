#include "game/ai/AiStandIn.h"

namespace OV::Game {

AiStandIn g_AiStandIn;

void RefreshAiLeaders() { ++g_AiStandIn.leaderRefreshes; }
bool BindActorAiState(Actor*, int32_t) {
    ++g_AiStandIn.statesBound;
    return g_AiStandIn.startsEngaged;
}

void ResetAiStandInState() { g_AiStandIn = AiStandIn{}; }

}  // namespace OV::Game
