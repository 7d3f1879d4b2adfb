/*
 * Flies an actor in circles around a fixed centre, sends it into a scripted dive from time to
 * time, and also builds the action grids and alliance relations of actors in general.
 * StepAiCircling drives the flight through a phase kept in a script flag: phase 0 runs
 * StepAiCircle until a dive is wanted, and phase 4 runs StepAiDive until its table ends. Both work
 * on one global orbit state and one global dive table, and the orbit state must exist first. On
 * the alliance side, SetTavrekAlliance swaps an actor's behaviour, ClearTavrekAlliance restores
 * it, and the relation words are rewritten by PropagateAiAlliance and RefreshTavrekAlliance.
 */
#include "game/ai/AiFlyer.h"

#include "core/CrashHandler.h"
#include "core/Log.h"
#include "game/ai/AiBehaviours.h"
#include "game/ai/AiEngagement.h"
#include "game/ai/AiPlanning.h"
#include "game/ai/AiReactions.h"
#include "game/base/ActionTable.h"
#include "game/base/Actor.h"
#include "game/base/Random.h"
#include "game/base/ScriptFlags.h"
// Kept pair with combat: the AI weighs and begins combat actions, and combat tells the AI
// what became of them (reactions, plans, defeats).
#include "game/combat/Targeting.h"  // calls GetActionReachSquared
#include "render/gte/Geometry.h"
#include "render/math/FixedMath.h"

#include <algorithm>
#include <cstdlib>

namespace OV::Game {

AiDiveTable g_AiDiveTable{};

namespace {

constexpr int32_t kFixedOne = 0x10000;
constexpr int32_t kMaxAngularSpeed = 130 * kFixedOne;
constexpr int32_t kCircleHeight = 160;

AiOrbitState* Orbit() {
    if (g_AiOrbitState == nullptr) FatalAiError("AI circling requires its orbit state");
    return g_AiOrbitState;
}

// The mask brings negative angles into 0-4095, the range that the angle arithmetic here expects.
int32_t AngleAroundCentre(int32_t x, int32_t z) {
    return Render::Atan2Fixed(z - kCircleCentre, x - kCircleCentre) & 0xfff;
}

int32_t ActorHp(const AiActorState* state) { return state->stats != nullptr ? state->stats->hp : 0; }

}  // namespace

// From 100 units outside the wanted radius the distance shrinks to 68, 36, 4 and then 0. Without
// the snap within 32 the radius would swing around its goal forever.
int32_t StepCircleRadius(int32_t radius) {
    if (std::abs(radius - kCircleRadius) <= 32) return kCircleRadius;
    return radius + (radius < kCircleRadius ? 32 : -32);
}

// The first ranked candidate has to be eligible, and its ready time must lie strictly before the
// room's clock; at an equal time it is not due yet.
int32_t IsAiCandidateDue(AiActorState* state) {
    if (state->rankedCount <= 0 || g_RoomAiState == nullptr) return 0;
    const AiCandidate* c = RankedCandidate(state, 0);
    if (IsTargetEligible(state, c, static_cast<int32_t>(CandidateTarget(*c))) == 0) return 0;
    return CandidateReadyTime(*c) < g_RoomAiState->aiClock ? 1 : 0;
}

void ForgetAiTarget(AiActorState* state) { state->targetMemory = -1; }

// Only the sign of turn matters, and 0 counts as positive. For a positive turn, speed 8.0 becomes
// 9.0, or 7.0 while chasing. For a negative turn it brakes by 1.0 + 2.0 to 5.0, and 48.0 brakes by
// 1.0 + 6.0 to 41.0.
int32_t NextCirclingSpeed(int32_t speed, int32_t turn, bool chasing) {
    // The turn's sign (the cross product of heading and target) says which way the
    // target lies. Speeding up toward it adds 1.0; turning against the current motion
    // brakes by 1.0 + speed / 4 (speed / 8 above 40.0). While chasing the player a
    // change that would speed up is reversed, so the flyer slows down over the player.
    const int32_t toward = turn >= 0 ? 1 : -1;
    const int32_t magnitude = std::abs(speed);
    const bool speedingUp = speed == 0 || (speed > 0) == (toward > 0);
    int32_t change = toward * (speedingUp ? kFixedOne
                                          : kFixedOne + (magnitude > 40 * kFixedOne ? magnitude / 8 : magnitude / 4));
    if (chasing && speedingUp) change = -change;
    return static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{speed} + change, -kMaxAngularSpeed, kMaxAngularSpeed));
}

