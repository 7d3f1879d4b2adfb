/*
 * Decides how an AI actor moves and hands the decision on as an intent. The upper behaviours
 * (wander, patrol, approach, escape) write a destination tile or angle into the actor state and
 * call DispatchAiLocomotion; the movers for flying and jumping actors turn such a goal into a
 * command. The flying movers let MoveAiDirectional choose first, read lastCommandIntent back and
 * may replace its command with a climb or glide. Heights grow downward, so a smaller y is higher.
 * Air probe results are cached in the room header by direction and not by actor, so they hold for
 * one actor at one position.
 */
#include "game/ai/AiLocomotion.h"

#include "game/ai/AiActorUpdate.h"
#include "game/ai/AiAreas.h"
#include "game/ai/AiBehaviours.h"
#include "game/ai/AiCommands.h"
#include "game/ai/AiEngagement.h"
#include "game/ai/AiHeights.h"
#include "game/ai/AiNavigation.h"
#include "game/ai/AiPlanning.h"
#include "game/ai/AiReactions.h"
#include "game/ai/AiRecords.h"
#include "game/ai/RoomAi.h"
#include "game/base/Actor.h"
#include "game/field/Mechanisms.h"
#include "render/gte/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace OV::Game {

namespace {

// ListActivePlatforms is given a bare pointer, so this must not be less than the largest number of
// entries it can write.
constexpr int32_t kMaxListedPlatforms = 13;

// Zero stands for no ceiling, which is why callers test for it before comparing or clamping.
int32_t Ceiling() { return g_RoomAiHeader.room != nullptr ? g_RoomAiHeader.room->baseHeight : 0; }

// A hover point above a non-zero base height (a smaller value) is not allowed.
bool AboveCeiling(int32_t hoverY) { return Ceiling() != 0 && hoverY < Ceiling(); }

// Gives null for an id outside the table as well as for an empty slot, so callers have one test to
// make.
const ActorModel* ModelOf(uint32_t id) { return id < kActorModelCount ? g_ActorModelTable[id] : nullptr; }

bool InsideAiBounds(int32_t x, int32_t z) {
    const RoomAiState* room = g_RoomAiHeader.room;
    if (room == nullptr || x < 0 || z < 0 || x > 31 || z > 31) return false;
    return x <= room->bounds[0] && z <= room->bounds[1] && x >= room->bounds[2] && z >= room->bounds[3];
}

// The extent holds the x size in its low byte and the z size in the next. Both are exclusive,
// unlike the room bounds above.
bool Inside(int32_t x, int32_t z) {
    const uint32_t e = g_RoomAiHeader.gridExtent;
    return x >= 0 && z >= 0 && x < static_cast<int32_t>(e & 0xff) && z < static_cast<int32_t>((e >> 8) & 0xff);
}

// The angle is taken from own position minus the point, 4096 units to a full turn. The intent
// decides which field receives it: kIntentTurn reads turnTarget, any other intent uses
// moveDirection.
void TurnTo(AiActorState* s, int32_t x, int32_t z, int32_t intent) {
    s->turnRate = s->defaultTurnRate;
    const auto angle = static_cast<uint16_t>(Render::Atan2Fixed(s->x - x, s->z - z) & 0xfff);
    if (intent == kIntentTurn)
        s->turnTarget = angle;
    else
        s->moveDirection = angle;
    IssueAiActorCommand(s, intent);
}

int32_t DestinationDistanceSq(const AiActorState* s) { return AiTileDistanceSq(s->tileWord, s->destinationTile); }

// The world step of an angle, in the convention of the walk command.
void AngleVector(int32_t angle, int32_t* dx, int32_t* dz) {
    // Angle 0 becomes 3072, with cosine 0 and sine -1, so it points toward smaller z. This agrees
    // with the own-minus-target angles used for turning.
    const int32_t a = (-angle - 1024) & 0xfff;
    *dx = Render::CosineFixed(a);
    *dz = Render::SineFixed(a);
}

}  // namespace

// An actor without a model counts as standing on the ground.
bool IsAiAirborne(const AiActorState* s) { return s->model != nullptr && (s->model->motion & 0x20) != 0; }

// Takes the first choice that applies: land after a long hover, face the command target, face the
// set point, or turn toward the cardinal neighbour with the lowest ground. Many movers fall back
// on it when they cannot move.
void IdleAiActor(AiActorState* s) {
    if (IsAiAirborne(s)) {
        ++s->verticalMoveCounter;
        // The landing is first tried on the 121st idle call in the air. It needs a capability bit
        // from both groups and a free tile below; otherwise the actor goes on to choose a facing.
        if (s->verticalMoveCounter > 120 && (s->movementCapability & 0x06) != 0 && (s->movementCapability & 0x30) != 0 &&
            IsAiTileFree(s, s->tileWord & kPackedTileMask) > 0) {
            ReleaseReservation(s);
            IssueAiLanding(s);
            return;
        }
    }
    if (s->commandTargetId != kAiNoActor) {
        if (const ActorModel* target = ModelOf(s->commandTargetId); target != nullptr) {
            TurnTo(s, target->x, target->z, kIntentTurn);
            return;
        }
    }
    if (s->facePoint != 0) {
        TurnTo(s, s->facePointX, s->facePointZ, kIntentTurnTo);
        return;
    }
    const int32_t facing = (s->model != nullptr ? s->model->facing + AiModelTurnOffset(s->model) : 0);
    // Rounds the facing to the nearest cardinal direction. 1600 gives 3 with a remainder of 576,
    // so 3 + 2 = 5, masked to 4 (angle 2048); 1500 has a remainder of 476 and stays at 2.
    const int32_t f = ((facing >> 9) + ((facing & 1023) <= 512 ? 0 : 2)) & 6;
    int32_t best = -1, bestHeight = 0;
    // Ahead comes first, then the two sides, then behind. The strict comparison below keeps the
    // earlier one on equal heights, so on level ground the actor does not turn round.
    for (int32_t d : {f, f + 2, f + 6, f + 4}) {
        const uint32_t n = AiNeighbourTile(s->tileWord, d & 7);
        // The height query is fatal on a bad tile, so this test must come before it.
        if (!Inside(PackedTileX(n), PackedTileZ(n))) continue;
        const int32_t h = GetAiTileHeight(PackedTileX(n), PackedTileZ(n));
        if (best < 0 || h > bestHeight) {
            best = d & 7;
            bestHeight = h;
        }
    }
    if (best < 0) {
        IssueAiActorCommand(s, kIntentStop);
        return;
    }
    s->turnRate = s->defaultTurnRate;
    s->turnTarget = static_cast<uint16_t>(best * 512);
    IssueAiActorCommand(s, kIntentTurn);
}

