/*
 * Handles the events that change an actor's part in the AI: it is startled, turns hostile, gives
 * up its reserved tile, loses its partner or is removed. MakeHostile leads into RequestReaction,
 * while refreshing and holding a reservation both go through ReleaseReservation, which clears the
 * tile's bit in the shared navigation grid. TeardownActorAi joins several of these steps, then
 * takes the actor out of the engaged mask, the state tables and the heap. Actor ids 0 to 15 index
 * the tables and double as bit numbers in the masks.
 */
#include "game/ai/AiReactions.h"

#include "game/ai/AiBehaviours.h"
#include "game/ai/AiBehavioursList.h"
#include "game/ai/AiEngagement.h"
#include "game/ai/AiThinkRecords.h"
#include "game/base/Actor.h"
#include "game/base/GameHeap.h"
#include "game/base/Random.h"
#include "game/field/TileOccupancy.h"

#include <cstring>

namespace OV::Game {

AiOrbitState* g_AiOrbitState = nullptr;

namespace {

void CheckCleanupId(int32_t id) {
    if (id < 0 || id > 15) FatalAiError("AI cleanup actor ID is out of bounds");
}

AiActorState* StateOf(int32_t id) {
    CheckCleanupId(id);
    return g_AiStateTable[id];
}

}  // namespace

bool IsOrbitingActor(const Actor* actor) { return actor->recordId == 172 || actor->recordId == 173; }

void RequestReaction(AiActorState* state, int32_t code, int32_t range) {
    if (state == nullptr) FatalAiError("AI reaction request requires state");
    // The number is drawn before the tests, so the random sequence moves on even when the request
    // is dropped.
    const int32_t r = static_cast<int32_t>(NextAiRandom(static_cast<uint32_t>(range)));
    if (state->scriptedRoute != nullptr || state->reactionDelay != 0 || r >= range) return;
    CheckCleanupId(state->actorId);
    if (state->actor == nullptr) FatalAiError("AI reaction request requires an actor");
    // While this is nonzero the test above drops further requests, so a second reaction cannot
    // replace this one.
    state->reactionDelay = 30;
    state->actor->flags = static_cast<uint8_t>(code);
}

void MakeHostile(AiActorState* state, int32_t otherId) {
    if (state == nullptr) FatalAiError("AI hostility request requires state");
    if (otherId < 0 || otherId > 15) FatalAiError("AI cleanup actor ID is out of bounds");
    uint32_t& w = state->relations[otherId];
    // An actor that is already hostile is not startled again, but its unseen count is still
    // cleared below.
    if (RelationClass(w) != kClassHostile) {
        NextRandom();
        state->startled = 1;
        SetMarkerTimer(state, 6, 40);
        RequestReaction(state, 2, 128);
    }
    // For example 0x540 (neutral, unseen 5) becomes 0x0C0 (hostile, unseen 0); the saved class and
    // the hostility countdown stay as they were.
    w = (w & ~(kRelationClassMask | kRelationUnseenMask)) | (kClassHostile << kRelationClassShift);
}

void ReleaseReservation(AiActorState* state) {
    if (state == nullptr || g_RoomAiState == nullptr) FatalAiError("AI reservation release requires actor and room state");
    RoomAiState* room = g_RoomAiState;
    state->reservationHold = 0;
    // 0x00050003 gives x 3 and z 5, which is cells[5][3]. The bounds tested next lie in the order
    // x max, z max, x min, z min.
    const uint32_t x = state->reservedTile & 0xff, z = (state->reservedTile >> 16) & 0xff;
    if (x >= room->bounds[2] && x <= room->bounds[0] && z >= room->bounds[3] && z <= room->bounds[1] && g_NavTileGrid != nullptr) {
        if (x >= 32 || z >= 32) FatalAiError("AI reservation release tile is out of bounds");
        g_NavTileGrid->cells[z][x] &= static_cast<uint16_t>(~kNavReserved);
    }
    if (state->keep != 0) {
        const uint8_t b = room->eventMask;
        room->eventMask = static_cast<uint8_t>(b & static_cast<uint8_t>(0xffffffffu << (b % 32)));
    }
}

int32_t RefreshActorReservation(int32_t actorId) {
    CheckCleanupId(actorId);
    const Actor* actor = g_ActorTable[actorId];
    // The mask has bits 11, 12, 18, 21 and 23 set, so only those commands go on. Commands above 31
    // are turned away first, because shifting a 32-bit value that far is undefined.
    if (actor == nullptr || actor->command > 31 || ((0xa41800u >> actor->command) & 1) == 0) return actorId;
    const auto* model = static_cast<const ActorModel*>(actor->model);
    if (model == nullptr) FatalAiError("AI reservation refresh requires a model");
    if ((model->motion & 0x1f) != 0 || (model->posture & 0x0b) != 0) return actorId;
    if (AiActorState* s = g_AiStateTable[actorId]) ReleaseReservation(s);
    return actorId;
}

void ClearPartnerLinks(int32_t actorId) {
    for (AiActorState* s : g_AiStateTable)
        if (s != nullptr && s->partnerId == actorId) s->partnerId = kAiNoActor;
}

void ClearActorFromAi(int32_t actorId) {
    CheckCleanupId(actorId);
    ClearPartnerLinks(actorId);
    if (g_AiStateTable[actorId] != nullptr) Disengage(g_AiStateTable[actorId]);
}

uint16_t GetActorAiStatus(int32_t actorId) {
    const AiActorState* s = StateOf(actorId);
    if (s == nullptr) return 0xffff;
    const uint32_t w = s->relations[0];
    // A hostile non-ally with saved class 1, no hit reaction and hostility 10 gives 6 + 8 + 32 +
    // 640 = 686. The fields end at bit 12, so no real status can equal 0xffff.
    return static_cast<uint16_t>((s->allyOfPlayer != 0 ? 1u : 0u) | RelationClass(w) << 1 |
                                 ((w >> kRelationSavedClassShift) & 3) << 3 | (s->hitReaction == 0 ? 1u : 0u) << 5 |
                                 RelationHostility(w) << 6);
}

void ClearReservationHold(int32_t actorId) {
    if (AiActorState* s = StateOf(actorId)) s->reservationHold = 0;
}

void HoldReservation(int32_t actorId) {
    if (AiActorState* s = StateOf(actorId)) {
        // The release zeroes the hold, so the hold must be set after it.
        ReleaseReservation(s);
        s->reservationHold = 1;
    }
}

void FreeScriptedRoute(AiActorState* s) {
    if (g_NavTileGrid == nullptr || s == nullptr) return;
    AiActorState* route = s->scriptedRoute;
    s->scriptedRoute = nullptr;
    GameHeapFreeTop(route);
}

void AllocateOrbitState(AiActorState*) {
    auto* orbit = static_cast<AiOrbitState*>(GameHeapAllocBottom(sizeof(AiOrbitState)));
    if (orbit == nullptr) FatalAiError("AI orbit-state allocation failed");
    std::memset(orbit, 0, sizeof *orbit);
    // The zeroed fields already mean circling with no dive begun; the countdown is the one that
    // starts elsewhere.
    orbit->countdown = 900;
    g_AiOrbitState = orbit;
}

void TeardownActorAi(Actor* actor) {
    if (actor == nullptr) FatalAiError("AI teardown requires an actor");
    if (g_NavTileGrid == nullptr) return;
    const int32_t id = actor->id;
    if (id < 0 || id > 15) FatalAiError("AI teardown actor is out of bounds");
    // Actor 0 keeps its active bit unless flag bit 2 or 4 is set; every other actor loses it.
    if (id != 0 || (actor->flags & 0x14) != 0) g_AiActiveMask &= ~(1u << id);
    ClearPartnerLinks(id);
    if (g_RoomAiState == nullptr) FatalAiError("AI cleanup requires room state");
    RoomAiState* room = g_RoomAiState;
    for (Actor*& special : room->specialActors)
        if (special == actor) special = nullptr;
    AiActorState* s = g_AiStateTable[id];
    // This reads flag bit 0, so it must come before the low two bits are cleared further down.
    if (s == nullptr && (actor->flags & 0x05) == 0) return;
    if (s != nullptr) {
        GameHeapFreeTop(s->scriptedRoute);
        s->scriptedRoute = nullptr;
        ReleaseReservation(s);
        // Actor 0 stops here, with its state block still allocated and still in the table.
        if (id == 0) return;
    }
    const uint16_t bit = static_cast<uint16_t>(1u << id);
    // Mask and count change together: for actor 3, mask 0x000A with count 2 becomes 0x0002 with
    // count 1. A count of 0 here would wrap.
    if ((room->engagedMask & bit) != 0) {
        if (s == nullptr || room->engagedCount == 0) FatalAiError("AI teardown found inconsistent engagement membership");
        room->engagedMask = static_cast<uint16_t>(room->engagedMask & ~bit);
        --room->engagedCount;
    }
    actor->flags = static_cast<uint8_t>(actor->flags & ~3u);
    if (s != nullptr) {
        // Both calls work on the state, so they come before it is freed. The header keeps its own
        // copy of the pointer, which must be nulled as well.
        ResetActorMarker(s);
        UnlinkEngaged(s);
        g_AiStateTable[id] = nullptr;
        g_RoomAiHeader.actorStates[id] = nullptr;
        GameHeapFreeBottom(s);
    } else {
        g_AiStateTable[id] = nullptr;
        g_RoomAiHeader.actorStates[id] = nullptr;
    }
    if (IsOrbitingActor(actor) && g_AiOrbitState != nullptr) {
        GameHeapFreeBottom(g_AiOrbitState);
        g_AiOrbitState = nullptr;
    }
}

}  // namespace OV::Game
