/*
 * Limits how many actors close in at once and takes each admitted one through a timed engagement.
 * RequestEngagement puts an actor at the front of the room's list, and StepEngagementTimers ages
 * it through the marker stages until RememberTarget notes its target and Disengage takes it out.
 * The room's mask, count and linked list describe the same membership and have to change together.
 * Disengage also starts two countdowns, which decide when the actor may return and how soon it is
 * ready again. Temporary markers and the highlight pulse are stepped by functions of their own.
 */
#include "game/ai/AiEngagement.h"

#include "core/CrashHandler.h"
#include "core/Log.h"
#include "game/ai/AiBehavioursList.h"
#include "game/ai/AiThinkRecords.h"
#include "game/base/Actor.h"
// Kept pair with combat: the AI weighs and begins combat actions, and combat tells the AI
// what became of them (reactions, plans, defeats).
#include "game/combat/BattlePopups.h"  // calls SetActorMarkerFlags
#include "game/field/Actors.h"

#include <cstdlib>

namespace OV::Game {

namespace {

void CheckActorId(int32_t id) {
    if (id < 0 || id > 15) FatalAiError("AI engagement actor ID is out of bounds");
}

RoomAiState* RequireRoom() {
    if (g_RoomAiState == nullptr) FatalAiError("AI engagement requires room state");
    return g_RoomAiState;
}

}  // namespace

// The bound ends the walk on a list that loops back on itself, so the result is at most
// kActorSlotCount + 1.
int32_t CountListedActors() {
    int32_t n = 0;
    for (const Actor* a = g_ActorTable[0]; a != nullptr && n <= kActorSlotCount; a = a->next) ++n;
    return n;
}

// The player has no marker here: id 0 is accepted and ignored, whereas an id outside 0-15 stops
// the game.
void SetActorMarker(int32_t actorId, int32_t value) {
    CheckActorId(actorId);
    if (actorId == 0) return;
    SetActorMarkerFlags(actorId, value);
}

void ResetActorMarker(AiActorState* state) {
    if (state == nullptr) FatalAiError("AI marker reset requires state");
    CheckActorId(state->actorId);
    if (state->actorId == 0) return;
    SetActorMarkerFlags(state->actorId, 0);
    SetActorMarkerFlags(state->actorId, 64);
}

// A delay that is already running is set back to 30, not extended.
void StartReactionDelay(int32_t actorId) {
    if (actorId < 0 || actorId > 15) {
        Core::FatalStopFormat("ai", "reaction delay actor ID is out of bounds: {}", actorId);
    }
    if (actorId == 0) return;
    if (AiActorState* s = g_AiStateTable[actorId]) s->actionCooldown = 30;
}

// Only stores the request; StepTemporaryMarker shows it. The time is kept in one byte, so 255 is
// the longest, and 256 would become 0 and show nothing.
void SetMarkerTimer(AiActorState* state, int32_t value, int32_t frames) {
    state->markerValue = static_cast<int16_t>(value);
    state->markerTimer = static_cast<uint8_t>(frames);
}

// A new engagement starts at 1 and grows by 1 per timer step, so it normally becomes ready after
// 31 steps.
int32_t IsEngagementReady(const AiActorState* state) {
    if (state == nullptr) FatalAiError("AI engagement readiness requires state");
    return state->engagement >= kEngagementReady ? 1 : 0;
}

// Returns 1 when the actor is engaged after the call, also when it already was, in which case
// nothing changes. A refusal changes nothing either, so the request can be repeated on a later
// step.
int32_t RequestEngagement(AiActorState* state) {
    if (state == nullptr) FatalAiError("AI engagement request requires state");
    CheckActorId(state->actorId);
    if (state->engagement != 0) return 1;
    RoomAiState* room = RequireRoom();
    // The limit is compared with the count before this actor is added.
    if (room->engagedLimit < room->engagedCount || state->reengageCooldown > 0 || g_AiActionCommitted != 0) return 0;
    // Checked before the first write, so the mask, count and list are still in agreement if the
    // game stops here.
    if (room->engagedCount > 15) FatalAiError("AI engagement count exceeds actor storage");
    g_AiThinkExtras[state->actorId].grantByte = 0;
    room->engagedMask = static_cast<uint16_t>(room->engagedMask | (1u << state->actorId));
    ++room->engagedCount;
    // The marker countdown starts at 90 on release and the cooldown at 48 or 0. An actor that
    // returns after the cooldown but before the countdown ends skips the build-up and starts at
    // 32.
    state->engagement = state->markerCountdown > 0 ? kEngagementReady : 1;
    // The cursor is set only when the list was empty, so a later arrival at the front does not
    // move it.
    if (room->engagementHead == nullptr) room->engagementCursor = state;
    state->nextEngaged = room->engagementHead;
    room->engagementHead = state;
    return 1;
}

// Changes the list, the cursor and the highlight only; engagement, mask and count are left to
// Disengage.
void UnlinkEngaged(AiActorState* state) {
    RoomAiState* room = RequireRoom();
    state->highlightCounter = 0;
    if (state->actor != nullptr) state->actor->flags = static_cast<uint8_t>((state->actor->flags & 0xf3) | 8);
    // The cursor moves on while nextEngaged still leads to the successor. In a list A, B with the
    // cursor on B there is no successor, and it returns to A.
    if (room->engagementCursor == state)
        room->engagementCursor = state->nextEngaged != nullptr ? state->nextEngaged : room->engagementHead;
    // link is the address of the pointer that leads to the current entry, so removing the head
    // needs no case of its own. The guard bounds the walk on a broken list.
    AiActorState** link = &room->engagementHead;
    for (int32_t guard = 0; *link != nullptr && guard < kAiActorCount; ++guard) {
        if (*link == state) {
            *link = state->nextEngaged;
            break;
        }
        link = &(*link)->nextEngaged;
    }
    state->nextEngaged = nullptr;
    if (room->engagementHead == nullptr) room->engagementCursor = nullptr;
    else if (room->engagementCursor == state) room->engagementCursor = room->engagementHead;
}

void Disengage(AiActorState* state) {
    if (state == nullptr) FatalAiError("AI disengagement requires state");
    CheckActorId(state->actorId);
    RoomAiState* room = RequireRoom();
    const uint16_t bit = static_cast<uint16_t>(1u << state->actorId);
    // The mask bit decides membership, so a second call for the same actor does nothing and
    // restarts no countdown.
    if ((room->engagedMask & bit) == 0) return;
    if (room->engagedCount == 0) FatalAiError("AI engagement membership count underflow");
    if (state->actor == nullptr || g_ActorTable[0] == nullptr) FatalAiError("AI disengagement requires actor context");
    room->engagedMask = static_cast<uint16_t>(room->engagedMask & ~bit);
    state->engagement = 0;
    // Against the only enemy of the room there is nobody to give way to.
    state->reengageCooldown = CountListedActors() == 2 ? 0 : 48;
    state->markerCountdown = 90;
    UnlinkEngaged(state);
    --room->engagedCount;
    if (state->actorId != 0) SetActorMarkerFlags(state->actorId, 0);
}

void DisengageActorId(int32_t actorId) {
    if (actorId < 0 || actorId > 15) FatalAiError("AI engagement actor ID is out of bounds");
    if (actorId == 0 || g_AiStateTable[actorId] == nullptr) return;
    Disengage(g_AiStateTable[actorId]);
}

void RememberTarget(AiActorState* state) {
    if (state == nullptr) FatalAiError("AI target memory requires state");
    if (state->rankedCount == 0 || state->noMemory != 0) return;
    if (state->rankedCount < 0 || state->rankedCount > 16)
        FatalAiError("AI target memory candidate count is out of bounds");
    const AiCandidate* first = RankedCandidate(state, 0);
    if (first == nullptr) FatalAiError("AI target memory requires a ranked candidate");
    const uint32_t target = CandidateTarget(*first);
    if (g_ActorModelTable[target] == nullptr) FatalAiError("AI target memory requires a loaded target model");
    ObjectPosition p{};
    if (GetObjectPosition(static_cast<int32_t>(target), &p) != 0)
        FatalAiError("AI target memory cannot read its target placement");
    // Packs the low 24 bits of the actor's own tile word with the target's id in the top byte:
    // tile 0x05000123 and target 2 give 0x02000123.
    state->targetMemory = static_cast<int32_t>((state->tileWord & 0xffffff) | target << 24);
    state->rememberedTargetTile = p.tile;
    state->memoryCountdown = 900;
}

// Starting from 1, the first call makes 2 and shows marker 1, which lasts up to 7. Marker 2 covers
// 8-15, marker 3 covers 16-23 and marker 4 covers 24-120; at 121 the engagement ends. These stages
// return early, so the two countdowns below stand still meanwhile.
void StepEngagementTimers(AiActorState* state) {
    if (state->engagement != 0) {
        const uint16_t e = static_cast<uint16_t>(state->engagement + 1);
        state->engagement = e;
        if (e != 0) {
            if (e < 8) return SetActorMarker(state->actorId, 1);
            if (e < 16) return SetActorMarker(state->actorId, 2);
            if (e <= kEngagementEnds) return SetActorMarker(state->actorId, e < 24 ? 3 : 4);
            RememberTarget(state);
            Disengage(state);
        }
    }
    // The step that ends an engagement falls through to here. In that same call the countdown goes
    // from 90 to 89, and the marker that Disengage has just cleared is set to 4 until the
    // countdown runs out.
    if (state->markerCountdown > 0) {
        --state->markerCountdown;
        SetActorMarker(state->actorId, state->markerCountdown > 0 ? 4 : 0);
    }
    if (state->reengageCooldown > 0) --state->reengageCooldown;
}

// A timer at 0 leaves the marker alone. With 40 frames requested, 39 calls show the value and the
// 40th clears it.
void StepTemporaryMarker(AiActorState* state) {
    if (state == nullptr) FatalAiError("AI temporary marker requires state");
    if (state->markerTimer == 0) return;
    if (state->actor == nullptr) FatalAiError("AI temporary marker requires an actor");
    --state->markerTimer;
    const int32_t id = state->actor->id;
    CheckActorId(id);
    if (id == 0) return;
    SetActorMarkerFlags(id, state->markerTimer != 0 ? state->markerValue : 0);
}

// Each highlight counter swings between 0 and 16 in steps of 1. Only one actor may leave an end
// point per call, which staggers the pulses of actors that engaged together.
void StepEngagementHighlight() {
    if (g_RoomAiState == nullptr) return;
    AiActorState* s = g_RoomAiState->engagementHead;
    for (int32_t guard = 0; s != nullptr && guard < kAiActorCount; ++guard, s = s->nextEngaged) {
        if (static_cast<int32_t>(s->relations[0]) < -64) continue;
        if (s->highlightCounter != 0 && s->highlightCounter != 16) {
            s->highlightCounter = static_cast<uint8_t>(s->highlightCounter + s->highlightStep);
            continue;
        }
        const bool rising = s->highlightCounter == 0;
        s->highlightStep = rising ? 1 : -1;
        // Bits 26-27 of the actor's command word (its tint bits): 01 rising, 10 falling.
        if (s->actor != nullptr)
            s->actor->commandFlags = static_cast<uint8_t>((s->actor->commandFlags & ~0x0cu) | (rising ? 0x04u : 0x08u));
        s->highlightCounter = static_cast<uint8_t>(s->highlightCounter + s->highlightStep);
        // Actors further down the list do not advance in this call, even if they are in mid-swing.
        return;
    }
}

}  // namespace OV::Game