// Tests the point f steps ahead in direction d, a step being fastestSpeed; f = 0 tests the actor's
// own place. Returns 0 for clear, 1 for a platform and the actor id plus 1 for another actor, so
// ids 1..15 appear as 2..16.
uint32_t ProbeAiAirBlocker(AiActorState* s, int32_t d, int32_t f) {
    RoomAiHeader& h = g_RoomAiHeader;
    if (d >= 0 && d < 8 && ((h.blockerTested >> d) & 1) != 0) return h.blockerCache[d];
    int32_t dx, dz;
    GetAiDirectionSteps(d, &dx, &dz);
    const int32_t px = s->x + f * s->fastestSpeed * dx, pz = s->z + f * s->fastestSpeed * dz, m = s->y;
    uint32_t result = 0;
    std::array<PlatformTop, kMaxListedPlatforms> tops{};
    const int32_t count = std::clamp(ListActivePlatforms(tops.data()), 0, kMaxListedPlatforms);
    // Measured from the probe point, not from the actor. On a diagonal, being behind on one axis
    // is enough.
    const auto behind = [&](int32_t x, int32_t z) {
        return (dx == 1 && x < px) || (dx == -1 && x > px) || (dz == 1 && z < pz) || (dz == -1 && z > pz);
    };
    for (int32_t i = count - 1; i >= 0 && result == 0; --i) {
        const PlatformTop& p = tops[i];
        if (f > 0 && behind(p.x, p.z)) continue;
        // A box test about the platform: 96 units beyond the body radius sideways, and 16 beyond
        // half the body height up and down.
        if (std::abs(p.x - px) <= s->bodyRadius + 96 && std::abs(p.z - pz) <= s->bodyRadius + 96 &&
            std::abs(p.y - m) <= s->bodyHeight / 2 + 16)
            result = 1;
    }
    for (Actor* a = g_ActorTable[0]; a != nullptr && result == 0; a = a->next) {
        if (a->id <= 0 || a->id > 15 || a->id == s->actorId) continue;
        const auto* model = static_cast<const ActorModel*>(a->model);
        if (model == nullptr) FatalAiError("AI collision actor has no native model");
        const AiActorState* o = h.actorStates[a->id];
        int32_t ox = model->x, oy = model->y, oz = model->z, radius = model->radius, speed = 0, height = model->height;
        if (o != nullptr) {
            // A moving actor is tested at the place its step ends, so the probe sees where it is
            // going and not the spot it is leaving.
            if ((model->motion & 0x1f) != 0) {
                ox = o->stepTarget[0];
                oy = o->stepTarget[1];
                oz = o->stepTarget[2];
            }
            radius = o->bodyRadius;
            speed = o->fastestSpeed;
            height = o->bodyHeight;
        }
        if (behind(ox, oz)) continue;
        // The other actor's speed widens the reach, since it can still close in. Radii of 40 and
        // 40 with a speed of 12 block within 92 units on both axes. Without an AI state the speed
        // counts as 0.
        const int32_t reach = s->bodyRadius + radius + speed;
        if (std::abs(ox - px) <= reach && std::abs(oz - pz) <= reach && std::abs(oy - m) <= (s->bodyHeight + height) / 2)
            result = static_cast<uint32_t>(a->id + 1);
    }
    h.blockerCache[d] = static_cast<uint8_t>(result);
    h.blockerTested = static_cast<uint8_t>(h.blockerTested | (1u << d));
    return result;
}

// One bit set tells which directions were tested, the other holds their answers. A direction is
// refused for a blocker, for leaving the room bounds, for a closed tile, for the tile in
// targetMemory and for a hover point above the ceiling.
int32_t IsAiFlightPassable(AiActorState* s, int32_t d) {
    int32_t dx, dz;
    GetAiDirectionSteps(d, &dx, &dz);
    RoomAiHeader& h = g_RoomAiHeader;
    if (((h.passableTested >> d) & 1) != 0) return (h.passable >> d) & 1;
    const auto store = [&](bool passable) {
        h.passableTested = static_cast<uint8_t>(h.passableTested | (1u << d));
        if (passable) h.passable = static_cast<uint8_t>(h.passable | (1u << d));
        return passable ? 1 : 0;
    };
    if (ProbeAiAirBlocker(s, d, 1) != 0) return store(false);
    const int32_t nx = PackedTileX(s->tileWord) + dx, nz = PackedTileZ(s->tileWord) + dz;
    // The bounds test must stand before the cell lookup, because nx and nz index the navigation
    // cells directly.
    if (!InsideAiBounds(nx, nz) || h.navigation == nullptr) return store(false);
    if ((h.navigation->cells[nz][nx] & kNavClosed) != 0) return store(false);
    if (((static_cast<uint32_t>(s->targetMemory) ^ PackTile(nx, nz)) & kPackedTileMask) == 0) return store(false);
    if (AboveCeiling(GetAiTileHeight(nx, nz) + s->hoverOffset)) return 0;  // not cached
    return store(true);
}

