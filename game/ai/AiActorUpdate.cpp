/*
 * Drives the actors' AI in two passes over the linked actor list. StepAiActors ages timers, copies
 * positions and refreshes relations, and marks as planned the actors that get no full decision;
 * StepAiPlans then lets the remaining ones choose a command, so it depends on the flags of the
 * first pass. Both passes share the frame work budget and the state table indexed by actor id 0 to
 * 15. Each state holds one relation word per other actor, a one-way view that UpdateRelation
 * recomputes and that action results change through RunBehaviourList.
 */
#include "game/ai/AiActorUpdate.h"

#include "core/console/ConsoleTiming.h"
#include "game/ai/AiBehaviours.h"
#include "game/ai/AiEngagement.h"
#include "game/ai/AiPlanning.h"
#include "game/ai/AiReactions.h"
#include "game/base/ActionTable.h"
#include "game/base/Actor.h"
#include "render/gte/Geometry.h"
#include "render/math/FixedMath.h"

#include <algorithm>
#include <cstring>

namespace OV::Game {

namespace {

constexpr uint32_t kWalkingCommands = 0x12600;  // commands 9, 10, 13, 16
// Counted in updates that reach the idle step of StepAiActors, not in plain frames, so skipped
// updates stretch the wait.
constexpr uint16_t kIdleFrames = 2700;
constexpr uint8_t kLookAroundFrames = 40;

// Gives null for an id outside the table as well as for an empty entry, so callers need just one
// check.
const ActorModel* ModelOf(int32_t id) {
    return id >= 0 && id < kActorModelCount ? g_ActorModelTable[id] : nullptr;
}

uint32_t& Bits(uint32_t& w, uint32_t mask, bool on) { return w = on ? w | mask : w & ~mask; }

// A refusal leaves lastWorkReading at the last accepted reading. The comparison is signed, so a
// negative budget refuses any non-negative reading.
bool BudgetAllows() {
    const uint32_t r = Core::FrameWorkElapsed();
    if (static_cast<int32_t>(r) > static_cast<int32_t>(g_AiFrameBudget)) return false;
    g_RoomAiHeader.lastWorkReading = r;
    return true;
}

// Measures from the position copied into the state, not from the actor's own model, so it is as
// old as the last copy made by StepAiActors.
uint32_t DistanceTo(const AiActorState* state, const ActorModel& m, int32_t otherOffset) {
    const int32_t d = Render::DistanceSquaredOffset(reinterpret_cast<const uint16_t*>(&state->x),
                                                    reinterpret_cast<const uint16_t*>(&m.x), state->eyeHeight, otherOffset);
    return static_cast<uint32_t>(d);
}

// The other's height offset as an observer at height y sees it.
int32_t OtherOffset(int32_t id, int32_t observerY) {
    // The fallback and the body height are negated here, while eyeHeight is returned as stored;
    // HasEyeLine takes its absolute value instead.
    const AiActorState* other = g_AiStateTable[id];
    const ActorModel* m = ModelOf(id);
    if (other == nullptr) return -kAssumedEyeHeight;
    if (m != nullptr && (m->motion & 0x18) != 0 && m->y > observerY) return -other->bodyHeight;
    return other->eyeHeight;
}

// The tile word holds x in bits 0-7 and z in bits 16-23: 0x00050003 reads cells[5][3]. A missing
// grid or a tile outside 32 by 32 gives 0, which means class 0 and no flag bits.
uint16_t NavCellAt(uint32_t tile) {
    const uint32_t x = tile & 0xff, z = (tile >> 16) & 0xff;
    if (g_NavTileGrid == nullptr || x > 31 || z > 31) return 0;
    return g_NavTileGrid->cells[z][x];
}

// An action id past the table counts as silent, which keeps it from reaching the record lookup and
// makes ReactToActionTargets ignore it.
bool ActionIsSilent(uint32_t action) {
    if (action >= kActionCount) return true;
    const ActionRecord& r = GetActionRecord(static_cast<int32_t>(action));
    return EffectKind(r.effectWords[0]) == 3 || EffectKind(r.effectWords[1]) == 3;
}

}  // namespace

// Returns 4096 for straight ahead, falling as the target moves off the facing. If the arctangent
// is 1024, the heading is 2048, so a facing of 2048 leaves a difference of 0. At distance zero
// there is no direction, and the target counts as straight ahead.
int32_t ViewCosine(const int16_t* from, const int16_t* to, int32_t facing, uint32_t distanceSquared) {
    if (from == nullptr || to == nullptr) FatalAiError("AI facing cosine requires native positions");
    if (distanceSquared == 0) return 4096;
    const int32_t heading = 3072 - Render::Atan2Fixed(to[2] - from[2], to[0] - from[0]);
    return std::clamp(Render::CosineFixed(heading - facing), -4096, 4096);
}

namespace {

// The two heights change places in the call: this function takes the other's first, the terrain
// test takes the observer's first.
int32_t LineBlocked(const int16_t* from, const int16_t* to, int32_t otherHeight, int32_t ownHeight) {
    return AiSegmentMeetsTerrain(from, to, ownHeight, otherHeight) != 0 ? 1 : 0;
}

}  // namespace

// Returns 1 when terrain is in the way and 0 when the line is clear; UpdateRelation therefore
// tests for zero. A missing state falls back to the assumed eye height.
int32_t HasEyeLine(const int16_t* from, const int16_t* to, const AiActorState* other, const AiActorState* own) {
    const int32_t otherEye = other != nullptr ? std::abs(other->eyeHeight) : kAssumedEyeHeight;
    const int32_t ownEye = own != nullptr ? std::abs(own->eyeHeight) : kAssumedEyeHeight;
    return LineBlocked(from, to, otherEye, ownEye);
}

// Same result convention as HasEyeLine, with 0 for a clear line, but body heights are used as
// stored, without taking the absolute value.
int32_t HasBodyLine(const int16_t* from, const int16_t* to, const AiActorState* other, const AiActorState* own) {
    const int32_t otherBody = other != nullptr ? other->bodyHeight : kAssumedBodyHeight;
    const int32_t ownBody = own != nullptr ? own->bodyHeight : kAssumedBodyHeight;
    return LineBlocked(from, to, otherBody, ownBody);
}

// Refreshes what one actor knows of actor id. The order matters: sight uses the line bits, and the
// blocking test compares against the distance stored first. If either model is missing, the word
// stays as it was.
void UpdateRelation(AiActorState* state, int32_t id) {
    if (id < 0 || id > 15) FatalAiError("AI behavior actor ID is out of bounds");
    const ActorModel* om = ModelOf(id);
    const ActorModel* self = state->model;
    if (om == nullptr || self == nullptr) return;
    uint32_t& w = state->relations[id];
    const uint32_t before = w;
    const AiActorState* other = g_AiStateTable[id];
    const uint32_t d = DistanceTo(state, *om, OtherOffset(id, state->y));
    state->distancesSq[id] = d;
    // The helpers index these pointers as x, y, z (ViewCosine reads elements 0 and 2), so the
    // three fields must stay adjacent int16 values in both structures.
    const int16_t* ownPos = &state->x;
    const int16_t* otherPos = &om->x;

    // 2. Lines: the eye line on odd updates, the body line on even ones.
    if (g_GimmickTable[id] != nullptr || SameTile(om->tilePosition, state->tileWord) ||
        ((om->motion & 0x18) != 0 && SameTile(om->previousTilePosition, state->tileWord))) {
        // On a shared tile, or for an id with a gimmick entry, both lines count as clear without a
        // terrain test.
        w |= kRelationBodyLine | kRelationEyeLine;
    } else {
        // Only one terrain test runs per call, and the other bit keeps its earlier result. The
        // counter belongs to the observer, not to the pair.
        const uint8_t old = g_AiThinkExtras[state->actorId & 15].lineCounter++;
        if ((old & 1) != 0) Bits(w, kRelationEyeLine, HasEyeLine(ownPos, otherPos, other, state) == 0);
        else Bits(w, kRelationBodyLine, HasBodyLine(ownPos, otherPos, other, state) == 0);
        // A clear eye line implies a clear body line, so a set eye bit, even one kept from an
        // earlier call, overrides a blocked body test.
        if ((w & kRelationEyeLine) != 0) w |= kRelationBodyLine;
    }
    // 3. View cone.
    const int32_t cosine = ViewCosine(&self->x, otherPos, self->facing, d);
    // The threshold is a cosine scaled by 4096, so a higher value means a narrower cone: 2048
    // allows 60 degrees to either side.
    Bits(w, kRelationInCone, cosine >= state->viewConeCosine);
    // 4. Sight and awareness.
    if (id == state->actorId) {
        w = (w | kRelationSees | kRelationAware) & ~kRelationSaw;
    } else {
        // Sight needs range, cone and body line together; sightThrough waives only the line.
        const bool sees = d <= state->sightRangeSq && cosine >= state->viewConeCosine &&
                          (state->sightThrough != 0 || (w & kRelationBodyLine) != 0);
        const uint32_t alert = (w & kRelationAlertMask) >> kRelationAlertShift;
        // While the alert count runs, the other is seen and known whatever the sight test says.
        // Each call for this pair uses up one count.
        if (alert != 0) {
            w = (w & ~kRelationAlertMask) | (alert - 1) << kRelationAlertShift;
            w = (w | kRelationSees | kRelationAware) & ~kRelationSaw;
        } else {
            Bits(w, kRelationSees, sees);
            if (sees) {
                w = (w | kRelationAware) & ~kRelationSaw;
            } else {
                // Uses the word as it was on entry, so this bit lasts for one call after sight is
                // lost.
                Bits(w, kRelationSaw, (before & kRelationSees) != 0);
                // An unseen actor is still noticed, even behind the observer, when it is inside
                // attack range with a clear body line.
                Bits(w, kRelationAware, d < state->attackRangeSq && (w & kRelationBodyLine) != 0);
            }
        }
    }
    // 5. The other's navigation cell.
    Bits(w, kRelationNavBit, (NavCellAt(om->tilePosition) & kNavRelationBit) != 0);
    // 6. Somebody nearer stands in the way.
    const int32_t a0 = Render::Atan2Fixed(om->z - self->z, om->x - self->x);
    const int32_t radius = other != nullptr ? other->bodyRadius : 63;
    bool blocked = false;
    for (const Actor* a = g_ActorTable[0]; a != nullptr && !blocked; a = a->next) {
        const int32_t x = a->id;
        if (x < 0 || x > 15 || x == id || x == state->actorId) continue;
        const ActorModel* xm = ModelOf(x);
        // These distances come from each pair's own last update, so they may be older than d.
        // Actors farther away than the target cannot block it.
        if (xm == nullptr || state->distancesSq[x] > d) continue;
        const int32_t diff = Render::Atan2Fixed(xm->z - self->z, xm->x - self->x) - a0;
        // A negative cosine puts the actor more than 90 degrees off the target's direction, so it
        // is not in between.
        if (Render::CosineFixed(diff) < 0) continue;
        // Distance times sine gives the sideways offset from the line to the target. At distance
        // 500, a sine of 512 gives 256000 >> 12 = 62, inside the default radius of 63. The squared
        // distance is capped first because the root takes a signed value.
        const int64_t product = static_cast<int64_t>(Render::IntegerSquareRoot(static_cast<int32_t>(
                                    std::min<uint32_t>(state->distancesSq[x], 0x7fffffff)))) * Render::SineFixed(diff);
        const int64_t lateral = product > 4095 ? product >> 12 : -(product >> 12);
        blocked = lateral < radius;
    }
    Bits(w, kRelationBlocked, blocked);
    // 7. Hostility countdown.
    if (id == state->actorId || other == nullptr) return;
    const uint32_t hostility = RelationHostility(w);
    // Temporary hostility loses one count per call; the step from 1 to 0 restores the class saved
    // when it began.
    if (hostility != 0) {
        w = (w & ~kRelationHostilityMask) | (hostility - 1) << kRelationHostilityShift;
        if (hostility == 1) w = WithRelationClass(w, (w >> kRelationSavedClassShift) & 3);
    }
    // 8. Forgetting an unseen enemy.
    if (state->forgetting != 0 && RelationClass(w) == kClassHostile) {
        if ((w & kRelationSees) != 0) {
            w &= ~kRelationUnseenMask;
        } else {
            // The count is capped at 127 to stay inside its bit field. The 121st call in a row
            // without sight makes the enemy neutral; seeing it once restarts the count.
            const uint32_t unseen = ((w & kRelationUnseenMask) >> kRelationUnseenShift) + 1;
            w = (w & ~kRelationUnseenMask) | (std::min<uint32_t>(unseen, 127) << kRelationUnseenShift);
            if (unseen > 120) w = WithRelationClass(w, kClassNeutral);
        }
    }
}

// For an actor with AI state, each early exit below sets planned, which keeps StepAiPlans from
// making a full decision for it. Exits that also set relationsOnly still get their ranked
// candidates tried there.
void StepAiActors() {
    g_AiActionCommitted = 0;
    RoomAiState* room = g_RoomAiState;
    if (room == nullptr) return;
    room->decisionCounter = 0;
    // Stops at 0xfffe instead of wrapping.
    if (room->aiClock < 0xfffe) ++room->aiClock;
    uint32_t seen = 0;
    for (Actor* actor = g_ActorTable[0]; actor != nullptr; actor = actor->next) {
        // The range test comes first because the id is used as a shift count and a table index. A
        // repeated id is treated as a loop in the list.
        if (actor->id < 0 || actor->id > 15 || ((seen >> actor->id) & 1) != 0) FatalAiError("AI behavior actor list contains a cycle");
        seen |= 1u << actor->id;
        AiActorState* s = g_AiStateTable[actor->id];
        if (s == nullptr) continue;
        const uint8_t c = actor->state;
        actor->flags = static_cast<uint8_t>(actor->flags & ~3u);
        s->relationsOnly = 0;
        if (s->stats != nullptr) s->actionLock = static_cast<int16_t>(s->stats->recovery);
        if ((c & 0x20) != 0) {  // leaving
            Disengage(s);
            ResetActorMarker(s);
            UnlinkEngaged(s);
            s->planned = 1;
            continue;
        }
        StepTemporaryMarker(s);
        TickAiActorCounters(s);
        // These actors still had their marker and counters aged above, but their engagement timers
        // stand still.
        if ((c & 0x80) != 0) {
            s->planned = 1;
            continue;
        }
        StepEngagementTimers(s);
        const ActorModel* m = s->model;
        if (c > 63 || s->scriptedRoute != nullptr || actor->id == 0 || m == nullptr || (m->flagsB & 0x80) != 0 ||
            (m->motion & 0x1f) != 0) {
            s->planned = 1;
            continue;
        }
        // Only the relation to actor 0 is kept fresh here; relationsOnly lets StepAiPlans act on
        // it although planned is set.
        if ((m->posture & 0x80) != 0) {
            s->relationsOnly = 1;
            UpdateRelation(s, 0);
            s->planned = 1;
            continue;
        }
        // From here on the work is costlier. An actor over budget skips it and keeps its old
        // position copy and relations until a later update.
        if (!BudgetAllows()) {
            RefreshPursuitPoint(s);
            s->planned = 1;
            continue;
        }
        if (s->startled != 0) {
            // A startled actor waits as long as marker value 6 is showing; once that marker ends
            // or changes, normal processing resumes in the same update.
            if (s->markerTimer != 0 && s->markerValue == 6) {
                RefreshPursuitPoint(s);
                s->planned = 1;
                continue;
            }
            s->startled = 0;
        }
        if (s->stuckHold != 0) {
            --s->stuckHold;
            StepAiStuck(s);
            UpdateRelation(s, 0);
            s->relationsOnly = 1;
            // Held at 1 or above, so the idle wait cannot run out during the hold.
            if (s->idleCountdown > 1) --s->idleCountdown;
            RefreshPursuitPoint(s);
            s->planned = 1;
            continue;
        }
        s->planned = 0;
        // Idle: standing on one tile long enough makes the actor look around.
        if (SameTile(s->tileWord, m->tilePosition)) {
            // The tile copy still dates from the last full update, so this test must come before
            // the position copy below. The countdown fires once on reaching zero and stays there
            // until the actor changes tile.
            if (s->idleCountdown != 0 && --s->idleCountdown == 0) {
                s->targetMemory = static_cast<int32_t>(m->tilePosition);
                s->attentionTarget = kAiNoActor;
                s->idle = 1;
                s->lookAroundCounter = kLookAroundFrames;
            }
            if (s->lookAroundCounter != 0 && --s->lookAroundCounter == 0) {
                // The phase runs 1, 2, 3, 4 and back to 1, moving on every 40 counted updates; a
                // phase of 0 also leads to 1.
                s->lookAroundPhase = static_cast<uint8_t>(s->lookAroundPhase >= 4 ? 1 : s->lookAroundPhase + 1);
                s->lookAroundCounter = kLookAroundFrames;
            }
            s->stay = 1;
        } else {
            s->idleCountdown = kIdleFrames;
            s->stay = 0;
            if (s->idle != 0) {
                s->targetMemory = -1;
                s->idle = 0;
            }
        }
        // A changed command asks for a reaction unless the old or the new one is 8.
        if (s->lastStateIndex != 8 && actor->command != 8 && s->lastStateIndex != actor->command) RequestReaction(s, 1, 64);
        s->lastStateIndex = actor->command;
        // Position copy.
        s->tileWord = m->tilePosition;
        s->x = m->x;
        s->y = m->y;
        s->z = m->z;
        s->w = m->positionAfter[0];
        // Packs both coordinates in units of 64, x in bits 0-9 and z from bit 16: x = 130 and z =
        // 200 give 2 and 3, so 0x00030002.
        s->coarsePosition = (static_cast<uint32_t>(s->x >> 6) & 0x3ff) | (static_cast<uint32_t>(s->z & 0xffc0) << 10);
        // Recent positions while walking: ABAB ABAB is an actor stuck between two spots.
        if (actor->command < 32 && ((kWalkingCommands >> actor->command) & 1) != 0) {
            // All eight samples must be filled in. Comparing the two halves finds any repeat of
            // four or fewer steps that divides four, wherever the ring index stands. Only the low
            // byte of each coordinate is compared.
            if (s->recentValid == 0xff && std::memcmp(&s->recentX[0], &s->recentX[4], 4) == 0 &&
                std::memcmp(&s->recentZ[0], &s->recentZ[4], 4) == 0) {
                // Emptying the samples means eight new ones are needed before another hold can
                // start.
                s->recentValid = 0;
                s->stuckHold = 30;
                RefreshPursuitPoint(s);
                s->planned = 1;
                continue;
            }
            s->recentX[s->recentIndex & 7] = static_cast<uint8_t>(s->x);
            s->recentZ[s->recentIndex & 7] = static_cast<uint8_t>(s->z);
            s->recentValid = static_cast<uint8_t>(s->recentValid | 1u << (s->recentIndex & 7));
            s->recentIndex = static_cast<uint8_t>((s->recentIndex + 1) & 7);
        } else {
            // Leaving the walking commands discards the samples, so a new walk is not compared
            // with an old one.
            s->recentValid = 0;
        }
        // The countdown sits in the upper bits of the field; the zero test prevents a borrow into
        // its other bits.
        if ((s->movementCooldown & kDetourCountdownMask) != 0) s->movementCooldown -= 1u << kDetourCountdownShift;
        UpdateRelation(s, 0);
        // Actor 0 is refreshed every time, the others one per update through the cursor. This
        // spreads the terrain tests, so those relations may be several updates old.
        if (g_AiRoundRobinCursor != 0) UpdateRelation(s, static_cast<int32_t>(g_AiRoundRobinCursor & 15));
        RefreshPlanningFlags(s);
        // Must follow the relation and planning refresh it builds on. A nonzero result ends this
        // update without a new decision.
        if (RecheckCandidates(s) != 0) {
            RefreshPursuitPoint(s);
            s->planned = 1;
            continue;
        }
        // Flee wish.
        bool flee = false;
        const int32_t hp = s->stats != nullptr ? s->stats->hp : 0, maxHp = s->stats != nullptr ? s->stats->maximumHp : 0;
        switch (s->fleeMode) {
        case 0: break;
        // Below a quarter of maximum health: 24 of 100 flees, 25 does not. Without stats both
        // values are 0 and the test fails.
        case 1: flee = hp * 4 < maxHp; break;
        case 2: flee = hp * 2 < maxHp; break;
        default:
            if (s->fleeCountdown != 0) {
                flee = true;
            } else {
                // With no countdown running, one relation with all three bits of 0xe0 set is
                // enough.
                for (const Actor* a = g_ActorTable[0]; a != nullptr && !flee; a = a->next)
                    flee = a->id >= 0 && a->id < 16 && (s->relations[a->id] & 0xe0) == 0xe0;
            }
            break;
        }
        s->fleeWanted = s->fleeMode != 0 && (flee || s->planState == 2) ? 1 : 0;
        if (s->scriptedTimer > 0) --s->scriptedTimer;
        // Target memory ages and is dropped once the target moved away.
        if (s->idle == 0 && s->targetMemory >= 0) {
            const int32_t target = (s->targetMemory >> 24) & 15;
            const ActorModel* tm = ModelOf(target);
            // The zero test precedes the decrement, so the countdown cannot wrap. Memory also ends
            // when the target has no model or has left the remembered tile.
            if (s->memoryCountdown == 0 || --s->memoryCountdown == 0 || tm == nullptr ||
                !SameTile(tm->tilePosition, s->rememberedTargetTile))
                s->targetMemory = -1;
        }
    }
}

// The first step that returns nonzero settles the decision, so the order is the priority;
// wandering is the fallback.
void DecideActor(AiActorState* state) {
    if (TryRankedCandidates(state) != 0) return;
    if (ChooseMovementAction(state) != 0) return;
    if (state->behaviour != nullptr && state->behaviour(state) != 0) return;
    StartWandering(state);
}

void HandleHitReaction(AiActorState* state) {
    if (state->hitReaction == 0) return;
    // The reaction value stays at 1 here, so the command is issued again on later decisions until
    // the actor's command reaches 9 or a further hit raises the value.
    if (state->hitReaction == 1 && state->actor != nullptr && state->actor->command < 9) {
        IssueAiActorCommand(state, 1);
        return;
    }
    // The actor gives up its reservation before the stronger reaction, and clearing the value
    // makes this branch run once per hit.
    ReleaseReservation(state);
    state->hitReaction = 0;
    IssueAiActorCommand(state, 2);
}

void StepAiPlans() {
    if (g_ActorTable[0] == nullptr) return;
    // The list head is skipped and bit 0 is preset for it, so a later entry with id 0 is reported
    // as a cycle.
    uint32_t seen = 1;
    for (Actor* actor = g_ActorTable[0]->next; actor != nullptr; actor = actor->next) {
        if (actor->id < 0 || actor->id > 15 || ((seen >> actor->id) & 1) != 0) FatalAiError("AI behavior actor list contains a cycle");
        seen |= 1u << actor->id;
        AiActorState* s = g_AiStateTable[actor->id];
        if (s == nullptr || (s->planned != 0 && s->relationsOnly == 0)) continue;
        if (!BudgetAllows()) {
            // Out of budget, the actor gets command 17 instead of a decision.
            IssueAiActorCommand(s, 17);
            continue;
        }
        if (s->planned != 0) {
            if (const ActorModel* pm = ModelOf(0)) {
                const AiActorState* player = g_AiStateTable[0];
                int32_t offset = -64;
                if (player != nullptr)
                    offset = (pm->motion & 0x18) != 0 && s->y < pm->y ? -player->bodyHeight : player->eyeHeight;
                // Only the distance is measured again; the relation bits are those from
                // StepAiActors. The candidates then run without the movement and wandering
                // fallbacks.
                s->distancesSq[0] = DistanceTo(s, *pm, offset);
            }
            TryRankedCandidates(s);
            continue;
        }
        s->commandTargetId = kAiNoActor;
        s->planWord = -1;
        // Clears the leading bytes of the state, so decision scratch must stay at the front of the
        // structure and lasting fields behind it. The tile class is written afterwards for that
        // reason.
        std::memset(s, 0, kAiDecisionScratchBytes);
        s->tileClass = static_cast<uint8_t>(NavCellAt(s->tileWord) & 0xf);
        s->allowedArea = s->tileClass;
        // These fields are shared by the room, so they are cleared before each decision to keep
        // one actor's results out of the next.
        g_RoomAiHeader.passableTested = g_RoomAiHeader.passable = g_RoomAiHeader.blockerTested = g_RoomAiHeader.spareMask = 0;
        DecideActor(s);
        // Runs after the decision, so a pending hit issues its command last.
        HandleHitReaction(s);
    }
}

// Applies one action's results to one actor: it looks for that actor among the targets and adjusts
// its reaction and its relation to the attacker.
void ReactToActionTargets(AiActorState* state, const ActionSlot* slot) {
    if (slot == nullptr || slot->action == 0 || state->actorId == 0 || ActionIsSilent(slot->action) ||
        slot->targetCount == 0)
        return;
    const uint32_t attacker = slot->attacker.actorSlot;
    if (attacker == state->actorId || attacker > 15) return;
    AiActorState* attackerState = g_AiStateTable[attacker];
    const int32_t n = std::min<int32_t>(slot->targetCount, kMaxActionTargets);
    for (int32_t k = 0; k < n; ++k) {
        const CombatResult& entry = slot->targets[k];
        if (entry.actorSlot != state->actorId || entry.targetKind != 0) continue;
        // A second hit during a light reaction raises it, so HandleHitReaction takes its other
        // branch.
        if (state->hitReaction == 1) state->hitReaction = 2;
        if (ActionHelpsTarget(slot->action, state->actorId) != 0) {
            if (attacker == 0 && state->allyOfPlayer == 0 && state->turnOnHit != 0) TurnAiTowardPlayer(state);
            else if (attackerState != nullptr && RelationClass(attackerState->relations[0]) == kClassHostile)
                StartAiHitReaction(state);
        }
        uint32_t& w = state->relations[attacker];
        // Set before the harm test, so a helpful action also reveals the attacker. UpdateRelation
        // then treats it as seen for 28 updates of this pair.
        w = (w & ~kRelationAlertMask) | 28u << kRelationAlertShift;
        if (ActionHarmsTarget(slot->action, state->actorId) == 0) continue;
        if (attacker == 0) {
            if (g_AiOrbitState != nullptr && (entry.impactKind & 3) != 2 && entry.hp > 0) g_AiOrbitState->hold = 0;
            if (state->turnOnHit != 0) StartAiHitReaction(state);
        }
        // With hold set, the actor turns hostile at once, unless the attacker is not actor 0 and
        // retaliation is on; that case goes through the temporary hostility below.
        if (state->hold != 0 && !(attacker != 0 && state->retaliation != 0)) {
            MakeHostile(state, static_cast<int32_t>(attacker));
        } else if (RelationClass(w) != kClassHostile) {
            uint32_t* back = attackerState != nullptr ? &attackerState->relations[state->actorId] : nullptr;
            // If the attacker was itself only temporarily hostile to this actor, the hit ends that
            // and restores its saved class, rather than starting a new count on this side.
            if (back != nullptr && RelationHostility(*back) != 0) {
                *back = WithRelationClass(*back & ~kRelationHostilityMask, (*back >> kRelationSavedClassShift) & 3);
            } else {
                // Saves the current class and starts a count of 127; the class itself changes only
                // if retaliation calls MakeHostile.
                w = (w & ~(kRelationSavedClassMask | kRelationHostilityMask)) | RelationClass(w) << kRelationSavedClassShift |
                    127u << kRelationHostilityShift;
                if (state->retaliation != 0) MakeHostile(state, static_cast<int32_t>(attacker));
            }
        }
    }
}

void UpdateAllegiance(AiActorState* state) {
    // An ally of actor 0 has its classes derived afresh: friendly to actor 0, itself and
    // friendliness 3, hostile to non-allies that are hostile to actor 0, neutral to the rest.
    if (state->allyOfPlayer != 0) {
        ForEachListedActor([&](Actor* a) {
            const AiActorState* other = g_AiStateTable[a->id];
            uint32_t& w = state->relations[a->id];
            if (a->id == 0 || a->id == state->actorId || (other != nullptr && other->friendliness == 3)) {
                w = WithRelationClass(w, kClassFriendly);
            } else if (other != nullptr && other->allyOfPlayer == 0 && RelationClass(other->relations[0]) == kClassHostile) {
                w = WithRelationClass(w & ~kRelationHostilityMask, kClassHostile);
            } else {
                w = WithRelationClass(w, kClassNeutral);
            }
            return false;
        });
        return;
    }
    if (state->alertPropagation == 0) return;
    // Friendship must hold in both directions, and an actor is not its own friend.
    const auto friends = [&](int32_t f) {
        const AiActorState* fs = g_AiStateTable[f];
        return f != state->actorId && fs != nullptr && RelationClass(state->relations[f]) == kClassFriendly &&
               RelationClass(fs->relations[state->actorId]) == kClassFriendly;
    };
    ForEachListedActor([&](Actor* p) {
        if (!friends(p->id)) return false;
        const AiActorState* ps = g_AiStateTable[p->id];
        ForEachListedActor([&](Actor* b) {
            // Needs bits 0x40 and 0x01 set and 0x80 clear: 0x41 passes, 0xc1 does not. The friend
            // must already be hostile to this actor.
            if ((state->relations[b->id] & 0xc1) != 0x41 || RelationClass(ps->relations[b->id]) != kClassHostile) return false;
            bool spared = false;
            ForEachListedActor([&](Actor* f) {
                if (!friends(f->id)) return false;
                const uint32_t fw = g_AiStateTable[f->id]->relations[b->id];
                // One mutual friend on good terms with the target prevents the spread, including a
                // friend whose hostility is temporary and whose saved class is friendly.
                spared = RelationClass(fw) == kClassFriendly ||
                         (RelationHostility(fw) != 0 && ((fw >> kRelationSavedClassShift) & 3) == kClassFriendly);
                return spared;
            });
            if (!spared) MakeHostile(state, b->id);
            return false;
        });
        return false;
    });
}

// Two separate passes, so allegiance is worked out only after every listed actor has taken in the
// action's results, whatever the list order.
void RunBehaviourList(const ActionSlot* slot) {
    ForEachListedActor([&](Actor* a) {
        if (AiActorState* s = g_AiStateTable[a->id]) ReactToActionTargets(s, slot);
        return false;
    });
    ForEachListedActor([&](Actor* a) {
        if (AiActorState* s = g_AiStateTable[a->id]) UpdateAllegiance(s);
        return false;
    });
}

void ClearActorPlanFlag(const ActionSlot* slot) {
    if (slot != nullptr && slot->action != 0 && slot->attacker.actorSlot < 16)
        if (AiActorState* s = g_AiStateTable[slot->attacker.actorSlot]) s->markerCountdown = 0;
    // Runs even for a null slot: the reactions then return at once, but allegiance is still
    // updated.
    RunBehaviourList(slot);
}

}  // namespace OV::Game
