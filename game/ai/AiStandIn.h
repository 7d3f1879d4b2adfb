#pragma once
// Stand-in for the AI until it lands: the per-frame steps and the tile bookkeeping do nothing.

#include <cstdint>

namespace OV::Game {

struct AiStandIn {
    int32_t roomAiSteps = 0, navigationSteps = 0, roomTeardowns = 0;
    int32_t plannings = 0, cleanups = 0, teardowns = 0, leaderRefreshes = 0, statesBound = 0;
    bool startsEngaged = false;  // BindActorAiState's answer
    int32_t moveSpeedCalls = 0, lastWalkSpeed = -1, lastRunSpeed = -1;
    int32_t pathRunningFrames = 0;  // IsScriptedPathRunning answers true this many times
};
extern AiStandIn g_AiStandIn;

void UpdateRoomAi();
void StepScriptedNavigation();
void MarkNavTileBlocked(int32_t x, int32_t z);
void PlanAllActorActions();
void RefreshActorReservation(int32_t actor);
void TeardownRoomAi();
// The walk and run speeds the AI moves an actor with (status changes set them).
void SetAiMoveSpeeds(int32_t actor, int32_t walk, int32_t run);

struct Actor;
void CleanupActorAi(int32_t actor);
void TeardownActorAi(Actor* actor);
void RefreshAiLeaders();
// The AI state of an actor that BindActorAi sets up (allocation, parameter word,
// reach, behaviour start); whether the actor starts engaged.
bool BindActorAiState(Actor* actor, int32_t resumeWord);

// Scripted navigation: a path to a tile for a script-driven actor (recorded), and
// whether it is still being walked.
void RequestScriptedPath(int32_t actor, int32_t x, int32_t z);
// A crate at rest adds to its tile's occupancy; a stopped walk frees its tile.
struct Gimmick;
void AddGimmickOccupancy(const Gimmick* gimmick);
void ReleaseTileReservation(int32_t x, int32_t z);
bool IsScriptedPathRunning(int32_t actor);

void ResetAiStandInState();

}  // namespace OV::Game