// Returns 1 when it has settled the movement, on foot or by landing, and 0 when the caller should
// carry on with flight. An actor without a capability bit in 0x06 gets 0 at once.
int32_t TryAiLanding(AiActorState* s, int32_t angle, int32_t toDestination) {
    if ((s->movementCapability & 0x06) == 0) return 0;
    // Within 15 squared tiles an airborne actor stays up and one on the ground walks the rest. An
    // offset of 3 by 2 tiles (13) is near; 4 straight (16) is not.
    if (toDestination != 0 && DestinationDistanceSq(s) <= 15) {
        if (IsAiAirborne(s)) return 0;
        ContinueAiRoute(s);
        return 1;
    }
    const int32_t own = GetAiTileHeightPacked(s->tileWord);
    // With a ceiling of -1024, ground at -768 and a hover offset of -512 the hover point is -1280,
    // above the ceiling, so this tile cannot be flown over.
    if (!AboveCeiling(own + s->hoverOffset)) return 0;
    if (!IsAiAirborne(s)) {
        if (toDestination != 0)
            ContinueAiRoute(s);
        else
            StartAiDirectionalMove(s, angle);
        return 1;
    }
    if (IsAiTileFree(s, s->tileWord & kPackedTileMask) > 0) {
        ReleaseReservation(s);
        IssueAiLanding(s);
        return 1;
    }
    return 0;
}

// Works in stages, each returning once it has issued a command: walk or land where flight does not
// fit, take off, settle over the destination, edge toward a closed neighbour, and last cruise
// along the route.
void MoveAiAirborne(AiActorState* s, int32_t angle) {
    const bool airborne = IsAiAirborne(s);
    const int32_t own = GetAiTileHeightPacked(s->tileWord);
    if ((s->movementCapability & 0x06) != 0) {
        const bool near = DestinationDistanceSq(s) <= 15;
        // If the tile below is not free, an airborne actor cannot land here and goes on flying in
        // spite of the ceiling.
        if (!near && AboveCeiling(own + s->hoverOffset)) {
            if (!airborne) {
                ContinueAiRoute(s);
                return;
            }
            if (IsAiTileFree(s, s->tileWord & kPackedTileMask) > 0) {
                ReleaseReservation(s);
                IssueAiLanding(s);
                return;
            }
        } else if (near && !airborne) {
            ContinueAiRoute(s);
            return;
        }
    }
    if (!airborne) {
        IssueAiTakeoff(s);
        return;
    }
    s->movementDisabled = 1;
    int32_t speed = 0, code = 0;
    if (GetAiVerticalGait(s, &speed, &code) == 0) {
        IdleAiActor(s);
        return;
    }
    // At least 1 keeps the clamp range in climb valid and lets a height difference shrink.
    speed = std::max(speed, 1);
    // Here targetHeight is a signed step: from y -300 toward -500 at speed 32 it is -32, upward.
    const auto climb = [&](int32_t level) {
        s->targetHeight = std::clamp(level - s->y, -speed, speed);
        IssueAiActorCommand(s, code == 9 ? kIntentClimbWalk : kIntentClimbRun);
    };
    // A glide carries an absolute point with 12 fraction bits, whereas the climb intents read the
    // same fields as a relative step. The two must not be mixed.
    const auto glideTo = [&](int32_t x, int32_t z, int32_t level) {
        s->targetX = x << 12;
        s->targetZ = z << 12;
        s->targetHeight = level << 12;
        IssueAiActorCommand(s, kIntentGlide);
    };
    const int32_t cx = PackedTileX(s->destinationTile) * 128 + 64, cz = PackedTileZ(s->destinationTile) * 128 + 64;
    // Hover height over the destination, lowered to the ceiling if it would pass it. A target
    // standing in that very tile replaces this with its own y.
    int32_t level = std::max(GetAiTileHeightPacked(s->destinationTile) + s->hoverOffset, Ceiling() != 0 ? Ceiling() : INT32_MIN);
    if (const ActorModel* target = ModelOf(s->approachTargetId);
        target != nullptr && SameTile(target->tilePosition, s->destinationTile))
        level = target->y;

    if (SameTile(s->tileWord, s->destinationTile)) {
        // The probe with no step asks whether something already fills the actor's own place; then
        // it waits instead of settling.
        if (s->targetMemory == -1 || ProbeAiAirBlocker(s, 0, 0) != 0) {
            IdleAiActor(s);
            return;
        }
        if (std::abs(level - s->y) <= speed)
            glideTo(cx, cz, level);
        else
            climb(level);
        return;
    }
    // IsAiFlightPassable refuses closed tiles, so the last step into one is made here. A squared
    // distance below 2 means a side neighbour; a diagonal one counts 2.
    if (DestinationDistanceSq(s) < 2 && g_RoomAiHeader.navigation != nullptr &&
        (g_RoomAiHeader.navigation->cells[PackedTileZ(s->destinationTile) & 31][PackedTileX(s->destinationTile) & 31] &
         kNavClosed) != 0) {
        if (std::abs(level - s->y) <= speed) {
            const int32_t ex = cx - s->x, ez = cz - s->z;
            // The minimum of 1 prevents a division by zero when the actor is already at the
            // centre.
            const int32_t length = std::max(1, static_cast<int32_t>(std::sqrt(double(ex) * ex + double(ez) * ez)));
            // Limits the step so that it does not pass the centre. An offset of 30 by 40 has
            // length 50, so at speed 20 the step is 12 by 16.
            const int32_t stepLength = std::min(speed, length);
            glideTo(s->x + ex * stepLength / length, s->z + ez * stepLength / length, level);
        } else {
            climb(level);
        }
        return;
    }
    // This issues a command of its own. The code after it replaces the two walking intents where
    // flight needs something else and leaves the others as they are.
    MoveAiDirectional(s, angle, 2);
    const uint32_t chosen = g_RoomAiHeader.lastCommandIntent;
    if (chosen == kIntentWalkAngle) {
        // Cruise over the highest ground along the way, never above the ceiling.
        int32_t cruise = std::min(SampleAiSegmentHeights(s->x, s->z, cx, cz), GetLowestPassableNeighbourHeight(s, angle));
        cruise += s->hoverOffset;
        if (Ceiling() != 0) cruise = std::max(cruise, Ceiling());
        // Taking the smaller value keeps the cruise at least as high as the destination. Ground
        // -256 and hover -200 give -456, a ceiling of -400 makes it -400, and a level of -300
        // leaves it there.
        cruise = std::min(cruise, level);
        // Height is corrected before distance: while more than one step off, the actor climbs or
        // sinks in place of gliding.
        if (std::abs(cruise - s->y) > speed) {
            climb(cruise);
            return;
        }
        const int32_t ex = cx - s->x, ez = cz - s->z;
        const int32_t length = std::max(1, static_cast<int32_t>(std::sqrt(double(ex) * ex + double(ez) * ez)));
        if (length <= speed) {
            glideTo(cx, cz, level);
            return;
        }
        glideTo(s->x + ex * speed / length, s->z + ez * speed / length, cruise);
    } else if (chosen == kIntentWalkDirection) {
        // After kIntentWalkDirection moveDirection holds a direction 0..7; after kIntentWalkAngle
        // it holds an angle.
        const uint32_t ahead = AiNeighbourTile(s->tileWord, s->moveDirection & 7);
        // The walk is replaced by a rise when the hover height of the next tile lies above the
        // actor.
        if (Inside(PackedTileX(ahead), PackedTileZ(ahead)) &&
            GetAiTileHeightPacked(ahead) + s->hoverOffset < s->y) {
            s->targetHeight = -4096;
            IssueAiActorCommand(s, code == 9 ? kIntentClimbWalk : kIntentClimbRun);
        }
    }
}