void StepAiCircle(AiActorState* state) {
    AiOrbitState* o = Orbit();
    const ActorModel* m = state->model;
    if (m == nullptr) FatalAiError("AI circling requires its model");
    // The first call takes over the model's present place, so the circle starts from there without
    // a jump.
    if (o->initialised == 0) {
        o->angle = static_cast<uint16_t>(AngleAroundCentre(m->x, m->z));
        o->height = m->y;
        o->initialised = 1;
    }
    o->radius = StepCircleRadius(o->radius);
    // The snap range of 16 is wider than the step of 12, so the height settles instead of swinging
    // around 160.
    if (std::abs(o->height - kCircleHeight) <= 16) o->height = kCircleHeight;
    else o->height = static_cast<int16_t>(o->height + (o->height < kCircleHeight ? 12 : -12));

    const ActorModel* player = g_ActorModelTable[0];
    const bool chasing = IsAiCandidateDue(state) != 0 && IsEngagementReady(state) != 0;
    int32_t target = player != nullptr ? AngleAroundCentre(player->x, player->z) : 0;
    // Without a due candidate and a ready engagement, the flyer makes for the side of the circle
    // opposite the player.
    if (!chasing) target = (target + 2048) & 0xfff;
    // Wraps the difference into -2048..2047, the shorter way round. Target 100 and angle 4000 give
    // 196, not -3900.
    const int32_t diff = ((target - o->angle + 2048) & 0xfff) - 2048;
    int32_t& speed = g_AiDiveTable.angularSpeed;
    speed = NextCirclingSpeed(speed, diff, chasing);

    const int32_t hp = ActorHp(state), maxHp = state->stats != nullptr ? state->stats->maximumHp : 0;
    // The bits in hpStage let each health threshold ask for a dive once: with 1000 maximum health,
    // the first at 749 or less and the second at 250 or less. A hit that passes both sets the
    // second bit on the next step.
    if ((o->hpStage & 1) == 0 && hp * 4 < maxHp * 3) {
        o->hpStage |= 1;
        o->diveWanted = 1;
    } else if ((o->hpStage & 2) == 0 && hp * 4 <= maxHp) {
        o->hpStage |= 2;
        o->diveWanted = 1;
    } else if (chasing && std::abs(speed) < 4 * kFixedOne && g_AiDiveTable.altitudeOffset < 30 && (NextRandom() & 511) == 0) {
        // A chance of 1 in 512 per step, open only while the flyer is chasing, nearly still and
        // low. The random number is drawn last, so it is used up only when the other conditions
        // hold.
        o->diveWanted = 1;
    }
    // The shift rounds down, so a speed of -0.25 still moves the angle by -1.
    o->angle = static_cast<uint16_t>((o->angle + g_AiDiveTable.angularStep + (speed >> 16)) & 0xfff);
    state->commandTargetId = 0;
    state->targetX = kCircleCentre + (o->radius * Render::CosineFixed(o->angle) >> 12);
    state->targetZ = kCircleCentre + (o->radius * Render::SineFixed(o->angle) >> 12);
    // More than an eighth of a turn (512) away from its goal the flyer climbs; closer in it sinks.
    g_AiDiveTable.altitudeOffset = std::clamp(g_AiDiveTable.altitudeOffset + (std::abs(diff) > 512 ? 10 : -10), -100, 500);
    // Y grows downward, so a larger offset means higher flight: height 160 with offset 500 gives
    // -340. With offset -100 it would be 260, which is held at 255.
    state->targetHeight = std::min(o->height - g_AiDiveTable.altitudeOffset, 255) * 4096;
    IssueAiActorCommand(state, 8);
}

