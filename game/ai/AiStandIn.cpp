#include "game/ai/AiStandIn.h"

#include "game/ai/RoomAi.h"
#include "game/field/Actor.h"
#include "game/field/GameHeap.h"

namespace OV::Game {

AiStandIn g_AiStandIn;

void StepAiActors() {
    ++g_AiStandIn.actorSteps;
    g_AiActionCommitted = 0;
}

void StepAiPlans() {
    ++g_AiStandIn.planSteps;
    if (g_AiStandIn.planActor == nullptr) return;
    for (Actor* a = g_ActorTable[0]; a != nullptr; a = a->next) {
        if (a->id < 0 || a->id >= kAiActorCount) continue;
        AiActorState* state = g_AiStateTable[a->id];
        if (state == nullptr || state->scriptedRoute != nullptr) continue;
        g_RoomAiHeader.passableTested = g_RoomAiHeader.passable = g_RoomAiHeader.blockerTested = 0;
        g_AiStandIn.planActor(state);
    }
}

void StepEngagementHighlight() { ++g_AiStandIn.highlightSteps; }

uint32_t NextAiRandom(uint32_t range) {
    // The game's generator step on the AI's own word.
    g_RoomAiHeader.randomAccumulator = g_RoomAiHeader.randomAccumulator * 1103515245u + 12345u;
    return ((g_RoomAiHeader.randomAccumulator >> 16) & 0x7fff) & (range - 1);
}

void ReleaseReservation(AiActorState* state) {
    ++g_AiStandIn.releases;
    if (state == nullptr || g_NavTileGrid == nullptr) return;
    const int32_t x = PackedTileX(state->reservedTile), z = PackedTileZ(state->reservedTile);
    if (x <= 31 && z <= 31) g_NavTileGrid->cells[z][x] &= static_cast<uint16_t>(~kNavReserved);
}

void Disengage(AiActorState*) { ++g_AiStandIn.disengages; }
void ResetActorMarker(AiActorState*) {}
void UnlinkEngaged(AiActorState*) {}

void TeardownActorAi(Actor* actor) {
    ++g_AiStandIn.teardowns;
    if (actor == nullptr || actor->id < 0 || actor->id >= kAiActorCount) return;
    if (AiActorState* state = g_AiStateTable[actor->id]; state != nullptr) FreeScriptedRoute(state);
}

void FreeScriptedRoute(AiActorState* state) {
    if (state == nullptr || state->scriptedRoute == nullptr) return;
    ++g_AiStandIn.routesFreed;
    GameHeapFreeTop(state->scriptedRoute);
    state->scriptedRoute = nullptr;
}

void ForgetAiPlannerBindings() { ++g_AiStandIn.plannerBindingsForgotten; }

void PlanAllActorActions() { ++g_AiStandIn.plannings; }
void RefreshActorReservation(int32_t) {}
void CleanupActorAi(int32_t) { ++g_AiStandIn.cleanups; }
void RefreshAiLeaders() { ++g_AiStandIn.leaderRefreshes; }
bool BindActorAiState(Actor*, int32_t) {
    ++g_AiStandIn.statesBound;
    return g_AiStandIn.startsEngaged;
}

void ReleaseTileReservation(int32_t x, int32_t z) {
    if (g_NavTileGrid == nullptr || x < 0 || z < 0 || x > 31 || z > 31) return;
    g_NavTileGrid->cells[z][x] &= static_cast<uint16_t>(~kNavReserved);
}

void ResetAiStandInState() { g_AiStandIn = AiStandIn{}; }

}  // namespace OV::Game
