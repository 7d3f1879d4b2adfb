#pragma once
// Scripted navigation: event scripts and field code walk an AI actor to a world point.
// The request gives the actor a route state (a second AI state copied from its own)
// that the movement code steps instead of the actor's normal AI; in in-game mode 3 the
// main loop steps every routed actor until it arrives, then frees the route.

#include "game/ai/AiRecords.h"

#include <cstdint>

namespace OV::Render {
struct ShortVector;
}

namespace OV::Game {

void RequestScriptedPath(int32_t actorId, int32_t x, int32_t z);
void StepScriptedNavigation();
// 2 no route, 1 the route's destination tile differs from the model's tile, 0 on it.
int32_t ScriptedRouteDiverged(int32_t actorId);
void CopyNavigationState(int32_t actorId, AiActorState* out);
// Whether the actor still has a scripted route (false for ids outside 0..15).
bool IsScriptedPathRunning(int32_t actorId);

// The event script's walk of an actor to a point: the script holds the actor while its
// route runs, and the poll answers 1 (and lets it go) once the route is done.
void StartScriptedNavigation(int32_t actor, const Render::ShortVector& point, int32_t value);
int32_t PollScriptedNavigation(int32_t actor);

}  // namespace OV::Game