// Flies along an angle with no destination tile. Landing is offered first, and a grounded actor
// takes off only once MoveAiDirectional has found a way to walk; any other intent it chose is left
// standing.
void MoveAiAirborneToward(AiActorState* s, int32_t angle) {
    if (TryAiLanding(s, angle, 0) != 0) return;
    int32_t speed = 0, code = 0;
    if (GetAiVerticalGait(s, &speed, &code) == 0) {
        IdleAiActor(s);
        return;
    }
    s->movementDisabled = 1;
    MoveAiDirectional(s, angle, 3);
    const uint32_t chosen = g_RoomAiHeader.lastCommandIntent;
    if (chosen != kIntentWalkDirection && chosen != kIntentWalkAngle) return;
    if (!IsAiAirborne(s)) {
        IssueAiTakeoff(s);
        return;
    }
    const uint32_t ahead = AiNeighbourTile(s->tileWord, chosen == kIntentWalkDirection ? (s->moveDirection & 7)
                                                                                       : NearestAiCardinal(s->moveDirection) & 7);
    if (Inside(PackedTileX(ahead), PackedTileZ(ahead)) && GetAiTileHeightPacked(ahead) + s->hoverOffset < s->y) {
        s->targetHeight = -4096;
    } else {
        // The step follows the requested angle, not the direction chosen above, which served to
        // find the tile ahead.
        int32_t vx, vz;
        AngleVector(angle, &vx, &vz);
        s->targetX = vx;
        s->targetZ = vz;
        s->targetHeight = 0;
    }
    IssueAiActorCommand(s, code == 9 ? kIntentClimbWalk : kIntentClimbRun);
}

// Looks for a free tile along the angle, from distance c inward in eighths, and stores it in
// destinationTile. With c = 1024 it tries 1024, 896 and so on down to 128; if none is free, the
// nearest one tried is kept.
void FindAiStraightDestination(AiActorState* s, uint32_t tile, int32_t angle, int32_t c) {
    int32_t vx, vz;
    AngleVector(angle, &vx, &vz);
    const int32_t m = c / 8;
    const int32_t ox = PackedTileX(tile) * 128 + 64, oz = PackedTileZ(tile) * 128 + 64;
    uint32_t found = tile;
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t distance = c - i * m;
        // From tile 10 the centre is 1344; a full step along +x with distance 1024 reaches 2368,
        // which is tile 18. The clamp keeps the result on the grid.
        const int32_t x = std::clamp((ox + ((vx * distance) >> 12)) >> 7, 0, 31);
        const int32_t z = std::clamp((oz + ((vz * distance) >> 12)) >> 7, 0, 31);
        found = PackTile(x, z);
        if (IsAiTileFree(s, found) > 0) break;
    }
    const RoomAiState* room = g_RoomAiHeader.room;
    int32_t x = PackedTileX(found), z = PackedTileZ(found);
    if (room != nullptr) {
        // The inner maximum keeps the clamp range valid even when the room's upper bound lies
        // below its lower one.
        x = std::clamp<int32_t>(x, room->bounds[2], std::max(room->bounds[2], room->bounds[0]));
        z = std::clamp<int32_t>(z, room->bounds[3], std::max(room->bounds[3], room->bounds[1]));
    }
    s->destinationTile = PackTile(x, z);
}

