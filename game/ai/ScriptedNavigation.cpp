/*
 * Walks actors to points given by event scripts. A request gives the actor's AI state a second,
 * private state, the route, which starts as a copy of the live one and carries the destination.
 * The step function then moves such routes through the ordinary AI movement code until they
 * arrive, stops the actor and frees the route. Scripts start a walk, then poll until the route is
 * gone, so the existence of the route is itself the running flag.
 */
#include "game/ai/ScriptedNavigation.h"

#include "core/CrashHandler.h"
#include "core/PrintBridge.h"
#include "core/console/ConsoleTiming.h"
#include "game/ai/AiActorUpdate.h"
#include "game/ai/AiBehaviours.h"
#include "game/ai/AiCommands.h"
#include "game/ai/AiEngagement.h"
#include "game/ai/AiNavigation.h"
#include "game/ai/AiPlanning.h"
#include "game/ai/AiReactions.h"
#include "game/ai/AiRecords.h"
#include "game/ai/RoomAi.h"
#include "game/base/Actor.h"
#include "game/base/GameHeap.h"
#include "game/field/Terrain.h"
#include "render/gte/Geometry.h"

#include <cstdlib>
#include <cstring>

namespace OV::Game {

namespace {

[[noreturn]] void FatalScripted(const char* cause) {
    Core::FatalStopPrintf("ai", "Scripted navigation: %s", cause);
}

void CheckId(int32_t id) {
    if (id < 0 || id > 15) FatalAiErrorf("AI navigation actor ID %d is out of bounds", id);
}

int32_t DestinationX(const AiActorState* route) { return static_cast<int32_t>(route->scriptedDestination & 0xffff); }
int32_t DestinationZ(const AiActorState* route) { return static_cast<int32_t>(route->scriptedDestination >> 16); }

}  // namespace

// Clones the live state but keeps the destination already stored in out, so refreshing a route
// does not lose its goal. Both states must exist.
void CopyNavigationState(int32_t id, AiActorState* out) {
    CheckId(id);
    const AiActorState* state = g_AiStateTable[id];
    if (out == nullptr || state == nullptr) FatalAiErrorf("AI navigation copy for actor %d requires both states", id);
    const uint32_t destination = out->scriptedDestination;
    std::memcpy(out, state, sizeof *out);
    out->scriptedDestination = destination;
    // The live state owns the route. When out is that route, the copied pointer would point at out
    // itself.
    out->scriptedRoute = nullptr;
    out->actorId = static_cast<uint8_t>(id);
    out->stepHeightLimit = 320;
    out->stepDistanceLimit = 3;
    out->movementCooldown = 0;
    out->stuckHold = 0;
    out->forbiddenCells = 3;
    out->movementCooldownEnable = 1;
}

void RequestScriptedPath(int32_t id, int32_t x, int32_t z) {
    // The actor comes from an event script: an id outside the table is refused, not fatal.
    if (id < 0 || id > 15) {
        Core::LogErrorPrintf("ai", "Scripted navigation: actor %d is outside the actor table", id);
        return;
    }
    // Without room AI no route is made, so the next poll reports the walk as finished and the
    // script does not hang.
    if (g_NavTileGrid == nullptr || g_AiStateTable[id] == nullptr) return;
    // The point comes from a script: only world positions of the room's grid are routed.
    if (x < 0 || x > 4095 || z < 0 || z > 4095) {
        Core::LogErrorPrintf("ai", "Scripted navigation: point (%d,%d) for actor %d is outside the room", x, z, id);
        return;
    }
    AiActorState* state = g_AiStateTable[id];
    if (state->actorId != id || state->actor != g_ActorTable[id] || g_RoomAiState == nullptr)
        FatalScripted("path request requires matching actor and room state");
    // These run before the copy, so the route starts from the state they leave behind.
    Disengage(state);
    ResetActorMarker(state);
    UnlinkEngaged(state);
    // A request during a walk reuses the same block and merely replaces the goal.
    if (state->scriptedRoute == nullptr) {
        auto* route = static_cast<AiActorState*>(GameHeapAllocTop(kAiActorStateBytes));
        if (route == nullptr) FatalScripted("route allocation failed");
        // CopyNavigationState reads the destination from this block before filling it, so it must
        // not hold stray bytes.
        std::memset(route, 0, sizeof *route);
        state->scriptedRoute = route;
    }
    AiActorState* route = state->scriptedRoute;
    CopyNavigationState(id, route);
    // The range check above makes both halves fit 16 bits and both tiles fall in 0 to 31. Point
    // (1000,300) is packed as 0x012C03E8 and lies in tile (7,2).
    route->scriptedDestination = static_cast<uint32_t>(x) | static_cast<uint32_t>(z) << 16;
    route->destinationTile = PackTile(x >> 7, z >> 7);
}

// Returns 2 without a route, 0 when the actor's tile is the destination tile and 1 when it is not.
int32_t ScriptedRouteDiverged(int32_t id) {
    CheckId(id);
    const AiActorState* state = g_AiStateTable[id];
    if (g_NavTileGrid == nullptr || state == nullptr || state->scriptedRoute == nullptr) return 2;
    const AiActorState* route = state->scriptedRoute;
    if (route->modelTile == nullptr) FatalAiErrorf("AI navigation override for actor %d requires a tile", id);
    return SameTile(route->destinationTile, *route->modelTile) ? 0 : 1;
}

bool IsScriptedPathRunning(int32_t id) {
    if (id < 0 || id > 15) return false;
    // A result of 0 still counts as running: reaching the tile is not the end until the step
    // function has issued the stop and freed the route.
    return ScriptedRouteDiverged(id) != 2;
}

void StepScriptedNavigation() {
    RefreshRoomAiHeader();
    int32_t visited = 0;
    for (Actor* a = g_ActorTable[0]; a != nullptr; a = a->next) {
        // The list can hold no more actors than there are ids, so a higher count means a loop that
        // would never end.
        if (++visited > kAiActorCount) FatalScripted("actor list is cyclic or exceeds native storage");
        if (a->state >= 64) continue;
        CheckId(a->id);
        g_RoomAiHeader.lastWorkReading = Core::FrameWorkElapsed();
        AiActorState* state = g_AiStateTable[a->id];
        if (state == nullptr || state->scriptedRoute == nullptr) continue;
        AiActorState* route = state->scriptedRoute;
        const ActorModel* model = static_cast<const ActorModel*>(a->model);
        if (model == nullptr || g_RoomAiHeader.occupancy == nullptr || route->actorId != a->id)
            FatalScripted("active route requires model, map and actor identity");

        route->stuckHold = 0;
        if (route->scriptedTimer != 0) --route->scriptedTimer;
        // The countdown occupies the upper part of the field. Subtracting one unit leaves the
        // lower bits alone; once the countdown is 0 they are cleared too.
        if ((route->movementCooldown & kDetourCountdownMask) != 0)
            route->movementCooldown -= 1u << kDetourCountdownShift;
        else
            route->movementCooldown = 0;
        route->routeFollowing = 1;
        route->hurry = 0;
        route->commandTargetId = kAiNoActor;
        // The route is a snapshot, so position and tile are fetched from the model again before
        // any movement is decided.
        route->tileWord = model->tilePosition;
        route->x = model->x;
        route->y = model->y;
        route->z = model->z;
        route->coarsePosition = (static_cast<uint32_t>(model->x >> 6) & 0xffff) |
                                (static_cast<uint32_t>(model->z >> 6) & 0xffff) << 16;
        const int32_t tx = PackedTileX(route->tileWord), tz = PackedTileZ(route->tileWord);
        if (tx > 31 || tz > 31) FatalAiErrorf("AI navigation tile (%d,%d) is out of bounds", tx, tz);
        route->tileClass = static_cast<uint8_t>(g_NavTileGrid->cells[tz][tx] & 0x0f);
        // The header is shared by the actors in this loop, so results left by the previous one
        // must not be taken for this one's.
        g_RoomAiHeader.passableTested = g_RoomAiHeader.passable = g_RoomAiHeader.blockerTested = 0;

        const int32_t dx = DestinationX(route), dz = DestinationZ(route);
        // Movement classes other than 0 arrive as soon as the tile matches, wherever in it the
        // actor stands.
        if (route->movementClass != 0) {
            const uint32_t destination = PackTile(dx / 128, dz / 128);
            if (!SameTile(route->tileWord, destination)) {
                route->destinationTile = destination;
                DispatchAiLocomotion(route, 0, 0);
                continue;
            }
        } else {
            const int64_t ex = dx - route->x, ez = dz - route->z;
            // Class 0 arrives within 32 units of the exact point, compared as squares: offsets
            // (22,22) give 968 and end the walk, (23,23) give 1058 and do not.
            if (ex * ex + ez * ez >= 1024) {
                route->targetX = dx;
                route->targetZ = dz;
                if (route->alternativeMove != 0) {
                    route->destinationTile = PackTile(dx / 128, dz / 128);
                    ContinueAiRoute(route);
                } else {
                    MoveAiTowardPoint(route, 0);
                }
                continue;
            }
        }
        // The stop command is issued through the route, so it has to come before the route is
        // freed.
        IssueAiActorCommand(route, kIntentStop);
        FreeScriptedRoute(state);
    }
    // Writes back what the movement code drew; the next header refresh would otherwise restore the
    // old value.
    StoreAiRandomAccumulator();
}

void StartScriptedNavigation(int32_t actor, const Render::ShortVector& point, int32_t) {
    SetActorScriptControlFlags(actor, 2);
    RequestScriptedPath(actor, point.x, point.z);
}

// Returns 0 while the walk runs. Once it ends, the control bit set at the start is cleared, the
// other flags are kept and 1 is returned. An id outside the table also gives 1.
int32_t PollScriptedNavigation(int32_t actor) {
    if (IsScriptedPathRunning(actor)) return 0;
    SetActorScriptControlFlags(actor, GetActorScriptControlFlags(actor) & ~2);
    return 1;
}

}  // namespace OV::Game