// Carries out one table step per call and returns 1 once the dive is over. The ranked count is
// cleared on each call, so no candidate can fall due during a dive.
int32_t StepAiDive(AiActorState* state) {
    AiOrbitState* o = Orbit();
    ActorModel* m = state->model;
    if (m == nullptr) FatalAiError("AI circling requires its model");
    state->rankedCount = 0;
    if (o->diveStep < kAiDiveSteps) m->display |= 0x10;
    if (o->diveState == 0) {
        o->diveStarted = 1;
        // The heading points from the centre out through the flyer, so a positive distance leads
        // away from the centre and a negative one back toward it.
        o->diveHeading = static_cast<uint16_t>(AngleAroundCentre(m->x, m->z));
        o->diveStep = 0;
        o->diveState = 1;
        o->diveStartX = m->x;
        o->diveStartZ = m->z;
    }
    // The table ends at {0, 0}, and at its 14th step when the marker is missing.
    const bool end = o->diveStep >= kAiDiveSteps ||
                     (g_AiDiveTable.steps[o->diveStep].distance == 0 && g_AiDiveTable.steps[o->diveStep].height == 0);
    if (end) {
        const ActorModel* player = g_ActorModelTable[0];
        // While any of the low three posture bits of the player is set, the flyer is told to stop
        // and the dive stays open. The step index does not move, so the next call comes back to
        // this test.
        if (player != nullptr && (player->posture & 7) != 0) {
            IssueAiActorCommand(state, 0);
            return 0;
        }
        o->diveState = 0;
        // The flyer may have ended up anywhere, so the circling angle is taken anew from its
        // position.
        o->angle = static_cast<uint16_t>(AngleAroundCentre(m->x, m->z));
        m->display &= static_cast<uint8_t>(~0x10u);
        return 1;
    }
    const AiDiveStep& s = g_AiDiveTable.steps[o->diveStep];
    state->targetX = o->diveStartX * 4096 + Render::CosineFixed(o->diveHeading) * s.distance;
    state->targetZ = o->diveStartZ * 4096 + Render::SineFixed(o->diveHeading) * s.distance;
    // The height is relative to where the model is now, not to the start of the dive, unlike the
    // two horizontal targets.
    state->targetHeight = (m->y + s.height) * 4096;
    IssueAiActorCommand(state, 8);
    ++o->diveStep;
    return 0;
}

// Phases other than 0 and 4 issue no movement here; they only let the countdown run and may
// request an engagement. This function moves the phase from 0 to 1 and from 4 to 6 and leaves the
// other changes to code elsewhere.
int32_t StepAiCircling(AiActorState* state) {
    AiOrbitState* o = Orbit();
    if (IsAiCandidateDue(state) != 0) RequestEngagement(state);
    int32_t phase = GetScriptFlag(kFlagCirclingPhase);
    if (o->countdown > 0) --o->countdown;
    if (phase == 4) {
        o->hold = 0;
        Disengage(state);
        if (StepAiDive(state) != 0) {
            phase = 6;
            const ActorModel* player = g_ActorModelTable[0];
            // The closing action needs a dive that really started and more than 1 health. It is
            // written straight into the actor's command fields and aims halfway up the player's
            // body.
            if (o->diveStarted != 0 && ActorHp(state) > 1 && player != nullptr && state->actor != nullptr) {
                Actor& a = *state->actor;
                a.state = 128;
                a.command = 24;
                a.commandArgument = 4;
                a.commandTarget = {player->x, player->y - player->height / 2, player->z};
            }
            // Circling resumes from the height where the dive ended and works back to 160 by 12
            // per step.
            if (state->model != nullptr) o->height = state->model->y;
            state->rankedCount = o->heldCount;
            g_AiDiveTable.altitudeOffset = 0;
            g_AiDiveTable.angularSpeed = 0;
            o->diveWanted = 0;
        }
    } else if (phase == 0) {
        // Gives back the candidates set aside when the dive was requested, also if the phase
        // returned to 0 without a dive.
        if (o->countHeld != 0) {
            state->rankedCount = o->heldCount;
            o->countHeld = 0;
        }
        o->diveStarted = 0;
        StepAiCircle(state);
        // A wish for a dive stays set while the countdown runs, so it is delayed and not lost. The
        // 900 steps start at the request, not at the end of the dive.
        if (o->diveWanted != 0 && o->countdown == 0 && ActorHp(state) >= 2) {
            o->countdown = 900;
            o->heldCount = static_cast<uint8_t>(state->rankedCount);
            o->countHeld = 1;
            state->rankedCount = 0;
            phase = 1;
        }
    }
    SetScriptFlag(kFlagCirclingPhase, phase);
    return 1;
}