// Moves by jumps. A destination out of reach is first replaced by a tile along the same line, and
// short or flagged trips are walked if the actor is able to.
void MoveAiStraight(AiActorState* s) {
    if (SameTile(s->tileWord, s->destinationTile)) {
        IdleAiActor(s);
        return;
    }
    const int64_t ex = (PackedTileX(s->destinationTile) - PackedTileX(s->tileWord)) * 128;
    const int64_t ez = (PackedTileZ(s->destinationTile) - PackedTileZ(s->tileWord)) * 128;
    if (ex * ex + ez * ez > static_cast<int64_t>(s->reach) * s->reach)
        FindAiStraightDestination(s, s->tileWord, Render::Atan2Fixed(-static_cast<int32_t>(ex), -static_cast<int32_t>(ez)),
                                  static_cast<int32_t>(s->reach));
    if ((s->movementCapability & 0x06) != 0 && (s->straight != 0 || DestinationDistanceSq(s) <= 15)) {
        ContinueAiRoute(s);
        return;
    }
    // Five calls pass without a command and the sixth goes on to the jump, which sets the pace
    // between jumps.
    if (++s->counter < 6) return;
    s->counter = 0;
    uint32_t target = s->destinationTile & kPackedTileMask;
    if (IsAiTileFree(s, target) <= 0) {
        bool found = false;
        // When the landing tile is taken, its four side neighbours stand in, the first free one
        // winning.
        for (int32_t d = 0; d < 8 && !found; d += 2) {
            const uint32_t n = AiNeighbourTile(target, d) & kPackedTileMask;
            if (IsAiTileFree(s, n) > 0) {
                target = n;
                found = true;
            }
        }
        if (!found) {
            IdleAiActor(s);
            return;
        }
    }
    // The reservation is written before the jump is issued, so the command finds its landing tile
    // in place.
    s->reservedTile = target;
    IssueAiActorCommand(s, kIntentJump);
}

// A jump may go forward or backward along the angle. Both searches write destinationTile, so each
// result is saved before the next, and the one nearer the target point wins, forward on a tie.
void MoveAiStraightToward(AiActorState* s, int32_t angle) {
    FindAiStraightDestination(s, s->tileWord, angle, static_cast<int32_t>(s->reach));
    const uint32_t forward = s->destinationTile;
    FindAiStraightDestination(s, s->tileWord, angle + 2048, static_cast<int32_t>(s->reach));
    const uint32_t backward = s->destinationTile;
    const uint32_t point = PackTile(std::clamp(s->targetX >> 7, 0, 31), std::clamp(s->targetZ >> 7, 0, 31));
    s->destinationTile = AiTileDistanceSq(forward, point) <= AiTileDistanceSq(backward, point) ? forward : backward;
    MoveAiStraight(s);
}

// Clears the bits of neighbours whose ground lies lower than y: with y -512 a neighbour at -256 is
// cleared, one at -640 stays. Bits toward tiles off the grid are kept.
uint8_t MaskAiDirectionsBelow(uint8_t mask, uint32_t tile, int32_t y) {
    for (int32_t d = 0; d < 8; ++d) {
        if (((mask >> d) & 1) == 0) continue;
        const uint32_t n = AiNeighbourTile(tile, d);
        if (PackedTileX(n) > 31 || PackedTileZ(n) > 31) continue;
        if (y < GetAiTileHeightPacked(n)) mask = static_cast<uint8_t>(mask & ~(1u << d));
    }
    return mask;
}

// Lets a raised actor pass edges that are walls for one on the ground, by changing its tile's
// direction cell for the length of one MoveAiDirectional call.
int32_t FollowAiSpecialRoute(AiActorState* s) {
    const uint8_t* cell = nullptr;
    uint8_t* writable = nullptr;
    uint8_t saved = 0;
    if (g_RoomAiSection != nullptr && FindDirectionCell(PackedTileX(s->tileWord), PackedTileZ(s->tileWord), &cell) != 0) {
        // The offset turns the read-only pointer into a writable one, so the cell must lie inside
        // g_RoomAiSection.
        writable = g_RoomAiSection + (cell - g_RoomAiSection);
        saved = *writable;
        *writable = MaskAiDirectionsBelow(saved, s->tileWord, s->y);
    }
    MoveAiDirectional(s, Render::Atan2Fixed(s->x - s->targetX, s->z - s->targetZ) & 0xfff, 0);
    // The cell is shared room data. Without this restore the opened edges would stay open for
    // every later reader.
    if (writable != nullptr) *writable = saved;
    const uint32_t intent = g_RoomAiHeader.lastCommandIntent;
    if ((intent == kIntentWalkDirection || intent == kIntentWalkAngle) && s->actor != nullptr) {
        s->actor->command = 9;
        // The actor command takes an angle, so a direction is scaled by 512: direction 3 becomes
        // 1536.
        s->actor->commandTarget[0] = intent == kIntentWalkDirection ? s->moveDirection * 512 : s->moveDirection;
    }
    return static_cast<int32_t>(intent);
}

