#pragma once
// Stand-ins for the AI's thinking side until it lands: the per-frame actor and plan
// passes, the engagement highlight, the AI's random draw, reservations, engagement
// links, actor AI binding and teardown, and the planner entry points the field calls.

#include "game/ai/AiRecords.h"

#include <cstdint>

namespace OV::Game {

struct AiStandIn {
    int32_t actorSteps = 0, planSteps = 0, highlightSteps = 0;
    int32_t plannings = 0, cleanups = 0, teardowns = 0, leaderRefreshes = 0, statesBound = 0;
    int32_t releases = 0, disengages = 0, routesFreed = 0, plannerBindingsForgotten = 0;
    bool startsEngaged = false;  // BindActorAiState's answer
    // Called by StepAiPlans for every AI actor with a state (tests drive movement here).
    void (*planActor)(AiActorState* state) = nullptr;
};
extern AiStandIn g_AiStandIn;

// Per-frame passes.
void StepAiActors();
void StepAiPlans();
void StepEngagementHighlight();
// The AI's own random draw: 0..range-1 (range a power of two).
uint32_t NextAiRandom(uint32_t range);

// Reservations, engagement and teardown.
void ReleaseReservation(AiActorState* state);
void Disengage(AiActorState* state);
void ResetActorMarker(AiActorState* state);
void UnlinkEngaged(AiActorState* state);
struct Actor;
void TeardownActorAi(Actor* actor);
void FreeScriptedRoute(AiActorState* state);
// Nulls the orbit state and the planner's work pointers.
void ForgetAiPlannerBindings();

// Field entry points.
void PlanAllActorActions();
void RefreshActorReservation(int32_t actor);
void CleanupActorAi(int32_t actor);
void RefreshAiLeaders();
// The AI state of an actor that BindActorAi sets up (allocation, parameter word,
// reach, behaviour start); whether the actor starts engaged.
bool BindActorAiState(Actor* actor, int32_t resumeWord);

// A crate at rest frees the navigation reservation of its tile.
void ReleaseTileReservation(int32_t x, int32_t z);

void ResetAiStandInState();

}  // namespace OV::Game
