#pragma once
// Stand-ins for what AI creation (the actors' side) does until it lands: refreshing
// the leaders and binding a new actor's AI state. (The thinking side's operations,
// which stood here before, come with the headers below.)

#include "game/ai/AiActorUpdate.h"
#include "game/ai/AiBehaviours.h"
#include "game/ai/AiEngagement.h"
#include "game/ai/AiPlanning.h"
#include "game/ai/AiReactions.h"
#include "game/ai/AiRecords.h"

#include <cstdint>

namespace OV::Game {

struct AiStandIn {
    int32_t leaderRefreshes = 0, statesBound = 0;
    bool startsEngaged = false;  // BindActorAiState's answer
};
extern AiStandIn g_AiStandIn;

struct Actor;
void RefreshAiLeaders();
// The AI state of an actor that BindActorAi sets up (allocation, parameter word,
// reach, behaviour start); whether the actor starts engaged.
bool BindActorAiState(Actor* actor, int32_t resumeWord);

void ResetAiStandInState();

}  // namespace OV::Game