// Turns the actor's 6 by 4 table of action ids into slots with flags and distances, so that kind
// and reach are worked out once. The player gets no grid, only a largestValue of 1.
void BuildActionCandidateGrid(AiActorState* state) {
    AiThinkExtras& extras = g_AiThinkExtras[state->actorId & 15];
    if (state->actorId == 0) {
        extras.largestValue = 1;
        return;
    }
    if (state->stats == nullptr) FatalAiError("AI planning requires an actor and its stats");
    const bool roomFlag = g_RoomAiState != nullptr && g_RoomAiState->roomFlag != 0;
    for (int32_t row = 0; row < 6; ++row) {
        for (int32_t column = 0; column < 4; ++column) {
            const uint32_t action = state->stats->actionGrid[row][column].actionId;
            AiActionSlot& slot = state->actionGrid[row][column];
            slot = {};
            // An id outside the action table marks an unused cell; its slot stays cleared.
            if (action >= static_cast<uint32_t>(kActionCount)) continue;
            const ActionRecord& r = GetActionRecord(static_cast<int32_t>(action));
            const uint32_t kind = ActionCategory(r);
            const bool spell = ActionCostKind(r) == kCostMp;  // record bits 17-19 exactly 0x20000
            const int32_t reachSquared = GetActionReachSquared(state->actorId, static_cast<int32_t>(action));
            const int32_t reach = Render::IntegerSquareRoot(reachSquared);
            uint32_t word = 0;
            if (kind == 3 || kind == 4 || kind == 7 || kind == 8 || kind == 14) word |= kSlotSelfExcluded;
            if (kind == 2 || kind == 4 || kind == 6 || kind == 8) word |= kSlotAreaKind;
            uint32_t reachClass = 0;
            if (kind == 1 || kind == 3) reachClass = 1;
            else if (kind == 5 || kind == 7 || kind == 14) reachClass = 2;
            else if (kind == 2 || kind == 4 || kind == 6 || kind == 8 || kind == 11 || kind == 12) reachClass = 3;
            word |= reachClass << 3;
            // 576 squared is 331776, so the flag starts just beyond a reach of 576. Record bit
            // 0x2000 keeps it off.
            if (reachSquared >= 331777 && (r.reachFlags & 0x2000) == 0) word |= kSlotLongReach;
            if (kind == 14 && !spell && roomFlag) word |= kSlotSpecialKind;
            slot.flags = static_cast<uint8_t>(word);
            // Stored low byte first: a reach of 600 (0x258) becomes 0x58, 0x02. The range below
            // keeps the squared value.
            slot.minimumDistance = {static_cast<uint8_t>(reach), static_cast<uint8_t>(reach >> 8)};
            slot.range = reachSquared;
            // Tracks the highest MP cost among the actor's spells; other actions do not count.
            if (spell) extras.largestValue = std::max(extras.largestValue, r.cost);
        }
    }
}

namespace {

// Indexed by twice the group kind of the actor whose relation is set, plus 1 when the other actor
// is neither the player nor of group kind 3. Group kind 2 toward an ordinary actor reads entry 5,
// which is 2.
constexpr uint8_t kAllianceTable[8] = {3, 2, 1, 1, 1, 2, 2, 3};

// Every listed actor with its AI state; more than 16, a bad id or a missing state aborts.
template <typename F>
void ForEachAllianceActor(F&& f) {
    int32_t n = 0;
    for (Actor* a = g_ActorTable[0]; a != nullptr; a = a->next) {
        if (++n > kAiActorCount || a->id < 0 || a->id > 15 || g_AiStateTable[a->id] == nullptr)
            Core::FatalStopFormat("ai", "alliance walk: actor chain entry {} (id {}) has no AI state", n, a->id);
        f(a->id, g_AiStateTable[a->id]);
    }
}

void CheckAllianceState(const AiActorState* state) {
    if (state == nullptr || state->actorId > 15) {
        Core::FatalStop("ai", "Tavrek alliance requires a valid actor state");
    }
}

}  // namespace