// Sidesteps out of a tile shared with the remembered target. Returns 1 when it has set the
// movement and 0 when the caller should choose another.
int32_t ChooseMovementAction(AiActorState* s) {
    if (const RoomAiState* room = g_RoomAiHeader.room; room != nullptr)
        for (const Actor* special : room->specialActors)
            if (special != nullptr && special->model != nullptr &&
                (static_cast<const ActorModel*>(special->model)->display & 0x10) != 0)
                return 0;
    if (!SameTile(s->tileWord, s->rememberedTargetTile)) {
        s->escapeAttempt = 0;
        return 0;
    }
    s->stuck = 1;
    // Zero means no order is drawn up yet. The order then stays until the actor leaves the tile or
    // gives up, so repeated calls work through the same four directions.
    if (s->escapeAttempt == 0) {
        const int32_t cx = PackedTileX(s->destinationTile) * 128 + 64, cz = PackedTileZ(s->destinationTile) * 128 + 64;
        const int32_t b = Render::Atan2Fixed(cx - s->x, cz - s->z) & 0xfff;
        const int32_t d = (b >> 9) & 7, e = (d + 2) & 7;
        const bool dNearest = d == NearestAiCardinal(b);
        // If direction 2 is nearest, the order is 2, 4, 0, 6, with the last two swapped on half of
        // the draws.
        s->escapeOrder = {static_cast<uint8_t>(dNearest ? d : e), static_cast<uint8_t>(dNearest ? e : d),
                          static_cast<uint8_t>((d + 6) & 7), static_cast<uint8_t>((d + 4) & 7)};
        if (NextAiRandom(2) == 1) std::swap(s->escapeOrder[2], s->escapeOrder[3]);
        s->escapeAttempt = 1;
    }
    int32_t attempt = 0;
    for (int32_t i = 0; i < 4 && attempt == 0; ++i)
        if (IsAiTileFree(s, AiNeighbourTile(s->tileWord, s->escapeOrder[i]) & kPackedTileMask) > 0) attempt = i + 1;
    // With no free neighbour the stored attempt, starting at 1, rises by one per call: 2, 3 and 4
    // idle, and the fourth such call reaches 5 and gives up.
    if (attempt == 0) attempt = s->escapeAttempt + 1;
    if (attempt >= 5) {
        s->targetMemory = -1;
        s->escapeAttempt = 0;
        return 0;
    }
    s->escapeAttempt = static_cast<uint8_t>(attempt);
    s->destinationTile = AiNeighbourTile(s->tileWord, s->escapeOrder[attempt - 1]) & kPackedTileMask;
    s->commandTargetId = s->rememberedTargetId;
    if (IsAiTileFree(s, s->destinationTile) > 0)
        DispatchAiLocomotion(s, 0, 0);
    else
        IdleAiActor(s);
    return 1;
}

// Plans a random path one tile per call without moving the actor. Returns -1 when no direction is
// open, 1 once more than the given steps are taken and 0 while still planning; the end tile is
// left in wanderTile.
int32_t StepAiWanderWalk(AiActorState* s, uint32_t tile, int32_t steps) {
    if (s->wanderStepCount == 0) s->wanderTile = tile & kPackedTileMask;
    int32_t allowed[4];
    int32_t count = 0;
    const uint16_t ownCell = g_RoomAiHeader.navigation->cells[PackedTileZ(s->wanderTile) & 31][PackedTileX(s->wanderTile) & 31];
    for (int32_t d = 0; d < 8; d += 2) {
        const uint32_t n = AiNeighbourTile(s->wanderTile, d);
        const int32_t nx = PackedTileX(n), nz = PackedTileZ(n);
        if (!Inside(nx, nz)) continue;
        const uint16_t cell = g_RoomAiHeader.navigation->cells[nz][nx];
        if ((cell & kNavGap) != 0) continue;
        if ((s->movementCapability & 0x08) == 0) {
            bool wall;
            if (g_RoomAiHeader.directionCells != nullptr)
                wall = ((*GetDirectionCell(PackedTileX(s->wanderTile), PackedTileZ(s->wanderTile)) >> d) & 1) != 0;
            else
                wall = IsNeighbourStepBlocked(s->wanderTile, d) != 0;
            if (wall && TestAiGroundEdge(s, s->wanderTile, n, d) != 1) continue;
        }
        // Keeps the path in its own navigation area unless stuck is set. StepAiWander sets it
        // beforehand, so its paths may cross into others.
        if (s->stuck == 0 && (cell & kNavAreaMask) != (ownCell & kNavAreaMask)) continue;
        allowed[count++] = d;
    }
    if (count == 0) return -1;
    int32_t pick = allowed[NextAiRandom(4096) % static_cast<uint32_t>(count)];
    // Drawing again once makes turning straight back rare but not impossible: with four open
    // directions it falls from 1 in 4 to 1 in 16.
    if (pick == ((s->lastWanderDirection + 4) & 7)) pick = allowed[NextAiRandom(4096) % static_cast<uint32_t>(count)];
    s->wanderTile = AiNeighbourTile(s->wanderTile, pick) & kPackedTileMask;
    s->lastWanderDirection = static_cast<uint8_t>(pick);
    ++s->wanderStepCount;
    return s->wanderStepCount > steps ? 1 : 0;
}

// Spreads over the 512 units centred on the direction: direction 2 gives 768..1279. Direction 0
// can give a negative angle, so the caller masks it.
int32_t RandomAngleInDirection(int32_t direction) {
    return direction * 512 - 256 + static_cast<int32_t>(NextAiRandom(512));
}

void ResetAiWander(AiActorState* s) {
    s->wanderHeading = -1;
    s->wanderCountdown = 60;
    s->wanderStepCount = 0;
    ++s->wanderState;
    IdleAiActor(s);
}

