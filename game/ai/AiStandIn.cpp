/*
 * Counts the leader refresh calls and can zero that count.
 */
#include "game/ai/AiStandIn.h"

namespace OV::Game {

AiStandIn g_AiStandIn;

void RefreshAiLeaders() { ++g_AiStandIn.leaderRefreshes; }

void ResetAiStandInState() { g_AiStandIn = AiStandIn{}; }

}  // namespace OV::Game