// Walks outward from one actor, breadth first. Each actor taken from the queue gets its relation
// class toward all listed actors rewritten from the table. The queued bits let an actor in only
// once, so the walk ends and the queue of 16 suffices.
void PropagateAiAlliance(AiActorState* state) {
    std::array<int32_t, kAiActorCount> queue{};
    uint32_t queued = 1u << state->actorId;
    int32_t head = 0, tail = 0;
    queue[tail++] = state->actorId;
    while (head < tail) {
        const int32_t i = queue[head++];
        AiActorState* si = g_AiStateTable[i];
        if (si == nullptr) Core::FatalStopFormat("ai", "alliance walk: actor {} has no AI state", i);
        const uint32_t b = g_AiThinkExtras[i].groupKind;
        if (b > 3) Core::FatalStopFormat("ai", "alliance walk: actor {} has group kind {} (0-3)", i, b);
        ForEachAllianceActor([&](int32_t x, AiActorState* sx) {
            uint32_t& w = si->relations[x];
            if (x == i) {
                w = (w & ~kRelationClassMask) | kRelationSelfMark;
            } else {
                const uint32_t a = x != 0 && g_AiThinkExtras[x].groupKind < 3 ? 1 : 0;
                w = (w & ~kRelationClassMask) | static_cast<uint32_t>(kAllianceTable[b * 2 + a]) << kRelationClassShift;
            }
            // Spreads to an actor whose own relation word toward i has bits 6 and 7 clear.
            if ((sx->relations[i] & 0xff) < 64 && ((queued >> x) & 1) == 0 && tail < kAiActorCount) {
                queued |= 1u << x;
                queue[tail++] = x;
            }
        });
    }
}

void SetTavrekAlliance(AiActorState* state, int32_t forced) {
    CheckAllianceState(state);
    if (forced == 0) {
        // The mask leaves the 32 multiples of 4 from 0 to 124. The 19 values up to 72 pass and the
        // 13 from 76 on are refused.
        if ((NextRandom() & 0x7c) > 74) return;
        // The first accepted draw only counts.
        if (g_AiThinkExtras[state->actorId].allianceDraws++ == 0) return;
    }
    // The behaviour is saved only on the change into the alliance. A repeated call would otherwise
    // save the approach behaviour over the original one.
    if (state->alliance == 0) {
        state->savedBehaviour = state->behaviour;
        state->behaviour = BehaviourApproachPlayer;
    }
    state->alliance = 1;
    state->allyOfPlayer = 1;
    SetActorMarker(state->actorId, 128);
}

// Undoes SetTavrekAlliance. An actor that is not allied only has allyScratch cleared, so its
// behaviour is not replaced by a saved one that may never have been set.
void ClearTavrekAlliance(AiActorState* state) {
    CheckAllianceState(state);
    state->allyScratch = 0;
    if (state->alliance == 0) return;
    state->alliance = 0;
    state->allyOfPlayer = 0;
    SetActorMarker(state->actorId, 64);
    PropagateAiAlliance(state);
    state->behaviour = state->savedBehaviour;
    if (state->hold == 0) {
        SetMarkerTimer(state, 6, 40);
        RequestReaction(state, 2, 128);
    }
}

// Rewrites the relation toward the player for each listed actor from its stored options, not just
// for the newest one, so every spawn sets these fields back.
void RefreshTavrekAlliance() {
    // Linked actors without an AI state (companions, or one whose state found no heap) have
    // no relations to set: they are passed over, not a reason to stop the game.
    int32_t n = 0;
    for (Actor* a = g_ActorTable[0]; a != nullptr; a = a->next) {
        if (++n > kAiActorCount || a->id < 0 || a->id > 15) FatalAiError("AI alliance actor list is broken");
        AiActorState* s = g_AiStateTable[a->id];
        if (s == nullptr) continue;
        const uint32_t o = s->creationOptions;
        if ((o & 0x8000) != 0) continue;
        uint32_t& w = s->relations[0];
        // Options 0x145 give class 2 from bits 1-2, saved class 0 from bits 3-4 and hostility 5
        // from bits 6-12; bit 0 then forces the alliance. The mask keeps the remaining bits of the
        // relation word.
        w = (w & 0xc80fff30u) | ((o >> 1) & 3) << kRelationClassShift | ((o >> 3) & 3) << kRelationSavedClassShift |
            ((o >> 6) & 0x7f) << kRelationHostilityShift;
        if ((o & 1) != 0) SetTavrekAlliance(s, 1);
    }
}

}  // namespace OV::Game