// Alternates moving and resting on one timer: below moveLength the actor moves, from there to
// moveLength + restLength it idles. A radius above 62 wanders by heading, a smaller one walks to
// planned tiles around startTile.
void StepAiWander(AiActorState* s, uint32_t startTile, int32_t radius) {
    ++s->wanderTimer;
    // Before the first move the actor idles, and every 30 calls it has a 44 in 128 chance to
    // begin.
    if (s->wanderStartState == 1) {
        if (s->wanderTimer >= 30) {
            if (NextAiRandom(128) < 44)
                s->wanderStartState = 0;
            s->wanderTimer = 0;
        }
        if (s->wanderStartState == 1) {
            IdleAiActor(s);
            return;
        }
    }
    if (s->wanderTimer == s->moveLength && NextAiRandom(128) < 44) s->wanderTimer = 0;
    // With a move of 100 and a rest of 50, the timer at 150 goes back to 100 for another rest on
    // 44 of 128 draws, and otherwise to 0 to move.
    if (s->wanderTimer >= s->restLength + s->moveLength) s->wanderTimer = NextAiRandom(128) < 44 ? s->moveLength : 0;
    s->stuck = 1;
    g_RoomAiHeader.passableTested = 0;
    if (s->wanderTimer >= s->moveLength) {
        IdleAiActor(s);
        return;
    }
    // The setting is an exponent: 5 means 1 in 32 on each call. The cap of 12 limits it to 1 in
    // 4096.
    const uint32_t chance = 1u << std::min<uint32_t>(s->wanderChance, 12);
    if (radius > 62) {
        if (s->wanderState == 0 || NextAiRandom(chance) == 0 || s->wanderCountdown <= 0) {
            // Radius 512 gives a distance of 128..639, so a move is at least one tile long.
            const uint32_t distance = NextAiRandom(4096) % static_cast<uint32_t>(radius) + 128;
            s->wanderDistanceSq = distance * distance;
            const int32_t r = static_cast<int32_t>(NextAiRandom(4)) * 2;
            // Tries the four cardinals from a random start and takes an angle within the first
            // passable one. If all are closed, any angle is drawn.
            int32_t heading = -1;
            for (int32_t i = 0; i < 4 && heading < 0; ++i)
                if (IsAiGroundPassable(s, (r + 2 * i) & 7)) heading = RandomAngleInDirection((r + 2 * i) & 7) & 0xfff;
            s->wanderHeading = static_cast<int16_t>(heading >= 0 ? heading : static_cast<int32_t>(NextAiRandom(4096)));
            s->wanderCountdown = 60;
            s->wanderState = 1;
        }
        if (s->idle == 0) --s->wanderCountdown;
        const int32_t heading = s->wanderHeading & 0xfff;
        if (s->movementClass == 2)
            FindAiStraightDestination(s, s->tileWord, heading, static_cast<int32_t>(std::sqrt(double(s->wanderDistanceSq))));
        const int32_t d = NearestAiCardinal(heading);
        bool clear = true;
        // Looks at two tiles on the way. The bounds test shields the cell lookup, and a wall sets
        // the countdown to 0, so a new heading is drawn on the next moving call while this call
        // still uses the old one.
        for (int32_t step : {d, (d + 1) & 7}) {
            const uint32_t n = AiNeighbourTile(s->tileWord, step);
            const int32_t nx = PackedTileX(n), nz = PackedTileZ(n);
            clear = clear && InsideAiBounds(nx, nz) && (g_RoomAiHeader.navigation->cells[nz][nx] & kNavWallGround) == 0;
        }
        if (!clear) s->wanderCountdown = 0;
        DispatchAiLocomotion(s, 1, heading);
        return;
    }
    s->heightFilter = 1;
    if (NextAiRandom(chance) != 0) {
        if (s->wanderState == 1) {
            // Radius 62 gives 2 steps, so the third planned tile completes the path. A result of
            // -1 leaves the state at 1 and planning is tried again.
            if (StepAiWanderWalk(s, startTile, 1 + radius / 32) > 0) {
                s->wanderState = 2;
                s->destinationTile = s->wanderTile;
            }
            IdleAiActor(s);
            return;
        }
        // Arrival or 60 spent calls end the walk and fall through to the reset.
        if (s->wanderState == 2 && !SameTile(s->tileWord, s->destinationTile) && --s->wanderCountdown > 0) {
            DispatchAiLocomotion(s, 0, 0);
            return;
        }
    }
    ResetAiWander(s);
    // The reset raises the state by one, so it is set back to 1 here to make the next call plan a
    // path.
    s->wanderState = 1;
}

// Follows the present waypoints of one of four rows of eight, in either direction, and always
// heads for the tile of patrolIndex.
void StepAiPatrol(AiActorState* s) {
    if (s->patrolStep == 0) s->patrolStep = 1;
    const auto present = [&](int32_t i) { return (ReadPatrolWaypoint(s->patrolRow & 3, i & 7) & 0x8000) != 0; };
    const auto advance = [&] {
        for (int32_t i = 1; i <= 8; ++i) {
            // The mask also wraps negative values: index 1 with step -1 and i = 2 gives -1, which
            // becomes 7. The eighth try is the current waypoint itself, so a lone one is kept.
            const int32_t next = (s->patrolIndex + i * s->patrolStep) & 7;
            if (present(next)) {
                s->patrolIndex = static_cast<uint8_t>(next);
                return;
            }
        }
    };
    const auto tileOf = [&](int32_t i) {
        const uint16_t w = ReadPatrolWaypoint(s->patrolRow & 3, i & 7);
        // Bit 15 marks a waypoint as present, the low five bits are x and the next five z: 0x8065
        // is tile (5, 3).
        return PackTile(w & 31, (w >> 5) & 31);
    };
    if (!present(s->patrolIndex)) advance();
    if (!present(s->patrolIndex)) {
        IdleAiActor(s);
        return;
    }
    if (SameTile(s->tileWord, tileOf(s->patrolIndex))) {
        advance();
        // For ten calls after an arrival the patrol cannot reverse. After that each call has a
        // chance of 1 in 2 to the power of patrolReverseChance.
        s->patrolCountdown = 10;
    } else {
        if (s->patrolCountdown > 0) --s->patrolCountdown;
        if (s->patrolCountdown == 0 && NextAiRandom(1u << std::min<uint32_t>(s->patrolReverseChance, 12)) == 0) {
            s->patrolStep = static_cast<int8_t>(-s->patrolStep);
            advance();
        }
    }
    s->destinationTile = tileOf(s->patrolIndex);
    DispatchAiLocomotion(s, 0, 0);
}

