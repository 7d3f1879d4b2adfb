/*
 * Decides how an AI actor moves and whether it may act, through a table of behaviour callbacks
 * that return 1 when they found something to do and 0 when they did not. Most of them lead to
 * FollowPlan, which hands a ranked candidate to CarryOutCandidate and usually ends in an approach
 * or, failing that, in position tracking. Movement helpers switch modes through SetBehaviourMode,
 * which resets a mode's progress only on a real change. Acting is a separate path:
 * TryRankedCandidates checks each candidate and commits the first that passes. Both paths share
 * the actor's relation words and squared distances, and the room's engagement counters.
 */
#include "game/ai/AiBehaviours.h"

#include "game/ai/AiAreas.h"
#include "game/ai/AiEngagement.h"
#include "game/ai/AiReactions.h"
#include "game/base/ActionTable.h"
#include "game/base/Random.h"
#include "game/field/Mechanisms.h"
#include "render/gte/Geometry.h"
#include "render/math/FixedMath.h"

#include <algorithm>

namespace OV::Game {

uint32_t g_AiRandomWord = 1;
// The fixed copy of the table. g_AiBehaviourTable starts from it and can be written, and
// RestoreAiBehaviourTable puts it back, so the order here is the order of the slots.
constexpr AiBehaviourTable kListedBehaviours = {
    BehaviourFollowPartnerClose, BehaviourHuntWithFriends, BehaviourShieldPartner,
    BehaviourFollowPartner,      BehaviourPlanOrPatrol,    BehaviourPlanOrFlee,
    BehaviourCloseIn,            BehaviourStayNearFriend,  BehaviourApproachPlayer,
};
AiBehaviourTable g_AiBehaviourTable = kListedBehaviours;

void RestoreAiBehaviourTable() { g_AiBehaviourTable = kListedBehaviours; }

namespace {

// Five tiles of 128 units. The squared form, 409600, appears further down.
constexpr int32_t kFollowDistance = 640;

// The root function takes a signed value, so larger inputs are cut to 0x7fffffff and the result
// never exceeds 46340.
int32_t Isqrt(uint32_t v) { return Render::IntegerSquareRoot(static_cast<int32_t>(std::min<uint32_t>(v, 0x7fffffff))); }

// Saturates instead of wrapping: 65535 still fits when squared, 65536 gives 0xffffffff. A wrapped
// square would make a far distance look near.
uint32_t Square(int64_t v) {
    const int64_t s = v * v;
    return s > 0xffffffffll ? 0xffffffffu : static_cast<uint32_t>(s);
}

const ActorModel* ModelOf(uint32_t id) { return id < kActorModelCount ? g_ActorModelTable[id] : nullptr; }

uint32_t ClassToward(const AiActorState* state, uint32_t id) { return RelationClass(state->relations[id & 15]); }

RoomAiState* Room() {
    if (g_RoomAiState == nullptr) FatalAiError("AI execution check requires room state");
    return g_RoomAiState;
}

// Squared distance from the position copy to a tile's centre at its AI height.
uint32_t DistanceToTileCentre(const AiActorState* state, uint32_t tile) {
    const int32_t tx = static_cast<int32_t>(tile & 0xff), tz = static_cast<int32_t>((tile >> 16) & 0xff);
    const int64_t dx = 128 * tx + 64 - state->x, dz = 128 * tz + 64 - state->z;
    const int64_t dy = GetAiTileHeight(tx, tz) - state->y;
    const int64_t d = dx * dx + dy * dy + dz * dz;
    return d > 0xffffffffll ? 0xffffffffu : static_cast<uint32_t>(d);
}

// Tracking is the second choice, tried when the approach gives 0. The mixed result codes are
// reduced to 1 or 0 here.
int32_t ApproachOrTrack(AiActorState* state, int32_t target, int32_t distance, int32_t flag) {
    if (ApproachTarget(state, target, distance, flag) != 0) return 1;
    return TrackPosition(state, target) != 0 ? 1 : 0;
}

// Actor 0 is the player.
int32_t ApproachPlayerWhenHostile(AiActorState* state) {
    if (ClassToward(state, 0) != kClassHostile) return 0;
    return ApproachOrTrack(state, 0, kFollowDistance, 1);
}

AiCandidate* FirstCandidate(AiActorState* state) {
    return state->rankedCount > 0 ? RankedCandidate(state, 0) : nullptr;
}

}  // namespace

// Candidate target ids also index the gimmick table; a filled slot is what makes the target a
// gimmick.
bool IsGimmickTarget(uint32_t id) { return id < kGimmickCount && g_GimmickTable[id] != nullptr; }

void SeedAiRandom(uint32_t seed) { g_AiRandomWord = seed; }

// Advances the generator, adds its 15-bit draw to the room's accumulator and masks the sum. The
// mask covers 0 to range - 1 evenly only for powers of two: 128 masks with 127, but 6 masks with 5
// and can give only 0, 1, 4 and 5.
uint32_t NextAiRandom(uint32_t range) {
    if (static_cast<int32_t>(range) <= 0) FatalAiError("AI random mask requires a positive range");
    g_AiRandomWord = g_AiRandomWord * kRandomMultiplier + kRandomIncrement;
    const int32_t draw = static_cast<int32_t>((g_AiRandomWord >> 16) & 0x7fff);
    // Only the low 16 bits of the accumulator are read back, as a signed value, so the sum stays
    // between -32768 and 65534.
    const int64_t s = static_cast<int64_t>(static_cast<int16_t>(g_RoomAiHeader.randomAccumulator)) + draw;
    if (s < INT32_MIN || s > INT32_MAX) FatalAiError("AI actor random accumulator overflow");
    g_RoomAiHeader.randomAccumulator = static_cast<uint32_t>(s);
    return static_cast<uint32_t>(s) & (range - 1);
}

void ResetMovementCooldown(AiActorState* state) {
    if (state == nullptr) FatalAiError("AI movement cooldown requires state");
    // The old countdown bits and bit 0 are cleared before the new amount is added, and they stay
    // cleared if the cooldown is not enabled.
    state->movementCooldown &= ~(1u | kDetourCountdownMask);
    if (state->movementCooldownEnable != 0) state->movementCooldown += 960;
}

// Asking for the mode already active changes nothing but requestedMode, so behaviours can call
// this on every step without restarting a pursuit or patrol. On a change the mode's own fields are
// reset first, and the result is a code or -1, which callers mostly test against 0.
int32_t SetBehaviourMode(AiActorState* state, int32_t mode) {
    if (state == nullptr || mode < 0 || mode > 6) FatalAiError("AI movement requires state and a valid behavior mode");
    state->requestedMode = static_cast<uint8_t>(mode);
    if (mode == state->activeMode) return mode;
    int32_t code = -1;
    switch (mode) {
    case kModePursuit:
        state->pursuitSubState = 0;
        state->pursuitPoint = {};
        code = 3;
        break;
    case kModeWander:
        state->wanderState = 0;
        state->wanderTimer = 0;
        code = 6;
        break;
    case kModePatrol: {
        if (g_RoomAiPatrol == nullptr || state->patrolRow > 3)
            FatalAiError("AI patrol requires a valid four-row waypoint table");
        // A row is eight waypoints of two bytes, low byte first, so row 2 starts at byte 32.
        const uint8_t* row = g_RoomAiPatrol + 16 * state->patrolRow;
        const int32_t tx = static_cast<int32_t>(state->tileWord & 0xff), tz = static_cast<int32_t>((state->tileWord >> 16) & 0xff);
        int32_t best = -1, bestDistance = 0;
        for (int32_t k = 0; k < 8; ++k) {
            const uint16_t wp = static_cast<uint16_t>(row[2 * k] | row[2 * k + 1] << 8);
            if ((wp & 0x8000) == 0) continue;
            // Picks the nearest waypoint by tile steps. Waypoint 0x80a7 is x 7, z 5; from tile (4,
            // 6) that is 3 + 1 = 4. Equal distances keep the earlier one, and a row with no used
            // waypoint leaves patrolIndex as it was.
            const int32_t d = std::abs(static_cast<int32_t>(wp & 31) - tx) + std::abs(static_cast<int32_t>((wp >> 5) & 31) - tz);
            if (best < 0 || d < bestDistance) best = k, bestDistance = d;
        }
        if (best >= 0) state->patrolIndex = static_cast<uint8_t>(best);
        state->patrolStep = 0;
        code = 1;
        break;
    }
    case kModeTracking:
        // All ones is a value that no tile on the grid packs to.
        state->trackedTile = 0xffffffffu;
        state->tracking = 0;
        code = -1;
        break;
    default:
        break;
    }
    state->activeMode = static_cast<uint8_t>(mode);
    g_AiThinkExtras[state->actorId & 15].modeSteps[mode] = 0;
    ResetMovementCooldown(state);
    return code;
}

// Stores the target's position in units of 64. A target without an AI state leaves the old point,
// but one with a state and no model is fatal.
void RefreshPursuitTarget(AiActorState* state) {
    if (state == nullptr) FatalAiError("AI target refresh requires state");
    if (state->pursuitTargetId > 15) FatalAiError("AI target ID is out of bounds");
    if (g_AiStateTable[state->pursuitTargetId] == nullptr) return;
    const ActorModel* m = ModelOf(state->pursuitTargetId);
    if (m == nullptr) FatalAiError("AI pursuit requires an existing target model");
    if (const int32_t layer = ModelStandingLayer(*m); layer >= 2) {
        // On a platform: the gate tile, in the point's units of 64 (a tile is two).
        uint32_t tile = 0;
        PlatformWaypoint(&tile, layer);
        state->pursuitPoint = {static_cast<int16_t>(PackedTileX(tile) * 2), static_cast<int16_t>(PackedTileZ(tile) * 2)};
        return;
    }
    int32_t x = m->x, z = m->z;
    // While the low motion bits are set, the point is taken from positionAfter instead of the
    // current position.
    if ((m->motion & 0x1f) != 0) x = m->positionAfter[0], z = m->positionAfter[2];
    state->pursuitPoint = {static_cast<int16_t>(x >> 6), static_cast<int16_t>(z >> 6)};
}

// The standing layer is the low four bits of one of two fields, picked by the same motion bits as
// in RefreshPursuitTarget. Layers from 2 upward are moving platforms.
int32_t ModelStandingLayer(const ActorModel& model) {
    return ((model.motion & 0x1f) != 0 ? model.byte13[0] : model.platform) & 0x0F;
}

// Layers 2 to 5 are platforms 0 to 3. The result is the near-side tile of the gate where the
// platform stands, so a pursuer is sent to the gate and not onto the moving platform.
void PlatformWaypoint(uint32_t* out, int32_t layer) {
    if (layer < 2 || layer > 5) FatalAiError("AI target has an invalid moving-platform layer");
    const MovingPlatform::Position* position = GetPlatformPosition(layer - 2);
    if (out == nullptr || position == nullptr || g_RoomAiRouteGates == nullptr)
        FatalAiError("AI platform targeting requires waypoint and route-gate data");
    GetRouteGateExit(layer - 2, position->x, position->z, out);
}

void RefreshPursuitPoint(AiActorState* state) {
    if (state == nullptr) FatalAiError("AI conditional target refresh requires state");
    if (state->requestedMode == kModePursuit) RefreshPursuitTarget(state);
}

// Returns 0 when the approach step gives up, leaving the mode unchanged so that the caller can try
// something else. A target other than the player that has no AI state still switches to pursuit,
// with the earlier target fields kept.
int32_t ApproachTarget(AiActorState* state, int32_t targetId, int32_t distance, int32_t flag) {
    if (state == nullptr || targetId < 0 || targetId > 15) FatalAiError("AI approach requires state and a valid target ID");
    if (g_AiStateTable[targetId] != nullptr) {
        const ActorModel* m = ModelOf(static_cast<uint32_t>(targetId));
        if (m == nullptr) FatalAiError("AI pursuit requires an existing target model");
        // This comparison must come before the id is overwritten, otherwise a new target would
        // inherit the progress of the old pursuit.
        if (state->pursuitTargetId != targetId) {
            state->pursuitSubState = 0;
            state->pursuitPoint = {};
        }
        state->pursuitTargetId = static_cast<uint8_t>(targetId);
        state->approachDistance = distance;
        state->destinationTile = m->tilePosition;
        // Replaces the tile just stored from the model when the target rides a platform.
        if (const int32_t layer = ModelStandingLayer(*m); layer >= 2) PlatformWaypoint(&state->destinationTile, layer);
        if (StepAiApproach(state, flag) == 0) return 0;
    } else if (targetId == 0) {
        return 0;
    }
    return SetBehaviourMode(state, kModePursuit);
}

void StartWandering(AiActorState* state) {
    if (state == nullptr) FatalAiError("AI wandering requires state");
    if (state->wanderRadius < 0) FatalAiError("AI wander radius is invalid");
    SetBehaviourMode(state, kModeWander);
    StepAiWander(state, state->wanderTile, state->wanderRadius);
}

void WanderWithin(AiActorState* state, uint32_t centre, int32_t radius) {
    if (state == nullptr || radius < 0) FatalAiError("AI wander radius is invalid");
    // The mode is set before the step, because entering it clears the wander state that the step
    // works with.
    SetBehaviourMode(state, kModeWander);
    StepAiWander(state, centre, radius);
}

// The radius is in world units, so 256 is two tiles. Inside it command 0 is issued; with radius 0
// no distance is small enough, and the actor steps every time.
void MoveToTile(AiActorState* state, uint32_t tile, int32_t radius) {
    if (state == nullptr || radius < 0) FatalAiError("AI tile movement radius is invalid");
    state->destinationTile = tile;
    SetBehaviourMode(state, kModeMoveToTile);
    if (DistanceToTileCentre(state, tile) < Square(radius)) IssueAiActorCommand(state, 0);
    else StepAiTowardDestination(state);
}

void StartPatrol(AiActorState* state) {
    if (state == nullptr) FatalAiError("AI waypoint patrol requires state");
    SetBehaviourMode(state, kModePatrol);
    StepAiPatrol(state);
}

// Flees from a point built out of the threats' positions, and goes on for a while after they are
// gone. Returns 0 when there is nothing to flee from. On the call that enters the mode the result
// is -1, so callers must test against 0 and not for a positive value.
int32_t Flee(AiActorState* state, int32_t mode) {
    if (state == nullptr) FatalAiError("AI fleeing requires state");
    int32_t sumX = 0, sumZ = 0, threats = 0;
    ForEachListedActor([&](Actor* a) {
        // A threat needs all three bits of 0xe0 set in the actor's relation word.
        if ((state->relations[a->id] & 0xe0) != 0xe0) return false;
        const ActorModel* m = ModelOf(static_cast<uint32_t>(a->id));
        if (m == nullptr) FatalAiError("AI pursuit requires an existing target model");
        sumX += m->x;
        sumZ += m->z;
        // With two threats this is the midpoint. Later ones weigh more: x values 100, 300 and 500
        // give 200 and then 350.
        if (++threats >= 2) sumX /= 2, sumZ /= 2;
        return false;
    });
    if (threats > 0) {
        state->fleeCountdown = 90;
        state->fleePoint = static_cast<uint32_t>(sumX / 128) | static_cast<uint32_t>(sumZ / 128) << 16;
    } else {
        if (state->fleeCountdown == 0) return 0;
        // With no threat listed, the last point is reused while flee mode stays active. From 90
        // that makes 89 more calls, since the one that finds 1 stops.
        const int16_t was = state->fleeCountdown--;
        if (was == 1 || state->activeMode != kModeFlee) return 0;
    }
    // The destination and target fields now hold the point to run from, not a place to reach.
    state->flee = 1;
    state->destinationTile = state->fleePoint;
    state->targetX = 128 * static_cast<int32_t>(state->fleePoint & 0xff) + 64;
    state->targetZ = 128 * static_cast<int32_t>((state->fleePoint >> 16) & 0xff) + 64;
    StepAiFlee(state, mode);
    return SetBehaviourMode(state, kModeFlee) == kModeFlee ? kModeFlee : -1;
}

// Unlike ApproachTarget, this needs no AI state for the target and aims at the model's own
// position, even on a platform. A 0 leaves the mode unchanged.
int32_t TrackPosition(AiActorState* state, int32_t targetId) {
    if (state == nullptr || targetId < 0 || targetId > 15) FatalAiError("AI position tracking has an invalid target");
    const ActorModel* m = ModelOf(static_cast<uint32_t>(targetId));
    if (m == nullptr) FatalAiError("AI pursuit requires an existing target model");
    state->targetX = m->x;
    state->targetZ = m->z;
    state->destinationTile = m->tilePosition;
    if (StepAiTracking(state, targetId) == 0) return 0;
    return SetBehaviourMode(state, kModeTracking);
}

// Returns the first match in list order, not the nearest, and skips the actor itself. outTile is
// written only on a match, and gets 0 if that actor has no model.
int32_t FindRelatedActor(const AiActorState* state, uint32_t* outTile, uint32_t relationClass) {
    if (state == nullptr || relationClass > 3) FatalAiError("AI relationship query is invalid");
    int32_t found = -1;
    ForEachListedActor([&](Actor* a) {
        if (a->id == state->actorId || ClassToward(state, static_cast<uint32_t>(a->id)) != relationClass) return false;
        found = a->id;
        if (outTile != nullptr) {
            const ActorModel* m = ModelOf(static_cast<uint32_t>(a->id));
            *outTile = m != nullptr ? m->tilePosition : 0;
        }
        return true;
    });
    return found;
}

int32_t IsBeyondContact(const AiActorState* state, int32_t target) {
    if (state == nullptr || target < 0 || target > 15) FatalAiError("AI near-target query requires state and a valid target");
    // The distance is squared, so 100 stands for 10 units.
    return state->distancesSq[target] > 100 ? 1 : 0;
}

namespace {

// Reads one reach flag of the action: bit 15 for harm, bit 14 for help. The target must have stats
// even when the action is not 96.
int32_t ActionTargetBit(int32_t action, int32_t target, int32_t bit) {
    if (target < 0 || target > 15) FatalAiError("AI decision actor ID is out of bounds");
    if (action < 0 || action > 255) FatalAiError("AI decision action ID is out of bounds");
    const Actor* a = g_ActorTable[target];
    if (a == nullptr || a->stats == nullptr) FatalAiError("AI target classification requires actor stats");
    int32_t v = (GetActionRecord(action).reachFlags >> bit) & 1;
    // Action 96 works the other way on actors of class 2.
    if (action == 96 && ((a->stats->classWord >> 24) & 7) == 2) v ^= 1;
    return v;
}

}  // namespace

int32_t ActionHarmsTarget(int32_t action, int32_t target) { return ActionTargetBit(action, target, 15); }
int32_t ActionHelpsTarget(int32_t action, int32_t target) { return ActionTargetBit(action, target, 14); }

// Decides whether acting starts the cooldown: for allies of the player every action does, for
// others only a harmful one aimed at something other than a gimmick. CooldownReady waits on the
// cooldown in those same cases.
int32_t CooldownAfterAction(const AiActorState* state, const AiCandidate* candidate) {
    if (state == nullptr || candidate == nullptr) FatalAiError("AI cooldown check requires state and candidate");
    if (state->allyOfPlayer != 0) return 1;
    if ((candidate->flags & kCandidateHarms) == 0) return 0;
    return IsGimmickTarget(CandidateTarget(*candidate)) ? 0 : 1;
}

int32_t CooldownReady(const AiActorState* state, const AiCandidate* candidate) {
    if (state == nullptr || candidate == nullptr) FatalAiError("AI cooldown readiness requires state and candidate");
    // The lock holds back every candidate, even those that ignore the cooldown.
    if (state->actionLock != 0) return 0;
    if (state->allyOfPlayer != 0) return state->actionCooldown == 0 ? 1 : 0;
    if ((candidate->flags & kCandidateHarms) == 0) return 1;
    return IsGimmickTarget(CandidateTarget(*candidate)) || state->actionCooldown == 0 ? 1 : 0;
}

int32_t ProximityClear(const AiActorState* state, int32_t target) {
    if (state == nullptr) FatalAiError("AI proximity check requires state");
    if (target < 0 || target > 15) FatalAiError("AI decision actor ID is out of bounds");
    const Gimmick* g = g_GimmickTable[target];
    if (g == nullptr) FatalAiError("AI proximity check requires a target gimmick");
    const int32_t gx = static_cast<int32_t>(g->tilePosition & 0xff), gz = static_cast<int32_t>((g->tilePosition >> 16) & 0xff);
    int32_t clear = 1;
    ForEachListedActor([&](Actor* a) {
        if (ClassToward(state, static_cast<uint32_t>(a->id)) != kClassHostile) return false;
        const ActorModel* m = ModelOf(static_cast<uint32_t>(a->id));
        if (m == nullptr) FatalAiError("AI proximity check requires an actor model");
        const int32_t dx = static_cast<int32_t>(m->tilePosition & 0xff) - gx;
        const int32_t dz = static_cast<int32_t>((m->tilePosition >> 16) & 0xff) - gz;
        // Looks for hostiles on the gimmick's tile and the eight around it: a diagonal neighbour
        // gives 1 + 1 = 2 and blocks, two tiles straight gives 4 and does not.
        if (dx * dx + dz * dz < 3) clear = 0;
        return clear == 0;
    });
    return clear;
}

// Checks every condition for acting right now without changing any state. The range of a candidate
// is already squared, like distancesSq, while its minimum distance is in plain units and must be
// squared first.
int32_t CanExecute(const AiActorState* state, const AiCandidate* c) {
    if (state == nullptr || c == nullptr) FatalAiError("AI execution check requires state and candidate");
    const RoomAiState* room = Room();
    const uint32_t target = CandidateTarget(*c);
    const bool gimmick = IsGimmickTarget(target);
    const uint32_t d = state->distancesSq[target];
    const uint32_t w = state->relations[target];
    if (CandidatePriority(*c) == 0) return 0;
    if (room->aiClock < CandidateReadyTime(*c)) return 0;
    if (state->actionLock != 0) return 0;
    if (state->allyOfPlayer != 0) {
        if (state->actionCooldown != 0) return 0;
    } else if ((c->flags & kCandidateHarms) != 0 && !gimmick && state->actionCooldown != 0) {
        return 0;
    }
    // Allies of the player do not act on gimmicks. Others must be within 320 units, as 102400 is
    // 320 squared, and no hostile may stand next to the gimmick.
    if (gimmick && (state->allyOfPlayer != 0 || d > 102400 || ProximityClear(state, static_cast<int32_t>(target)) == 0))
        return 0;
    if (d > c->range) return 0;
    const uint32_t m = CandidateMinDistance(*c);
    if (m != 0 && (c->flags & kCandidateKeepDistance) != 0 && d < Square(m)) return 0;
    if ((w & kRelationNavBit) == 0) return 0;
    const ActorModel* player = ModelOf(0);
    if (player == nullptr) FatalAiError("AI execution check requires Tavrek's model");
    // The player's motion state holds back the action whatever the candidate's target is.
    if ((player->motion & 7) != 0 || (player->motion & 0x18) == 0x08) return 0;
    if ((c->flags & kCandidateIgnoresLine) == 0 && (w & kRelationEyeLine) == 0) return 0;
    if ((w & kRelationBlocked) != 0 && (c->flags & kCandidateIgnoresBlock) == 0) return 0;
    return 1;
}

// Limits how many actors close in together. An engaged actor passes at once; others must see the
// target and be off their re-engage cooldown. With a limit of 2, a decision counter of 2 still
// passes and 3 does not, unlike the engaged count, which an actor already in the mask may ignore.
int32_t ApproachGate(const AiActorState* state, const AiCandidate* c) {
    if (state == nullptr || c == nullptr) FatalAiError("AI approach gate requires state and a candidate");
    if (g_RoomAiState == nullptr || state->actorId > 15) FatalAiError("AI approach gate requires room state and a valid actor ID");
    const RoomAiState* room = g_RoomAiState;
    if (state->engagement != 0) return 1;
    if (state->reengageCooldown > 0 || (state->relations[CandidateTarget(*c)] & kRelationSees) == 0) return 0;
    if (room->engagedLimit < room->decisionCounter) return 0;
    return ((room->engagedMask >> state->actorId) & 1) != 0 || room->engagedLimit >= room->engagedCount ? 1 : 0;
}

int32_t TryCandidate(AiActorState* state, AiCandidate* c) {
    if (CanExecute(state, c) == 0) return 0;
    // Engagement is requested only after the candidate has passed every check, so an actor that
    // cannot act does not ask for it. The request stands even if the actor is not ready yet and
    // this call returns 0.
    RequestEngagement(state);
    if (IsEngagementReady(state) == 0) return 0;
    state->selectedCandidate = c;
    g_AiActionCommitted = 1;
    const ActorModel* tm = ModelOf(CandidateTarget(*c));
    if (tm != nullptr && (tm->motion & 0x18) != 0) {
        SetCandidatePart(*c, NextAiRandom(2));
        SetCandidateHeightOffset(*c, 217);
    }
    IssueAiActorCommand(state, 15);
    // Allies of the player wait a fixed 50, others the time set by the room.
    if (CooldownAfterAction(state, c) != 0)
        state->actionCooldown = state->allyOfPlayer != 0 ? 50 : Room()->engagedCooldown;
    return 1;
}

// Tries the candidates in rank order and stops at the first that commits. Only then is the
// fallback tried, against each of the room's special actors that is also a gimmick.
int32_t TryRankedCandidates(AiActorState* state) {
    for (int32_t k = 0; k < state->rankedCount && k < kAiCandidateCount; ++k)
        if (TryCandidate(state, RankedCandidate(state, k)) != 0) return 1;
    if (CandidateAction(state->fallback) == 0 || g_RoomAiState == nullptr) return 0;
    for (Actor* special : g_RoomAiState->specialActors) {
        if (special == nullptr || special->id < 0 || special->id > 15) continue;
        // The fallback keeps the target of the last special actor tried, even when none of them
        // works out.
        SetCandidateTarget(state->fallback, static_cast<uint32_t>(special->id));
        const Gimmick* g = g_GimmickTable[special->id];
        if (g == nullptr) continue;
        // Two fields are read by byte offset, so a change to the layout of Gimmick would silently
        // alter this test.
        const auto* bytes = reinterpret_cast<const uint8_t*>(g);
        if (bytes[18] != 0 && bytes[26] == 0 && TryCandidate(state, &state->fallback) != 0) return 1;
    }
    return 0;
}

// Chooses between a plain approach, kind 1, and moving to an attack tile first, kind 2. Kind 2
// needs a follow-up flag shared with the best candidate and is not used with
// BehaviourPlanOrPatrol. CarryOutCandidate reads the kind later.
void SelectActionMovement(AiActorState* state) {
    if (state == nullptr) FatalAiError("AI action movement selection requires state");
    const AiCandidate* first = FirstCandidate(state);
    if (first == nullptr) FatalAiError("AI action movement selection requires its best candidate");
    state->decisionKind = 1;
    if (state->behaviour != BehaviourPlanOrPatrol && state->followUpMask != 0 && (first->flags & state->followUpMask) != 0) {
        state->decisionKind = 2;
        MoveAiToAttackTile(state, state->tileClass + 2);
    }
}

// Turns the decision kind into movement toward the candidate's target. The cases either finish by
// themselves or set target, distance and flag for the shared approach at the end.
int32_t CarryOutCandidate(AiActorState* state, AiCandidate* c) {
    if (state->rankedCount == 0 || c == nullptr) return 0;
    int32_t target = static_cast<int32_t>(CandidateTarget(*c));
    if (g_AiStateTable[target] == nullptr) return 0;
    int32_t distance = 0, flag = 0;
    switch (state->decisionKind) {
    case 2:
        if (CooldownReady(state, c) != 0) {
            bool clear = true;
            if ((c->flags & kCandidateKeepDistance) != 0) {
                const ActorModel* tm = ModelOf(static_cast<uint32_t>(target));
                const uint32_t tile = state->destinationTile;
                const int32_t tx = static_cast<int32_t>(tile & 0xff), tz = static_cast<int32_t>((tile >> 16) & 0xff);
                const int64_t dx = tm->x - (128 * tx + 64), dz = tm->z - (128 * tz + 64);
                const int64_t dy = (tm->y + g_AiStateTable[target]->eyeHeight) - (GetAiTileHeight(tx, tz) + state->eyeHeight);
                const int64_t dd = dx * dx + dy * dy + dz * dz;
                // Measures from eye height on the chosen tile to the target's eye height. With
                // range 409600 (640 units) and a minimum distance of 200, the tile must be at
                // least 440 units away.
                clear = Isqrt(dd > 0xffffffffll ? 0xffffffffu : static_cast<uint32_t>(dd)) >=
                        Isqrt(c->range) - static_cast<int32_t>(CandidateMinDistance(*c));
            }
            if (clear) {
                // At 256 units or more from the tile the actor hurries there. Once closer, it
                // wanders around the tile and keeps the target as its command target.
                if (DistanceToTileCentre(state, state->destinationTile) > 65535) {
                    state->hurry = 1;
                    MoveToTile(state, state->destinationTile, 256);
                } else {
                    state->commandTargetId = static_cast<uint8_t>(target);
                    WanderWithin(state, state->destinationTile, 2);
                }
                return 1;
            }
        }
        // If the cooldown is still running or the tile is too close, kind 2 is handled as a plain
        // approach.
        [[fallthrough]];
    case 1: {
        // The squared reach is the range plus 32 times the top speed: range 409600 and speed 10
        // give 640 + 320 = 960, squared 921600. Capability bit 8 replaces this with 8064 units, or
        // 63 tiles.
        const uint32_t e = (state->movementCapability & 8) != 0
                               ? 8064u * 8064u
                               : Square(Isqrt(c->range) + 32 * static_cast<int32_t>(state->fastestSpeed));
        distance = Isqrt(c->range);
        if (ClassToward(state, static_cast<uint32_t>(target)) != kClassFriendly) {
            // Refused actors still approach, but stop at the wider reach, at least 640 units out.
            // Friendly targets skip the gate altogether.
            if (ApproachGate(state, c) == 0) {
                distance = Isqrt(std::max<uint32_t>(e, 409600));
            } else {
                // Every admitted approach is counted, and ApproachGate compares this count with
                // the limit when later actors ask.
                ++Room()->decisionCounter;
                if (state->distancesSq[target] < e && (state->relations[target] & kRelationSees) != 0)
                    RequestEngagement(state);
            }
        }
        break;
    }
    case 4:
        return Flee(state, 0) != 0 ? 1 : 0;
    case 7:
        Disengage(state);
        target = 0;
        distance = kFollowDistance;
        flag = 1;
        // The actor has already disengaged by now, even when the player is not hostile and the
        // result is 0.
        if (ClassToward(state, 0) != kClassHostile) return 0;
        break;
    default:
        return 0;
    }
    return ApproachOrTrack(state, target, distance, flag);
}

// The plan state selects how much of the plan is used: 0 carries out candidates, 1 disengages and
// approaches a target, 2 disengages and looks for the nearest hostile. Any other state gives 0.
int32_t FollowPlan(AiActorState* state) {
    AiCandidate* first = FirstCandidate(state);
    int32_t fallbackTarget = -1;
    switch (state->planState) {
    case 0: {
        if (first == nullptr) return 0;
        if (CarryOutCandidate(state, first) != 0) return 1;
        const uint16_t clock = g_RoomAiState != nullptr ? g_RoomAiState->aiClock : 0;
        for (int32_t k = 1; k < state->rankedCount && k < kAiCandidateCount; ++k) {
            AiCandidate* c = RankedCandidate(state, k);
            // Considers the next candidate that is ready and aims at a different target than the
            // first. Only one such candidate is tried, and its result is final.
            if (clock >= CandidateReadyTime(*c) && CandidateTarget(*c) != CandidateTarget(*first))
                return CarryOutCandidate(state, c);
        }
        return 0;
    }
    case 1: {
        Disengage(state);
        if (ApproachPlayerWhenHostile(state) != 0) return 1;
        if (first == nullptr) return 0;
        const int32_t t = static_cast<int32_t>(CandidateTarget(*first));
        int32_t d = kFollowDistance, flag = 1;
        // For a target that is not hostile, the distance comes from the second candidate's range,
        // so at least two candidates are needed.
        if (ClassToward(state, static_cast<uint32_t>(t)) != kClassHostile) {
            if (state->rankedCount < 2) return 0;
            d = Isqrt(RankedCandidate(state, 1)->range);
            flag = 0;
        }
        if (ApproachOrTrack(state, t, d, flag) != 0) return 1;
        fallbackTarget = t;
        [[fallthrough]];
    }
    case 2: {
        // State 1 has already done these steps before falling through, so they are skipped for it.
        if (state->planState == 2) {
            Disengage(state);
            if (ApproachPlayerWhenHostile(state) != 0) return 1;
        }
        // The target from state 1 is kept if no hostile actor is listed; from state 2 this starts
        // at -1, and the search can end with nothing.
        int32_t nearest = fallbackTarget;
        uint32_t best = 0xffffffffu;
        ForEachListedActor([&](Actor* a) {
            if (a->id != state->actorId && ClassToward(state, static_cast<uint32_t>(a->id)) == kClassHostile &&
                state->distancesSq[a->id] < best)
                best = state->distancesSq[a->id], nearest = a->id;
            return false;
        });
        if (nearest < 0) return 0;
        return ApproachOrTrack(state, nearest, kFollowDistance, 1);
    }
    default:
        return 0;
    }
}

// The same admission and counting as kind 1 in CarryOutCandidate, but a refusal gives 0 instead of
// an approach from farther away, and friendly targets are gated too. A null candidate is accepted.
int32_t ApproachIfGated(AiActorState* state, AiCandidate* c) {
    if (c == nullptr || ApproachGate(state, c) == 0) return 0;
    const int32_t d = Isqrt(c->range);
    const uint32_t target = CandidateTarget(*c);
    ++Room()->decisionCounter;
    if (state->distancesSq[target] < Square(32 * static_cast<int32_t>(state->fastestSpeed) + d) &&
        (state->relations[target] & kRelationSees) != 0)
        RequestEngagement(state);
    return ApproachOrTrack(state, static_cast<int32_t>(target), d, 1);
}

// ---- Behaviour callbacks ----

int32_t BehaviourPlanOrPatrol(AiActorState* state) {
    // This callback always reports success: wandering backs up fleeing, and patrol backs up the
    // plan.
    if (state->fleeWanted != 0) {
        if (Flee(state, 1) == 0) StartWandering(state);
    } else if (FollowPlan(state) == 0) {
        StartPatrol(state);
    }
    return 1;
}

int32_t BehaviourPlanOrFlee(AiActorState* state) {
    // Here a plan that finds nothing gives 0, without a patrol to fall back on.
    if (state->fleeWanted == 0) return FollowPlan(state);
    if (Flee(state, 1) == 0) StartWandering(state);
    return 1;
}

int32_t BehaviourCloseIn(AiActorState* state) {
    if (state->fleeWanted != 0) return Flee(state, 1) != 0 ? 1 : 0;
    if (state->planState > 1) return FollowPlan(state);
    const AiCandidate* first = FirstCandidate(state);
    if (first == nullptr || state->model == nullptr) return 0;
    int32_t c = (state->model->motion & 0x20) != 0 ? 320 : 256;
    // In plan state 0 the actor comes no farther out than its best candidate can reach: a range of
    // 40000 is 200 units, which replaces the usual 256.
    if (state->planState == 0) c = std::min(c, Isqrt(first->range));
    return ApproachOrTrack(state, static_cast<int32_t>(CandidateTarget(*first)), c, 0);
}

int32_t BehaviourStayNearFriend(AiActorState* state) {
    if (FollowPlan(state) != 0) return 1;
    uint32_t tile = 0;
    const int32_t friendId = FindRelatedActor(state, &tile, kClassFriendly);
    if (friendId < 0) return 0;
    // Within 640 units of the friend the actor wanders around its tile. Farther out it walks
    // straight there, and the radius of 0 keeps MoveToTile stepping.
    if (state->distancesSq[friendId] <= 409600) WanderWithin(state, tile, 5);
    else MoveToTile(state, tile, 0);
    return 1;
}

int32_t BehaviourApproachPlayer(AiActorState* state) {
    // The plan is followed only once engagement is ready; until then the actor closes to two tiles
    // from the player.
    if (IsEngagementReady(state) != 0) return FollowPlan(state);
    return ApproachOrTrack(state, 0, 256, 0);
}

int32_t BehaviourHuntWithFriends(AiActorState* state) {
    if (state->fleeWanted != 0) return Flee(state, 1) != 0 ? 1 : 0;
    const int32_t hostile = FindRelatedActor(state, nullptr, kClassHostile);
    const int32_t friendId = FindRelatedActor(state, nullptr, kClassFriendly);
    // The joint hunt needs both a hostile and a friendly actor. It keeps 1024 units, or eight
    // tiles, from the hostile and falls back to the plan without trying to track.
    if (hostile < 0 || friendId < 0) return FollowPlan(state);
    if (ApproachTarget(state, hostile, 1024, 1) != 0) return 1;
    return FollowPlan(state);
}

namespace {

// An admitted attack on the best candidate comes before following. Otherwise the actor keeps to
// its partner, and an id above 15 means it has none.
int32_t FollowPartnerAt(AiActorState* state, int32_t distance, int32_t flag) {
    if (state->planState == 0 && ApproachIfGated(state, FirstCandidate(state)) != 0) return 1;
    if (state->partnerId > 15) return 0;
    if (ApproachOrTrack(state, state->partnerId, distance, flag) == 0) return 0;
    const AiCandidate* first = FirstCandidate(state);
    // Entering pursuit resets the sub-state to 0, so when the approach has just switched modes,
    // this engage step has to wait for a later call.
    if (state->pursuitSubState == 1 && state->decisionKind != 7 && first != nullptr) {
        state->commandTargetId = static_cast<uint8_t>(CandidateTarget(*first));
        ReleaseReservation(state);
        StartAiEngageStep(state);
    }
    return 1;
}

}  // namespace

int32_t BehaviourFollowPartnerClose(AiActorState* state) { return FollowPartnerAt(state, 288, 1); }

int32_t BehaviourFollowPartner(AiActorState* state) {
    if (FollowPartnerAt(state, 384, 0) != 0) return 1;
    // Neither approach nor tracking: flee from whoever is turning hostile.
    int32_t fled = 0;
    ForEachListedActor([&](Actor* a) {
        uint32_t& w = state->relations[a->id];
        if (RelationHostility(w) == 0 || RelationClass(w) == kClassHostile) return false;
        const uint32_t before = w;
        // The class is made hostile just for the call, because Flee reads the same relation word
        // to find threats. The class must be put back afterwards, since the other behaviours
        // choose targets by it; it is taken from the saved-class bits.
        w = WithRelationClass(w, kClassHostile);
        fled = Flee(state, 0) != 0 ? 1 : 0;
        w = WithRelationClass(w, (before >> kRelationSavedClassShift) & 3);
        return fled != 0;
    });
    return fled;
}

// Keeps the actor between its partner and a hostile. The partner must be another actor with a
// state and a friendly relation; without one the actor flees. Later steps rely on the early
// returns: past them, the partner is known to be valid.
int32_t BehaviourShieldPartner(AiActorState* state) {
    uint32_t hostileTile = 0;
    const int32_t hostile = FindRelatedActor(state, &hostileTile, kClassHostile);
    const int32_t p = state->partnerId;
    const bool partner = p <= 15 && p != state->actorId && g_AiStateTable[p] != nullptr &&
                         ClassToward(state, static_cast<uint32_t>(p)) == kClassFriendly;
    // partnerThreat records whether the partner was valid on this call, and the old value tells
    // endStep about the previous one.
    const uint8_t lastThreat = state->partnerThreat;
    state->partnerThreat = partner ? 1 : 0;
    auto endStep = [&]() {
        if (lastThreat != 0) {
            // The result is not used, but the draw moves the shared generator on, so removing it
            // would change every later draw.
            NextAiRandom(128);
            state->startled = 1;
            SetMarkerTimer(state, 6, 0);
        }
        if (Flee(state, 1) == 0) Flee(state, 1);
        return 1;
    };
    if (hostile >= 0) {
        if (!partner) return endStep();
        const ActorModel* pm = ModelOf(static_cast<uint32_t>(p));
        if ((state->relations[p] & kRelationAware) != 0 && pm != nullptr && state->model != nullptr) {
            const int32_t hx = 128 * static_cast<int32_t>(hostileTile & 0xff) + 64 - pm->x;
            const int32_t hz = 128 * static_cast<int32_t>((hostileTile >> 16) & 0xff) + 64 - pm->z;
            // Both angles are taken from the partner, one to the hostile's tile centre and one to
            // this actor. Their dot product is negative when the actor is on the far side of the
            // partner.
            const int32_t toHostile = Render::Atan2Fixed(hz, hx);
            const int32_t toSelf = Render::Atan2Fixed(state->model->z - pm->z, state->model->x - pm->x);
            const int64_t dot = static_cast<int64_t>(Render::CosineFixed(toHostile)) * Render::CosineFixed(toSelf) +
                                static_cast<int64_t>(Render::SineFixed(toHostile)) * Render::SineFixed(toSelf);
            const bool behind = dot < -0x4b0000;
            bool justEnded = false;
            // The counter lets an actor that is behind its partner go on moving into place for
            // nine more calls after it is set to 10. On the tenth it reaches 0, and the code below
            // takes over. An actor that is not behind keeps going regardless.
            if (state->turnBackCounter > 0) justEnded = state->turnBackCounter-- == 1;
            if (!(behind && (justEnded || state->turnBackCounter == 0))) {
                // Aims for a point 320 units from the partner in the direction of the hostile.
                PlaceAiBetween(state, pm->tilePosition, toHostile, 320);
                state->hurry = 1;
                StepAiTowardDestination(state);
                if (state->turnBackCounter == 0) state->turnBackCounter = 10;
                return 1;
            }
        }
        const AiActorState* ps = g_AiStateTable[p];
        // 0x23fff is one less than 384 squared, so this applies when the hostile is within three
        // tiles of the partner.
        if (ps->distancesSq[hostile] <= 0x23fff) {
            state->commandTargetId = static_cast<uint8_t>(p);
            ReleaseReservation(state);
            StartAiEngageStep(state);
            return 1;
        }
    } else if (!partner) {
        return Flee(state, 1) != 0 ? 1 : 0;
    }
    // Reached only with a valid partner, whether or not a hostile was found.
    if (ApproachOrTrack(state, p, 320, 1) != 0) return 1;
    if (hostile < 0) return Flee(state, 1) != 0 ? 1 : 0;
    return endStep();
}

}  // namespace OV::Game
