#pragma once
// Stand-in for the leader refresh of AI creation until it lands (counts its calls).
// The thinking side's operations, which stood here before, come with the headers below.

#include "game/ai/AiActorUpdate.h"
#include "game/ai/AiBehaviours.h"
#include "game/ai/AiEngagement.h"
#include "game/ai/AiPlanning.h"
#include "game/ai/AiReactions.h"
#include "game/ai/AiRecords.h"

#include <cstdint>

namespace OV::Game {

struct AiStandIn {
    int32_t leaderRefreshes = 0;
};
extern AiStandIn g_AiStandIn;

void RefreshAiLeaders();

void ResetAiStandInState();

}  // namespace OV::Game