// Closes in on a target up to approachDistance. Returns 1 while it steers the actor, and 0 for an
// unusable target id or when the pursuit has run out.
int32_t StepAiApproach(AiActorState* s, int32_t mode) {
    const uint32_t id = s->approachTargetId;
    if (id == s->actorId || id >= kAiActorCount) {
        IssueAiActorCommand(s, kIntentStop);
        return 0;
    }
    const ActorModel* target = ModelOf(id);
    if (target != nullptr && (target->motion & 0x20) != 0) mode = 1;
    // Cells of 64 units, half a tile, so small shifts of the target do not restart the pursuit.
    const uint32_t coarse = target != nullptr ? PackTile(target->x >> 6, target->z >> 6) : 0;
    // The counter comes last in the chain and so rises only while nothing has changed; after 180
    // such calls the pursuit is renewed anyway.
    if (s->lastApproachTarget != id || s->lastApproachMode != mode || s->lastApproachDistance != s->approachDistance ||
        s->lastTargetCoarse != coarse || ++s->approachCounter >= 180) {
        s->lastApproachTarget = static_cast<uint8_t>(id);
        s->lastApproachMode = static_cast<uint8_t>(mode);
        s->lastApproachDistance = s->approachDistance;
        s->lastTargetCoarse = coarse;
        s->approachCounter = 0;
        s->pursuitCountdown = 255;
    }
    const int64_t r = s->approachDistance;
    if (target == nullptr) {
        s->approachBand = 0;
    } else {
        const int64_t dx = target->x - s->x, dz = target->z - s->z, d = dx * dx + dz * dz;
        // The thresholds differ by direction so the actor does not flicker between bands. For r =
        // 512 it goes from 0 to 1 at 416 and back beyond 512, and from 1 to 2 at 384 and back
        // beyond 480.
        switch (s->approachBand) {
        case 0:
            if (d <= (r - 96) * (r - 96)) s->approachBand = 1;
            break;
        case 1:
            if (d > r * r)
                s->approachBand = 0;
            else if (d <= (r - 128) * (r - 128))
                s->approachBand = 2;
            break;
        default:
            if (d > (r - 32) * (r - 32)) s->approachBand = 1;
            break;
        }
    }
    if (target != nullptr && (s->relations[id] & 1) != 0) {
        if (s->approachBand == 2 && mode != 0) {
            s->heightFilter = 1;
            s->directApproach = 1;
            s->targetX = target->x;
            s->targetZ = target->z;
            s->commandTargetId = static_cast<uint8_t>(id);
            DispatchAiLocomotion(s, 1, Render::Atan2Fixed(s->x - target->x, s->z - target->z) & 0xfff);
            return 1;
        }
        if (s->approachBand == 0) {
            if (mode == 1) s->hurry = 1;
            s->destinationTile = PackTile(target->x >> 7, target->z >> 7);
            if (s->movementClass == 2) {
                const int32_t distance = static_cast<int32_t>(std::sqrt(double(target->x - s->x) * (target->x - s->x) +
                                                                        double(target->z - s->z) * (target->z - s->z)));
                // Jumps short of the target: at distance 1000 with r = 512 the search starts at
                // 1000 - 416 = 584.
                FindAiStraightDestination(s, s->tileWord, Render::Atan2Fixed(s->x - target->x, s->z - target->z),
                                          distance - std::abs(static_cast<int32_t>(r) - 96));
            }
            DispatchAiLocomotion(s, 0, 0);
            return 1;
        }
        // In the middle band, or the inner one with mode 0, the actor holds its place; the command
        // target makes IdleAiActor face it.
        s->commandTargetId = static_cast<uint8_t>(id);
        IdleAiActor(s);
        return 1;
    }
    // Without the relation bit, or without a model, the actor heads for pursuitPoint for as many
    // calls as the countdown allows.
    if (s->pursuitCountdown > 0) {
        --s->pursuitCountdown;
        s->destinationTile = PackTile((s->pursuitPoint[0] >> 7) & 31, (s->pursuitPoint[1] >> 7) & 31);
        DispatchAiLocomotion(s, 0, 0);
        return 1;
    }
    if (StartAiHesitation(s, s->lookAroundPhase != 0 ? 128 : 0, s->lookAroundPhase != 0 ? 1 : 3, 6) == 0) {
        s->markerValue = 7;
        s->markerTimer = 40;
        return 0;
    }
    return 1;
}

// Turns on the spot after a target. Returns 1 while turning or hesitating, and 0 when tracking is
// finished or does not apply.
int32_t StepAiTracking(AiActorState* s, int32_t id) {
    if (id == s->actorId) {
        IssueAiActorCommand(s, kIntentStop);
        return 1;
    }
    if (s->trackingTurnRate == 0 || id < 0 || id >= kAiActorCount) return 0;
    if (s->hesitation[6][1] == 0) {
        const int32_t angle = Render::Atan2Fixed(s->x - s->targetX, s->z - s->targetZ) & 0xfff;
        const bool sees = (s->relations[id] & 0x20) != 0;
        // A turn starts only if the destination tile differs from the last one tracked, so an
        // unchanged sighting does not start it again.
        if (sees && s->destinationTile != s->trackedTile) {
            s->tracking = 1;
            s->turnTarget = static_cast<uint16_t>(angle);
            s->trackedTile = s->destinationTile;
        }
        if (s->tracking != 0) {
            s->turnRate = static_cast<uint16_t>(s->trackingTurnRate);
            const int32_t facing = s->model != nullptr ? s->model->facing & 0xfff : 0;
            // The turn under way is completed before the angle is taken anew, so the goal does not
            // shift in mid-turn.
            if (facing != s->turnTarget) {
                IssueAiActorCommand(s, kIntentTurn);
                return 1;
            }
            if (sees) {
                s->turnTarget = static_cast<uint16_t>(angle);
                IssueAiActorCommand(s, kIntentTurn);
                return 1;
            }
        }
    }
    // Reached when there is no turn to make or the target is out of sight; tracking is cleared
    // only after the hesitation has ended.
    if (StartAiHesitation(s, 128, s->run != 0 && s->lookAroundPhase != 0 ? 3 : 1, 6) != 0) return 1;
    s->tracking = 0;
    return 0;
}

}  // namespace OV::Game
