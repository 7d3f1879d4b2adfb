/*
 * Thin steps that set a few fields of the actor state; some then hand over to ContinueAiRoute or
 * IdleAiActor, others only leave a flag or a destination for a later step.
 */
#include "game/ai/AiMovementSteps.h"

#include "game/ai/AiAreas.h"
#include "game/ai/AiLocomotion.h"
#include "game/ai/AiNavigation.h"
#include "game/ai/AiThinkRecords.h"
#include "game/base/Actor.h"
#include "render/gte/Geometry.h"

#include <algorithm>

namespace OV::Game {

void StepAiTowardDestination(AiActorState* state) { ContinueAiRoute(state); }

void StepAiFlee(AiActorState* state, int32_t mode) {
    state->run = mode != 0 ? 1 : 0;
    ContinueAiRoute(state);
}

void StepAiStuck(AiActorState* state) {
    state->stuck = 1;
    // IsAiGroundPassable drops its area rule while stuck is set, so answers cached under the old
    // rule have to be worked out again.
    g_RoomAiHeader.passableTested = 0;
    IdleAiActor(state);
}

void TurnAiTowardPlayer(AiActorState* state) {
    state->commandTargetId = 0;
    IdleAiActor(state);
}

void StartAiHitReaction(AiActorState* state) { state->hitReaction = 1; }

void StartAiEngageStep(AiActorState* state) { IdleAiActor(state); }

void MoveAiToAttackTile(AiActorState* state, int32_t) {
    if (state->rankedCount <= 0) return;
    const uint32_t target = CandidateTarget(*RankedCandidate(state, 0));
    const ActorModel* m = target < kActorModelCount ? g_ActorModelTable[target] : nullptr;
    // A target outside the model table, or one without a model, leaves the old destination in
    // place.
    if (m != nullptr) state->destinationTile = m->tilePosition & kPackedTileMask;
}

void PlaceAiBetween(AiActorState* state, uint32_t partnerTile, int32_t angle, int32_t distance) {
    // The shift by 12 treats 4096 as one: partner tile 5, a cosine of 4096 and a distance of 256
    // give 704 + 256 = 960, which lies in tile 7.
    const int32_t x = 128 * static_cast<int32_t>(partnerTile & 0xff) + 64 + (Render::CosineFixed(angle) * distance >> 12);
    const int32_t z = 128 * static_cast<int32_t>((partnerTile >> 16) & 0xff) + 64 + (Render::SineFixed(angle) * distance >> 12);
    state->targetX = std::clamp(x, 0, 4095);
    state->targetZ = std::clamp(z, 0, 4095);
    state->destinationTile = static_cast<uint32_t>(state->targetX / 128) | static_cast<uint32_t>(state->targetZ / 128) << 16;
}

}  // namespace OV::Game
