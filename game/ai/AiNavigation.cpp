/*
 * Turns an angle or a destination into a command for one actor on a tile grid of at most 32 by 32.
 * DispatchAiLocomotion picks a mover by movement class; MoveAiDirectional asks a passability
 * callback about the directions around the angle, then walks, steps to a tile or starts a detour.
 * A detour lives in the packed word movementCooldown, which ContinueAiDetour reads on later calls
 * until it ends. Blocker and passability answers are cached per direction in g_RoomAiHeader, so
 * their tested bits must be cleared when the actor or a rule changes. Broken preconditions end in
 * FatalAiError.
 */
#include "game/ai/AiNavigation.h"

#include "core/PrintBridge.h"
#include "game/ai/AiActorUpdate.h"
#include "game/ai/AiAreas.h"
#include "game/ai/AiBehaviours.h"
#include "game/ai/AiCommands.h"
#include "game/ai/AiEngagement.h"
#include "game/ai/AiHeights.h"
#include "game/ai/AiLocomotion.h"
#include "game/ai/AiPlanning.h"
#include "game/ai/AiReactions.h"
#include "game/ai/AiRecords.h"
#include "game/ai/RoomAi.h"
#include "game/base/Actor.h"
#include "game/field/TileOccupancy.h"
#include "render/gte/Geometry.h"

#include <cstdlib>

namespace OV::Game {

namespace {

// Direction of a tile offset, indexed by x step + 4 x z step + 5.
constexpr int32_t kInverseDirections[12] = {1, 0, 7, 0, 2, -1, 6, 0, 3, 4, 5, 0};

void CheckState(const AiActorState* s) {
    if (s == nullptr) FatalAiError("AI ground navigation requires state");
}

int32_t GridWidth() { return static_cast<int32_t>(g_RoomAiHeader.gridExtent & 0xff); }
int32_t GridHeight() { return static_cast<int32_t>((g_RoomAiHeader.gridExtent >> 8) & 0xff); }

// NavCell and GimmicksOn index their arrays without a check, so they rely on this guard having run
// and on the tile having been tested against the extent.
void GridGuard() {
    const int32_t w = GridWidth(), h = GridHeight();
    if (w < 1 || w > 32 || h < 1 || h > 32 || g_RoomAiHeader.navigation == nullptr ||
        g_RoomAiHeader.occupancy == nullptr)
        FatalAiError("AI ground navigation requires a bounded native room grid");
}

bool InsideExtent(int32_t x, int32_t z) { return x >= 0 && z >= 0 && x < GridWidth() && z < GridHeight(); }

uint16_t NavCell(int32_t x, int32_t z) { return g_RoomAiHeader.navigation->cells[z][x]; }
int32_t GimmicksOn(int32_t x, int32_t z) { return (g_RoomAiHeader.occupancy->cells[z][x] >> 10) & 7; }

// The other actors of the room's list, with the checks every collision walk makes.
struct OtherActor {
    int32_t id;
    int32_t x, y, z;
    int32_t size;
    int32_t speed;
    int32_t height;
};

// Visits the actors in list order and returns the id of the first one for which visit answers
// true, or -1 when none does. The actor itself is skipped. One without an AI state is described by
// its model alone, with speed 0.
template <typename Visit>
int32_t WalkOtherActors(const AiActorState* self, Visit visit) {
    uint32_t seen = 0;
    for (Actor* a = g_ActorTable[0]; a != nullptr; a = a->next) {
        // The range check has to come before the shift by the id. The seen mask then catches an id
        // met twice, which in a looping list would otherwise keep the walk going for ever.
        if (a->id < 0 || a->id > 15) FatalAiError("AI collision actor ID is out of bounds");
        if ((seen >> a->id) & 1) FatalAiError("AI collision actor list contains a cycle");
        seen |= 1u << a->id;
        if (a->id == self->actorId) continue;
        const auto* model = static_cast<const ActorModel*>(a->model);
        if (model == nullptr) FatalAiError("AI collision actor has no native model");
        const AiActorState* other = g_RoomAiHeader.actorStates[a->id];
        OtherActor o{a->id, model->x, model->y, model->z, model->radius, 0, model->height};
        if (other != nullptr) {
            // An actor other than 0 with any of the low five motion bits set is measured at its
            // step target, so the place it is heading for counts as taken and not the place it is
            // leaving. Actor 0 is measured where its model stands.
            if (a->id != 0 && (model->motion & 0x1f) != 0) {
                o.x = other->stepTarget[0];
                o.y = other->stepTarget[1];
                o.z = other->stepTarget[2];
            }
            o.size = other->collisionSize;
            o.speed = other->fastestSpeed;
            o.height = other->bodyHeight;
        }
        if (visit(o)) return a->id;
    }
    return -1;
}

uint8_t DirectionCellOf(int32_t x, int32_t z) {
    if (g_RoomAiHeader.directionCells == nullptr)
        FatalAiError("AI region query requires native direction and region data");
    return *GetDirectionCell(x, z);
}

// Whether the step from the actor's tile toward direction d crosses a wall.
bool WallToward(const AiActorState* s, int32_t d) {
    // With a section loaded the answer is bit d of the direction cell, where a set bit means a
    // wall; otherwise it comes from IsNeighbourStepBlocked.
    if (g_RoomAiHeader.section != nullptr) return ((DirectionCellOf(PackedTileX(s->tileWord), PackedTileZ(s->tileWord)) >> d) & 1) != 0;
    return IsNeighbourStepBlocked(s->tileWord, d) != 0;
}

// The mask wraps the direction, so callers can pass sums such as t + 1 without wrapping them
// first: 8 becomes 0.
int32_t Passable(AiActorState* s, AiPassability cb, int32_t d) { return cb(s, d & 7); }

uint32_t Countdown(uint32_t w) { return (w & kDetourCountdownMask) >> kDetourCountdownShift; }
int32_t DetourDirection(uint32_t w) { return static_cast<int32_t>((w & kDetourDirectionMask) >> kDetourDirectionShift); }
bool DetourSide(uint32_t w) { return (w & kDetourSide) != 0; }

// Gives the tile boundary between the actor and its destination on one axis. From tile 5, a
// destination in tile 9 gives boundary 6 (position 768) and one in tile 3 gives boundary 5
// (position 640). ContinueAiDetour reads boundary 0 as no line.
uint32_t LineFromActor(int32_t own, int32_t dest) {
    return static_cast<uint32_t>(dest > own ? own + 1 : own) & 31;
}
// Gives the far edge of the destination tile as seen from the actor: going from tile 5 to 9 yields
// 10, from 9 to 5 yields 5. Crossing it means that the destination has been overshot. On equal
// coordinates there is no line.
uint32_t LineFromDestination(int32_t own, int32_t dest) {
    if (own == dest) return 0;
    return static_cast<uint32_t>(own < dest ? dest + 1 : dest) & 31;
}

// The mask clears the top ten bits, enough for two five-bit lines, so that old lines do not mix
// with the new ones when they are ORed in.
uint32_t WithLines(uint32_t w, uint32_t xLine, uint32_t zLine) {
    return (w & 0x003fffffu) | (xLine & 31) << kDetourLineXShift | (zLine & 31) << kDetourLineZShift;
}

// Also sets kDetourSet, which makes the next MoveAiDirectional call continue the detour instead of
// choosing a direction from the angle.
uint32_t WithDirection(uint32_t w, int32_t direction) {
    return (w & ~kDetourDirectionMask) | (static_cast<uint32_t>(direction & 7) << kDetourDirectionShift) | kDetourSet;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Directions and tiles.

void GetAiDirectionSteps(int32_t direction, int32_t* dx, int32_t* dz) {
    if (direction < 0 || direction > 7) FatalAiError("AI ground direction is out of bounds");
    const uint8_t offsets = g_RoomAiHeader.directionOffsets[direction];
    const int32_t x = DirectionStepX(offsets), z = DirectionStepZ(offsets);
    // A direction has to move by at most one tile on an axis and by at least one tile in all. A
    // zero step would leave the gap and descent scans standing on their start tile.
    if (x == -2 || z == -2 || (x == 0 && z == 0)) FatalAiError("AI ground direction has an invalid delta");
    *dx = x;
    *dz = z;
}

// In the table, 0 is one tile toward -z, 2 toward -x, 4 toward +z and 6 toward +x; odd numbers are
// the diagonals between them. The offset (1, 0) gives index 1 + 0 + 5 = 6 and so direction 6. A
// zero offset gives -1, as does one longer than a tile; without the range check an offset of 2
// would land in an unused slot and read as direction 0.
int32_t AiDirectionOfOffset(int32_t dx, int32_t dz) {
    if (dx < -1 || dx > 1 || dz < -1 || dz > 1) return -1;
    return kInverseDirections[dx + 4 * dz + 5];
}

// The result can lie outside the room, so it must pass an extent test before its cells are read;
// TestAiGroundEdge and both scans make that test themselves.
uint32_t AiNeighbourTile(uint32_t tile, int32_t direction) {
    int32_t dx, dz;
    GetAiDirectionSteps(direction, &dx, &dz);
    return PackTile(PackedTileX(tile) + dx, PackedTileZ(tile) + dz);
}

int32_t AiTileDistanceSq(uint32_t a, uint32_t b) {
    const int32_t dx = PackedTileX(a) - PackedTileX(b), dz = PackedTileZ(a) - PackedTileZ(b);
    return dx * dx + dz * dz;
}

bool AiTileInsideExtent(uint32_t tile) { return InsideExtent(PackedTileX(tile), PackedTileZ(tile)); }

// ---------------------------------------------------------------------------------
// Tests.

int32_t IsAiTileFree(AiActorState* s, uint32_t tile) {
    // Answers 1 for a free tile, 0 for one closed by the remembered tile, the extent or its cell
    // flags, and -1 for one that is open but taken by another actor. Callers use the sign:
    // ProbeAiStep turns -1 into a wait, since an actor may move on.
    CheckState(s);
    if (((static_cast<uint32_t>(s->targetMemory) ^ tile) & kPackedTileMask) == 0) return 0;
    GridGuard();
    const int32_t x = PackedTileX(tile), z = PackedTileZ(tile);
    if (!InsideExtent(x, z)) return 0;
    if ((NavCell(x, z) & (0x80b0u | static_cast<uint32_t>(s->forbiddenCells) << 8)) != 0) return 0;
    const int32_t h = GetAiTileHeight(x, z);
    const int32_t cx = x * 128 + 64, cz = z * 128 + 64;
    const int32_t hit = WalkOtherActors(s, [&](const OtherActor& o) {
        // Two actors overlap when they are closer than their summed sizes on both axes, measured
        // from the tile's centre, and their heights differ by at most 128.
        const int32_t reach = s->collisionSize + o.size;
        return std::abs(o.x - cx) <= reach && std::abs(o.z - cz) <= reach && std::abs(h - o.y) < 129;
    });
    return hit >= 0 ? -1 : 1;
}

// Looks one stride ahead and answers the blocking actor's id plus one, so that actor 0 can be told
// from 0 for nobody. The answer is cached by direction alone; the cache knows nothing of the actor
// that asked, so blockerTested has to be cleared before another actor is probed.
uint32_t ProbeAiBlocker(AiActorState* s, int32_t d) {
    CheckState(s);
    RoomAiHeader& header = g_RoomAiHeader;
    if (d >= 0 && d < 8 && ((header.blockerTested >> d) & 1) != 0) return header.blockerCache[d];
    int32_t dx, dz;
    GetAiDirectionSteps(d, &dx, &dz);
    GridGuard();
    const int32_t stride = s->fastestSpeed;
    const int32_t px = s->x + dx * stride, pz = s->z + dz * stride;
    uint32_t result = 0;
    if (px >= 0 && pz >= 0 && InsideExtent(px >> 7, pz >> 7)) {
        const int32_t tdx = (px >> 7) - PackedTileX(s->tileWord), tdz = (pz >> 7) - PackedTileZ(s->tileWord);
        int32_t m = s->y;
        // A stride that lands more than one tile away is measured from the actor's own height.
        if (tdx >= -1 && tdx <= 1 && tdz >= -1 && tdz <= 1 && !(tdx == 0 && tdz == 0)) {
            // A stride into a neighbouring tile with no wall between is measured at the ground
            // height over there, so an actor standing on a higher or lower tile is compared with
            // the level the mover would reach.
            const int32_t step = kInverseDirections[tdx + 4 * tdz + 5];
            if (!WallToward(s, step)) m = GetAiHeightAtPosition(px, pz);
        }
        const int32_t hit = WalkOtherActors(s, [&](const OtherActor& o) {
            // Actors already behind the position ahead do not block, which lets two overlapping
            // actors walk apart. Moving toward +x from 1000 with a stride of 10, an actor at 1005
            // is behind 1010 and is ignored. On a diagonal, being behind on one axis is enough.
            if ((dx == 1 && o.x < px) || (dx == -1 && o.x > px) || (dz == 1 && o.z < pz) || (dz == -1 && o.z > pz))
                return false;
            // The other actor's speed widens the reach, since it may close in by one stride of its
            // own.
            const int32_t reach = s->collisionSize + o.size + o.speed;
            return std::abs(o.x - px) <= reach && std::abs(o.z - pz) <= reach &&
                   std::abs(o.y - m) <= (s->bodyHeight + o.height) / 2;
        });
        if (hit >= 0) result = static_cast<uint32_t>(hit + 1);
    }
    header.blockerCache[d] = static_cast<uint8_t>(result);
    header.blockerTested = static_cast<uint8_t>(header.blockerTested | (1u << d));
    return result;
}

void TraceAiGroundEdge(const AiActorState* s, uint32_t from, uint32_t to, int32_t direction, int32_t result,
                       const char* reason) {
    Core::LogDebugPrintf("ai.edge",
                         "actor=%u from=%08X to=%08X direction=%d result=%d reason=%s flags=%04X area=%u stuck=%u "
                         "height_filter=%u",
                         static_cast<unsigned>(s->actorId), from, to, direction, result, reason,
                         static_cast<unsigned>(s->movementCapability), static_cast<unsigned>(s->tileClass),
                         static_cast<unsigned>(s->stuck), static_cast<unsigned>(s->heightFilter));
}

// Answers 1 when the step from one tile to the other may be taken, 0 when it may not, and -1 when
// it would end inside the approach radius of the target. Each answer passes through the trace with
// its reason. A tile taken by a standing actor is a separate question, which callers put to
// IsAiTileFree.
int32_t TestAiGroundEdge(AiActorState* s, uint32_t from, uint32_t to, int32_t direction) {
    CheckState(s);
    int32_t dxStep, dzStep;
    GetAiDirectionSteps(direction, &dxStep, &dzStep);
    const auto answer = [&](int32_t result, const char* reason) {
        TraceAiGroundEdge(s, from, to, direction, result, reason);
        return result;
    };
    if (s->movementDisabled != 0) return answer(0, "disabled-or-bounds");
    GridGuard();
    if (!AiTileInsideExtent(from) || !AiTileInsideExtent(to)) return answer(0, "disabled-or-bounds");
    const uint16_t cell = NavCell(PackedTileX(to), PackedTileZ(to));
    if ((cell & 0x30) != 0) return answer(0, "cell-flags-or-area");
    // The tile has to belong to the actor's own area unless the actor is stuck; that exception is
    // what lets a detour or a hold lead out of the area.
    if (s->stuck == 0 && (cell & kNavAreaMask) != s->tileClass) return answer(0, "cell-flags-or-area");
    const int32_t g = GetAiTileHeightPacked(to) - GetAiTileHeightPacked(from);
    const int32_t dx = std::abs(PackedTileX(to) - PackedTileX(from)), dz = std::abs(PackedTileZ(to) - PackedTileZ(from));
    bool skipLimits = false;
    if (dx <= 1 && dz <= 1) {
        // The blocker is probed from the actor's present position and not from the tile in from,
        // so the probe is meant for edges that start at the actor.
        if (ProbeAiBlocker(s, direction) != 0) return answer(0, "actor-blocker");
        skipLimits = s->heightFilter == 0 && g > 0;
    }
    if (!skipLimits) {
        // The distance is the sum of both axes, so a diagonal neighbour counts as 2.
        if (dx + dz > s->stepDistanceLimit) return answer(0, "step-distance");
        const int32_t limit = (s->movementCapability & 0xf8) != 0 ? 8192 : s->stepHeightLimit;
        // With heightFilter off only the negative difference is limited: at a limit of 100, +300
        // passes and -101 is refused. With the filter on both signs are limited.
        if ((s->heightFilter != 0 && g > limit) || g < -limit) return answer(0, "step-height");
    }
    // Without the destination filter a step may lead away from the goal. ContinueAiDetour clears
    // the filter for this reason, as going round an obstacle often means moving off first.
    if (s->destinationFilter == 0) return answer(1, "no-target-distance-filter");
    if (s->requestedMode == 1) {
        const ActorModel* target = s->approachTargetId <= 15 ? g_ActorModelTable[s->approachTargetId] : nullptr;
        if (target == nullptr) FatalAiError("AI approach edge query requires a target model");
        // The radius is measured from the target to the centre of the new tile, and 64-bit values
        // keep the squares from overflowing. An approachDistance of 352 gives a radius of 256, so
        // a centre 200 away answers -1.
        const int64_t ex = PackedTileX(to) * 128 + 64 - target->x, ez = PackedTileZ(to) * 128 + 64 - target->z;
        const int64_t r = s->approachDistance - 96;
        if (ex * ex + ez * ez < r * r) return answer(-1, "target-approach-radius");
    }
    // The new tile has to be strictly nearer, which keeps the actor from stepping to and fro
    // between equal tiles. With the destination at (10, 5), going from (5, 5) to (6, 6) shortens
    // 25 to 17 and passes; going to (5, 4) gives 26 and fails.
    return answer(AiTileDistanceSq(to, s->destinationTile) < AiTileDistanceSq(from, s->destinationTile) ? 1 : 0,
                  "destination-distance");
}

// Tells whether the actor can walk on in a direction, judged half a tile ahead. The answer is
// cached in two bit sets of the header, one for tested and one for passable, so later questions
// about the same direction cost nothing until passableTested is cleared.
int32_t IsAiGroundPassable(AiActorState* s, int32_t d) {
    CheckState(s);
    int32_t dx, dz;
    GetAiDirectionSteps(d, &dx, &dz);
    RoomAiHeader& header = g_RoomAiHeader;
    if (((header.passableTested >> d) & 1) != 0) return (header.passable >> d) & 1;
    const auto store = [&](bool passable) {
        header.passableTested = static_cast<uint8_t>(header.passableTested | (1u << d));
        if (passable) header.passable = static_cast<uint8_t>(header.passable | (1u << d));
        return passable ? 1 : 0;
    };
    // Asked before the same-tile shortcut below, so an actor in the way stops movement even within
    // the actor's own tile.
    if (ProbeAiBlocker(s, d) != 0) return store(false);
    const int32_t tx = PackedTileX(s->tileWord), tz = PackedTileZ(s->tileWord);
    // coarsePosition counts half tiles, and halving the sum gives the tile reached. From half tile
    // 10 (tile 5) a step of +1 gives 11 >> 1 = 5, still the same tile, while -1 gives 9 >> 1 = 4,
    // the next one.
    const int32_t e = (dx + static_cast<int32_t>(s->coarsePosition & 0xff)) >> 1;
    const int32_t f = (dz + static_cast<int32_t>((s->coarsePosition >> 16) & 0xff)) >> 1;
    if (e == tx && f == tz) return store(true);
    GridGuard();
    if (!InsideExtent(e, f)) return store(false);
    int32_t step = d;
    // A diagonal half step may cross only one tile edge, so the wall has to be looked up for the
    // edge really crossed. From half tiles (11, 10), direction 5 reaches tile (6, 5) from (5, 5);
    // the offset (1, 0) turns it into direction 6.
    if ((d & 1) != 0) {
        const int32_t ox = e - tx, oz = f - tz;
        const int32_t index = ox + 4 * oz + 5;
        if (ox < -1 || ox > 1 || oz < -1 || oz > 1 || index > 11)
            FatalAiError("AI fine-tile direction exceeds its neighborhood");
        step = kInverseDirections[index];
    }
    bool wall = step < 0 || WallToward(s, step);
    // With a section loaded, the remembered tile counts as a wall even where the terrain is open.
    if (g_RoomAiHeader.section != nullptr && !wall &&
        ((static_cast<uint32_t>(s->targetMemory) ^ PackTile(e, f)) & kPackedTileMask) == 0)
        wall = true;
    const uint16_t cell = NavCell(e, f);
    bool blocked = (cell & 0xa0) != 0 || ((cell & kNavScriptedOnly) != 0 && s->routeFollowing == 0) ||
                   (cell & (static_cast<uint32_t>(s->forbiddenCells) << 8)) != 0 || wall;
    const uint16_t own = NavCell(tx, tz);
    // While areaChange is set and the actor is not stuck, it may enter another area only if that
    // area is allowedArea.
    if (!blocked && s->areaChange != 0 && s->stuck == 0 && (own & kNavAreaMask) != (cell & kNavAreaMask) &&
        (cell & kNavAreaMask) != s->allowedArea)
        blocked = true;
    // A tile holding more gimmicks than the actor's own is refused, so going from 0 to 1 is
    // blocked while 1 to 1 or 1 to 0 is open.
    if (!blocked && GimmicksOn(tx, tz) < GimmicksOn(e, f)) blocked = true;
    return store(!blocked);
}

// Follows a run of gap cells to the first tile beyond it. The low bits of the result hold the tile
// and the top byte its verdict: 1 when the actor can land there, 0xff when another actor stands
// there, 0 when it cannot be used. A start that is no gap comes back with verdict 0, and leaving
// the grid gives plain 0.
uint32_t ScanAiGap(AiActorState* s, uint32_t start, int32_t direction, uint32_t from) {
    CheckState(s);
    int32_t dx, dz;
    GetAiDirectionSteps(direction, &dx, &dz);
    GridGuard();
    if (!AiTileInsideExtent(start)) return 0;
    if ((NavCell(PackedTileX(start), PackedTileZ(start)) & kNavGap) == 0) return start & kPackedTileMask;
    const int32_t limit = std::min<int32_t>(s->stepDistanceLimit, 3);
    for (int32_t i = 1; i <= 32; ++i) {
        const int32_t x = PackedTileX(start) + i * dx, z = PackedTileZ(start) + i * dz;
        if (!InsideExtent(x, z)) return 0;
        const uint32_t tile = PackTile(x, z);
        if ((NavCell(x, z) & kNavGap) != 0) {
            if (s->stepDistanceLimit == 0) return tile;
            continue;
        }
        // With the limit at 3, a far side one or two tiles past the start is tested; one at three
        // tiles or more comes back with verdict 0, because the gap is too wide.
        if (i >= limit) return tile;
        int32_t result = TestAiGroundEdge(s, from, tile, direction);
        if (result == 1) result = IsAiTileFree(s, tile);
        return tile | (static_cast<uint32_t>(result) & 0xff) << 24;
    }
    FatalAiError("AI gap scan exceeded the bounded room grid");
}

// Finds a way over a ridge: the start tile must have a larger height value than the actor's own,
// and the first tile behind it with a smaller value than the start becomes the landing place. If
// that tile fails its tests the scan gives up and looks no further. 0 means nothing found.
uint32_t ScanAiDescent(AiActorState* s, uint32_t start, int32_t direction, int32_t count) {
    CheckState(s);
    if (count == 0 || g_RoomAiHeader.section == nullptr) return 0;
    int32_t dx, dz;
    GetAiDirectionSteps(direction, &dx, &dz);
    GridGuard();
    if (!AiTileInsideExtent(start) || GetAiTileHeightPackedRaw(start) < 0) return 0;
    const int32_t g = GetAiTileHeightPacked(start);
    if (GetAiTileHeightPacked(s->tileWord) >= g) return 0;
    // A count of 1 or 2 looks one tile past the start, 3 looks two and 4 looks three.
    const int32_t tiles = count >= 3 ? count - 1 : 1;
    for (int32_t i = 1; i <= tiles; ++i) {
        if (i > 32) FatalAiError("AI descent scan exceeded the bounded room grid");
        const int32_t x = PackedTileX(start) + i * dx, z = PackedTileZ(start) + i * dz;
        if (!InsideExtent(x, z)) return 0;
        const uint32_t t = PackTile(x, z);
        if (GetAiTileHeight(x, z) < g) {
            if (TestAiGroundEdge(s, s->tileWord, t, direction) == 1 && IsAiTileFree(s, t) > 0) return t;
            return 0;
        }
    }
    return 0;
}

// Looks for a tile to step to when walking on is refused. The result is 0 for none, a bare tile to
// step to, or a tile with 2 in the top byte, which means that the actor should wait. Equal a and b
// probe one direction, and then the last argument is a direction number and not an angle.
uint32_t ProbeAiStep(AiActorState* s, int32_t a, int32_t b, int32_t angle) {
    CheckState(s);
    if (s->movementDisabled != 0) return 0;
    int32_t directions[2];
    int32_t count = 1;
    if (a == b) {
        directions[0] = angle & 0xffff;
    } else {
        const int32_t c = NearestAiCardinal(angle);
        directions[0] = c;
        // The cardinal nearest to the angle is tried first and the other one second.
        directions[1] = a != c ? a : b;
        count = 2;
    }
    uint32_t last = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t d = directions[i];
        const uint32_t n = AiNeighbourTile(s->tileWord, d);
        last = n;
        const int32_t edge = TestAiGroundEdge(s, s->tileWord, n, d);
        if (edge == 1) {
            const int32_t free = IsAiTileFree(s, n);
            // An occupied tile, or one inside the approach radius below, ends the search with the
            // wait code instead of trying the second direction, because the way itself is right.
            if (free < 0) break;
            return free > 0 ? n & kPackedTileMask : 0;
        }
        if (edge < 0) break;
        // A refused neighbour may be the near edge of a gap, so the far side is tried before the
        // direction is dropped. Verdict 1 becomes the step, and 0xff becomes a wait.
        const uint32_t gap = ScanAiGap(s, n, d, s->tileWord);
        const uint32_t code = gap >> 24;
        if (code == 1) return gap & kPackedTileMask;
        if (code != 0) {
            last = gap;
            break;
        }
        if (i + 1 == count) return 0;
    }
    return (last & kPackedTileMask) | 2u << 24;
}

// Acts on a result of ProbeAiStep and answers 1 when it has dealt with the call, 0 when the caller
// still has to find a movement.
int32_t HandleAiStepProbe(AiActorState* s, uint32_t r) {
    CheckState(s);
    if ((r >> 24) == 2) {
        // The pause is started only when none is running, since restarting it on each refusal
        // would keep it from running out.
        if (s->probePause == 0) s->probePause = 254;
        IdleAiActor(s);
        return 1;
    }
    if (r == 0) return 0;
    // A step to a tile behind the actor may first be delayed by a hesitation. While that plays,
    // the step is not issued; once it answers 0, the step goes out.
    if (IsAiTileBehind(s, r) == 0 || StartAiHesitation(s, 128, 2, s->requestedMode) == 0) {
        s->reservedTile = r;
        IssueAiActorCommand(s, kIntentStep);
    }
    return 1;
}

// Takes the command target, if there is one, as the direction faced, otherwise the model's own
// facing. The sign of the dot product decides: a negative one means that the tile lies more than a
// quarter turn away. With a facing of 3072 the angle becomes 0, along +x, and a tile one step
// toward -x is behind.
int32_t IsAiTileBehind(AiActorState* s, uint32_t tile) {
    CheckState(s);
    if (s->facingTestOff != 0) return 0;
    if (s->model == nullptr) FatalAiError("AI facing query requires an actor model");
    int32_t facing = s->model->facing;
    if (s->commandTargetId != kAiNoActor) {
        const ActorModel* target = s->commandTargetId < kActorModelCount ? g_ActorModelTable[s->commandTargetId] : nullptr;
        if (target == nullptr) FatalAiError("AI facing query requires a target model");
        facing = Render::Atan2Fixed(s->model->x - target->x, s->model->z - target->z);
    }
    const int32_t a = 3072 - facing;
    const int64_t dot = static_cast<int64_t>(PackedTileX(tile) - PackedTileX(s->tileWord)) * Render::CosineFixed(a) +
                        static_cast<int64_t>(PackedTileZ(tile) - PackedTileZ(s->tileWord)) * Render::SineFixed(a);
    return dot < 0 ? 1 : 0;
}

// Plays a short look around, remembered per slot as a kind and the calls left. Answers 1 while
// more calls are to follow and 0 when none started or on the last one, so the caller can then go
// on with its own command. A running hesitation keeps its kind, whatever kind is passed.
int32_t StartAiHesitation(AiActorState* s, int32_t chance, int32_t kind, int32_t slot) {
    CheckState(s);
    if (slot < 0 || slot > 6 || kind < 1 || kind > 3) FatalAiError("AI hesitation request has an invalid slot or kind");
    auto& pair = s->hesitation[slot];
    if (pair[1] == 0) {
        // A larger chance makes a start more likely, as it is compared with a random value; kind 3
        // does not start at all.
        if (kind == 3 || static_cast<uint32_t>(chance) < NextAiRandom(128)) return 0;
        const uint8_t length = g_AiHesitationLengths[kind];
        if (length == 0) FatalAiError("AI hesitation lengths were not loaded");
        pair[0] = static_cast<uint8_t>(kind);
        pair[1] = length;
    }
    const int32_t b = pair[1];
    pair[1] = static_cast<uint8_t>(b - 1);
    const int32_t active = pair[0];
    if (active == 3) return 0;
    s->turnRate = 64;
    // Kind 1 turns by 800 down to 53 calls left, by -800 from 52 to 18, and back to 0 for the last
    // 17. Kind 2 turns by 1280 until 10 are left and then returns to 0.
    if (active == 1)
        s->moveDirection = static_cast<uint16_t>(b >= 53 ? 800 : b < 18 ? 0 : -800);
    else
        s->moveDirection = static_cast<uint16_t>(b > 10 ? 1280 : 0);
    IssueAiActorCommand(s, kIntentLookTurn);
    return b > 1 ? 1 : 0;
}

// Picks the gait for a vertical move. The bit that fits run is tried first (0x20 running, 0x10
// walking) and the other second, which also flips the code between 10 and 9. If neither is
// configured, a walking actor gets 0 with the outputs unwritten, and a running one is a fatal
// error.
int32_t GetAiVerticalGait(AiActorState* s, int32_t* speed, int32_t* code) {
    CheckState(s);
    if (speed == nullptr || code == nullptr) FatalAiError("AI vertical movement requires output storage");
    bool running = s->run != 0;
    const uint8_t first = running ? 0x20 : 0x10, second = running ? 0x10 : 0x20;
    uint8_t bit = 0;
    if (((s->movementTypes[0] | s->movementTypes[1]) & first) != 0) {
        bit = first;
    } else if (((s->movementTypes[0] | s->movementTypes[1]) & second) != 0) {
        bit = second;
        running = !running;
    } else {
        if (s->run != 0) FatalAiError("AI running vertical movement has no configured gait");
        return 0;
    }
    *speed = (s->movementTypes[0] & bit) != 0 ? s->walkSpeed : s->runSpeed;
    *code = running ? 10 : 9;
    return 1;
}

// ---------------------------------------------------------------------------------
// Directional movement and detours.

void ResetAiMovementCooldown(AiActorState* s) {
    uint32_t w = s->movementCooldown & ~(kDetourSet | kDetourCountdownMask);
    if (s->longDetour != 0) w |= 30u << kDetourCountdownShift;
    s->movementCooldown = w;
}

// Packs directions 0, 2, 4 and 6 into bits 3 down to 0, so 0 and 6 open gives 9. The callback must
// answer exactly 0 or 1, or the bits would run into each other.
uint32_t GetAiCardinalPassability(AiActorState* s, AiPassability cb) {
    if (s == nullptr || cb == nullptr) FatalAiError("AI cardinal passability requires state and a native callback");
    return static_cast<uint32_t>(cb(s, 0) << 3 | cb(s, 2) << 2 | cb(s, 4) << 1 | cb(s, 6));
}

// Prepares the word for a new detour: a fresh random side when the last one was given up, ran out
// or the approach is direct, an empty history, and a snapshot of the open directions against which
// ContinueAiDetour notices a change.
uint32_t RefreshAiDetourWord(AiActorState* s, uint32_t w, AiPassability cb) {
    if (cb == nullptr) FatalAiError("AI detour requires a native path callback");
    s->savedRun = s->run;
    if ((w & kDetourGiveUp) != 0 || Countdown(w) == 0 || s->directApproach != 0) {
        w = (w & ~kDetourSide) | (NextAiRandom(2) != 0 ? kDetourSide : 0);
        StartAiHesitation(s, 8, 1, s->requestedMode);
        w &= ~kDetourGiveUp;
    }
    w &= ~(kDetourHistoryMask | kDetourPassabilityMask);
    return w | GetAiCardinalPassability(s, cb) << kDetourPassabilityShift;
}

uint32_t RearmAiDetour(AiActorState* s, uint32_t w) {
    if (SameTile(s->lastDetourTile, s->tileWord)) {
        // The counter starts at 0 with the first detour from a tile, so the sixth in a row from
        // the same tile sets the hold of 120.
        if (++s->detourRepeat >= 5) {
            s->stuckHold = 120;
            s->detourRepeat = 0;
        }
    } else {
        s->detourRepeat = 0;
    }
    s->lastDetourTile = s->tileWord & kPackedTileMask;
    s->probePause = 0;
    uint32_t frames = 126;
    if (s->longDetour == 0 && NextAiRandom(4) == 0) frames = 31;
    return (w & ~kDetourCountdownMask) | frames << kDetourCountdownShift;
}

uint32_t SetAiDetourLines(AiActorState* s) {
    const int32_t ox = PackedTileX(s->tileWord), oz = PackedTileZ(s->tileWord);
    const int32_t tx = PackedTileX(s->destinationTile), tz = PackedTileZ(s->destinationTile);
    s->movementCooldown = WithLines(s->movementCooldown, LineFromDestination(ox, tx), LineFromDestination(oz, tz));
    return s->movementCooldown;
}

// Starts a detour along the obstacle. Kind 0 means that both cardinals around the angle are
// closed, kind 1 that c is open and its neighbour closed, kind 2 that the exact cardinal c is
// closed. The side bit tells ContinueAiDetour where to expect the wall: at direction - 2 when set,
// at direction + 2 when clear. If the last choice is closed too, the actor idles and the stored
// word stays as it was.
void ChooseAiDetour(AiActorState* s, int32_t kind, int32_t mode, int32_t c, int32_t d, AiPassability cb) {
    CheckState(s);
    if (cb == nullptr) FatalAiError("AI detour requires a native path callback");
    const bool airMode = mode == 1 || mode == 3;
    const int32_t ox = PackedTileX(s->tileWord), oz = PackedTileZ(s->tileWord);
    const int32_t tx = PackedTileX(s->destinationTile), tz = PackedTileZ(s->destinationTile);
    if (airMode) {
        const int64_t ex = (tx - ox) * 128, ez = (tz - oz) * 128;
        // One squared tile is 16384, so up to 12 squared tiles pass (196608) and 13 do not
        // (212992): an offset of (2, 2) may detour, (2, 3) idles.
        if (ex * ex + ez * ez > 212991 || s->directApproach == 0) {
            IdleAiActor(s);
            return;
        }
    }
    uint32_t w = RefreshAiDetourWord(s, s->movementCooldown, cb);
    const bool side = DetourSide(w);
    const int32_t l = (side ? c + 2 : c - 2) & 7;
    const int32_t o = (c + 4) & 7;
    const uint32_t xLine = LineFromActor(ox, tx), zLine = LineFromActor(oz, tz);

    int32_t chosen = -1;
    uint32_t lineX = 0, lineZ = 0;
    bool lastResort = false;
    int32_t resort = 0;
    if (kind == 1) {
        // d is -1 when the closed direction is c + 2 and 1 when it is c - 2. If the wall is on the
        // side the word expects, the actor follows c; otherwise it turns back, which puts the wall
        // on that side. With c 0, 2 closed and side set, it takes 4, whose wall is 4 - 2 = 2.
        if ((d == 1 && side) || (d == -1 && !side))
            chosen = c & 7;
        else if (Passable(s, cb, o))
            chosen = o;
        else {
            lastResort = true;
            resort = l;
        }
        if (chosen >= 0) (c == 0 || c == 4) ? (void)(lineX = xLine) : (void)(lineZ = zLine);
    } else if (kind == 2) {
        const int32_t first = (side ? c - 2 : c + 2) & 7;
        if (Passable(s, cb, first))
            chosen = first;
        else if (Passable(s, cb, l))
            chosen = l;
        else {
            lastResort = true;
            resort = o;
        }
        if (chosen >= 0) (c == 0 || c == 4) ? (void)(lineZ = zLine) : (void)(lineX = xLine);
    } else {
        // Both results keep a closed cardinal on the wall side. With 0 and 2 closed, side set
        // gives 4 with the wall at 2, and side clear gives 6 with the wall at 0.
        const int32_t t = (d == l ? d + (side ? 2 : -2) : d + 4) & 7;
        if (Passable(s, cb, t)) {
            chosen = t;
            lineX = xLine;
            lineZ = zLine;
        } else {
            lastResort = true;
            resort = (DetourDirection(w) + (side ? 2 : -2)) & 7;
        }
    }
    if (lastResort) {
        if (!Passable(s, cb, resort)) {
            IdleAiActor(s);
            return;
        }
        chosen = resort;
        if (kind == 0) {
            lineX = ox != tx ? xLine : 0;
            lineZ = oz != tz ? zLine : 0;
        } else if (resort == 2 || resort == 6) {
            lineZ = zLine;
        } else {
            lineX = xLine;
        }
    }
    w = RearmAiDetour(s, w);
    // These modes get here only in a direct approach, for which ContinueAiDetour tests whether the
    // destination was overshot; that test needs the far edges of its tile.
    if (airMode) {
        lineX = LineFromDestination(ox, tx);
        lineZ = LineFromDestination(oz, tz);
    }
    w = WithLines(WithDirection(w, chosen), lineX, lineZ);
    s->movementCooldown = w;
    s->moveDirection = static_cast<uint16_t>(chosen);
    IssueAiActorCommand(s, kIntentWalkDirection);
}

// Carries a running detour one call further, keeping the wall on one side. Answers the intent to
// issue, or -1 when the detour is over; the caller then resets the word. The direction to walk is
// left in movementCooldown.
int32_t ContinueAiDetour(AiActorState* s, AiPassability cb, int32_t wallBit) {
    CheckState(s);
    if (cb == nullptr) FatalAiError("AI detour requires a native path callback");
    s->destinationFilter = 0;
    s->run = s->savedRun;
    uint32_t w = s->movementCooldown;
    if (Countdown(w) == 0) return -1;
    int32_t dir = DetourDirection(w);
    bool side = DetourSide(w);
    const int32_t wallDir = (side ? dir - 2 : dir + 2) & 7;
    // When the wall turns out to be another actor, that actor gets a short hold, unless it has one
    // already or either capability bit in 0x30 is set.
    if (const uint32_t b = ProbeAiBlocker(s, wallDir); b != 0 && b <= kAiActorCount) {
        AiActorState* other = g_RoomAiHeader.actorStates[b - 1];
        if (other != nullptr && (other->movementCapability & 0x30) == 0 && other->stuckHold == 0)
            other->stuckHold = static_cast<uint8_t>(4 + NextAiRandom(4));
    }
    const auto accepts = [&](int32_t direction) {
        const uint32_t n = AiNeighbourTile(s->tileWord, direction);
        return TestAiGroundEdge(s, s->tileWord, n, direction) == 1 && IsAiTileFree(s, n) > 0;
    };
    if (s->directApproach == 0 && (w & kDetourWalkingAlong) == 0 && !Passable(s, cb, dir)) {
        const uint32_t n = AiNeighbourTile(s->tileWord, dir);
        if (TestAiGroundEdge(s, s->tileWord, n, dir) != 1 && IsAiTileFree(s, n) <= 0) {
            // Turning back and switching sides together leaves the wall where it was: direction 0
            // with side set has it at 6, and so has direction 4 with side clear.
            // kDetourWalkingAlong keeps this reversal from happening again on the next call.
            side = !side;
            dir = (dir + 4) & 7;
            w = WithDirection((w & ~(kDetourHistoryMask | kDetourSide)) | kDetourWalkingAlong | (side ? kDetourSide : 0), dir);
        }
    }
    // Stored before the exits below, so a reversal is kept even when the call ends early.
    s->movementCooldown = w;

    const int32_t ax = s->x, az = s->z;
    const int32_t destX = PackedTileX(s->destinationTile) * 128, destZ = PackedTileZ(s->destinationTile) * 128;
    const int32_t lines[2] = {static_cast<int32_t>((w >> kDetourLineXShift) & 31) * 128,
                              static_cast<int32_t>((w >> kDetourLineZShift) & 31) * 128};
    const int32_t own[2] = {ax, az}, dest[2] = {destX, destZ};
    if (s->directApproach != 0) {
        for (int32_t i = 0; i < 2; ++i) {
            const int32_t line = lines[i];
            if (line == 0) continue;
            // In a direct approach the detour ends once the actor is past the far edge of the
            // destination tile. Going from tile 5 to 9, the line is 1280 and the end comes when
            // the position exceeds it.
            if ((dest[i] >= line && line > own[i]) || (dest[i] + 64 < line && line < own[i])) return -1;
        }
    } else {
        const int32_t currentWall = (side ? dir - 2 : dir + 2) & 7;
        const uint32_t wallTile = AiNeighbourTile(s->tileWord, currentWall);
        const int32_t wx = PackedTileX(wallTile), wz = PackedTileZ(wallTile);
        const RoomAiState* room = g_RoomAiHeader.room;
        // The bounds hold the largest x and z first, then the smallest. They are tested before the
        // cell is read, since NavCell does not check its indexes. A wall that is the room's edge
        // cannot be walked round, so the detour is given up.
        const bool outside = room == nullptr || wx > room->bounds[0] || wz > room->bounds[1] || wx < room->bounds[2] ||
                             wz < room->bounds[3] || wx > 31 || wz > 31;
        if (outside || ((NavCell(wx, wz) >> wallBit) & 1) != 0) {
            s->movementCooldown |= kDetourGiveUp;
            s->pursuitPoint = {};
            return -1;
        }
        for (int32_t i = 0; i < 2; ++i) {
            const int32_t line = lines[i];
            if (line == 0) continue;
            // Here the line is the edge of the tile where the detour began, and it ends once the
            // actor is past that edge on the destination's side: from tile 5 toward 9, when the
            // position exceeds 768.
            if ((dest[i] + 64 < line && own[i] < line) || (dest[i] >= line && own[i] > line)) return -1;
        }
    }

    const uint32_t passability = GetAiCardinalPassability(s, cb) << kDetourPassabilityShift;
    // As long as the open directions match the snapshot, the actor walks on as before; a
    // difference means a corner or an opening, and a new direction is chosen.
    if ((w & kDetourPassabilityMask) != passability) {
        w = (w & ~kDetourPassabilityMask) | passability;
        const int32_t three = (side ? dir - 3 : dir + 3) & 7;
        const int32_t l = (side ? dir - 2 : dir + 2) & 7;
        const bool p3 = Passable(s, cb, three) != 0, pl = Passable(s, cb, l) != 0;
        // The wall side and the diagonal behind it are both open, so there is no wall left to
        // follow.
        if (p3 && pl) {
            if ((s->movementCapability & 0x30) == 0 && s->stuckHold == 0)
                s->stuckHold = static_cast<uint8_t>(4 + NextAiRandom(4));
            s->movementCooldown = w | kDetourGiveUp;
            return -1;
        }
        // Records the direction walked so far, one bit per cardinal. A full history means that the
        // actor is going round in circles, and the detour is given up.
        w |= 1u << (12 + ((dir & 7) >> 1));
        if ((w & kDetourHistoryMask) == kDetourHistoryMask) {
            s->movementCooldown = w | kDetourGiveUp;
            return -1;
        }
        // Wall side first, then ahead, away from the wall and back, which keeps the actor close
        // round the obstacle. With direction 0 and side set the order is 6, 0, 2, 4.
        const int32_t order[4] = {l, dir, (side ? dir + 2 : dir - 2) & 7, (dir + 4) & 7};
        for (int32_t candidate : order) {
            const uint32_t along = candidate == dir ? 0 : kDetourWalkingAlong;
            if (Passable(s, cb, candidate)) {
                s->movementCooldown = WithDirection(w, candidate) | along;
                return kIntentWalkDirection;
            }
            // A direction that cannot be walked may still allow a single step to its tile.
            if (accepts(candidate)) {
                s->reservedTile = AiNeighbourTile(s->tileWord, candidate) & kPackedTileMask;
                s->movementCooldown = WithDirection(w, candidate) | along;
                return kIntentStep;
            }
        }
        s->movementCooldown = w;
        return -1;
    }
    return kIntentWalkDirection;
}

// Modes 0 and 1 move on the ground, 2 and 3 in flight; the odd ones aim at an angle and limit
// detours to a near, direct approach. A running detour comes first. Otherwise the order is a step
// over a ridge, walking, a step to a tile, and last a new detour.
void MoveAiDirectional(AiActorState* s, int32_t angle, int32_t mode) {
    CheckState(s);
    if (mode < 0 || mode > 3) FatalAiError("AI directional movement mode is invalid");
    const AiPassability cb = mode <= 1 ? IsAiGroundPassable : IsAiFlightPassable;
    const int32_t wallBit = mode <= 1 ? 11 : 12;
    const bool airMode = mode == 1 || mode == 3;

    if ((s->movementCooldown & kDetourSet) != 0) {
        const int32_t r = ContinueAiDetour(s, cb, wallBit);
        if (r < 0) {
            ResetAiMovementCooldown(s);
            IdleAiActor(s);
        } else {
            // Read back from the word because ContinueAiDetour may have turned.
            s->moveDirection = static_cast<uint16_t>(DetourDirection(s->movementCooldown));
            IssueAiActorCommand(s, r);
        }
        return;
    }

    const int32_t c = NearestAiCardinal(angle);
    {
        const uint32_t n = AiNeighbourTile(s->tileWord, c);
        // The scan is bounded by the tiles left to the destination along the axis of c, so the
        // actor does not step beyond it. With none left the scan answers 0.
        int32_t k = (c == 2 || c == 6) ? std::abs(PackedTileX(s->destinationTile) - PackedTileX(s->tileWord))
                                       : std::abs(PackedTileZ(s->destinationTile) - PackedTileZ(s->tileWord));
        k = std::min<int32_t>(k, s->fastestSpeed);
        if (const uint32_t t = ScanAiDescent(s, n, c, k); t != 0) {
            s->reservedTile = t;
            IssueAiActorCommand(s, kIntentStep);
            return;
        }
    }

    // From a start of 254, values down to 127 still allow probes and 126 to 1 suspend them, so an
    // actor kept waiting turns to a detour. RearmAiDetour sets the pause back to 0.
    const bool probesAllowed = s->probePause == 0 || s->probePause > 126;
    const int32_t t = AiCardinalBelow(angle);
    if ((angle & 1023) != 0) {
        const int32_t v = (t + 2) & 7;
        const bool pv = Passable(s, cb, v) != 0, pt = Passable(s, cb, t) != 0;
        if (pv && pt) {
            // The exact angle is walked only when the diagonal is open as well; otherwise the
            // actor would cut the corner, so it takes the nearest cardinal.
            if (Passable(s, cb, t + 1)) {
                s->moveDirection = static_cast<uint16_t>(angle);
                IssueAiActorCommand(s, kIntentWalkAngle);
            } else {
                s->moveDirection = static_cast<uint16_t>(c);
                IssueAiActorCommand(s, kIntentWalkDirection);
            }
            return;
        }
        if (pv || pt) {
            const int32_t p = pv ? v : t, q = pv ? t : v;
            s->moveDirection = static_cast<uint16_t>(p);
            if (probesAllowed && HandleAiStepProbe(s, ProbeAiStep(s, q, q, q)) != 0) return;
            if (!airMode) {
                // Sliding along the open cardinal p helps only until the actor is level with the
                // destination on that axis. From then on it would lead away, so a detour starts.
                const bool shares = (p == 2 || p == 6) ? PackedTileX(s->tileWord) == PackedTileX(s->destinationTile)
                                                       : PackedTileZ(s->tileWord) == PackedTileZ(s->destinationTile);
                if (!shares) {
                    IssueAiActorCommand(s, kIntentWalkDirection);
                    return;
                }
            } else if (!(s->directApproach != 0 && Render::CosineFixed(q * 512 - angle) >= 3959)) {
                IssueAiActorCommand(s, kIntentWalkDirection);
                return;
            }
            ChooseAiDetour(s, 1, mode, p, q == ((p + 2) & 7) ? -1 : 1, cb);
            return;
        }
        if (probesAllowed) {
            const uint32_t r = ProbeAiStep(s, v, t, angle);
            if ((r >> 24) == 2) {
                if (s->probePause == 0) s->probePause = 254;
                IdleAiActor(s);
                return;
            }
            if (r != 0) {
                if (!(IsAiTileBehind(s, r) != 0 && StartAiHesitation(s, 128, 2, s->requestedMode) != 0)) {
                    s->reservedTile = r;
                    IssueAiActorCommand(s, kIntentStep);
                }
                return;
            }
        }
        ChooseAiDetour(s, 0, mode, v, t, cb);
        return;
    }

    if (Passable(s, cb, t)) {
        s->moveDirection = static_cast<uint16_t>(angle);
        IssueAiActorCommand(s, kIntentWalkAngle);
        return;
    }
    if (probesAllowed && HandleAiStepProbe(s, ProbeAiStep(s, t, t, t)) != 0) return;
    if (mode == 1 && s->directApproach == 0) {
        IdleAiActor(s);
        return;
    }
    ChooseAiDetour(s, 2, mode, t, 0, cb);
}

// ---------------------------------------------------------------------------------
// Dispatch and route continuation.

void DispatchAiLocomotion(AiActorState* s, int32_t request, int32_t angle) {
    CheckState(s);
    if (s->movementClass > 2 || request < 0 || request > 1)
        FatalAiError("AI locomotion dispatch has an invalid mode or request");
    // Two requests per class: an even case heads for the destination, an odd one follows the
    // angle. Class 1 with request 1 gives 3, the airborne move toward an angle. Even cases 0 and 4
    // ignore the angle.
    switch (s->movementClass * 2 + request) {
    case 0:
        if (s->routeGateInUse != 0) {
            ContinueAiRouteGate(s);
        } else if (SameTile(s->tileWord, s->destinationTile)) {
            IdleAiActor(s);
        } else {
            s->targetX = PackedTileX(s->destinationTile) * 128 + 64;
            s->targetZ = PackedTileZ(s->destinationTile) * 128 + 64;
            StartAiNavigation(s);
        }
        break;
    case 1: StartAiDirectionalMove(s, angle); break;
    case 2: MoveAiAirborne(s, angle); break;
    case 3: MoveAiAirborneToward(s, angle); break;
    case 4: MoveAiStraight(s); break;
    case 5: MoveAiStraightToward(s, angle); break;
    }
}

void StartAiDirectionalMove(AiActorState* s, int32_t angle) {
    CheckState(s);
    if (s->specialRoute != 0) {
        FollowAiSpecialRoute(s);
        return;
    }
    if (s->routeGateInUse != 0) {
        ContinueAiRouteGate(s);
        return;
    }
    // Set after the special route and the gate have had their turn, because it lifts the area rule
    // for this move. The cached passability was worked out under the old rule and is dropped; the
    // blocker cache does not depend on stuck and stays.
    s->stuck = 1;
    g_RoomAiHeader.passableTested = 0;
    MoveAiDirectional(s, angle & 0xfff, 1);
}

void MoveAiTowardPoint(AiActorState* s, int32_t run) {
    CheckState(s);
    s->run = static_cast<uint8_t>(run);
    s->facePoint = 1;
    s->facePointX = s->targetX;
    s->facePointZ = s->targetZ;
    // The angle toward the point, in the convention of every other AI angle.
    DispatchAiLocomotion(s, 1, Render::Atan2Fixed(s->x - s->targetX, s->z - s->targetZ));
}

void ContinueAiRoute(AiActorState* s) {
    CheckState(s);
    if (s->routeGateInUse != 0) {
        ContinueAiRouteGate(s);
        return;
    }
    if (SameTile(s->tileWord, s->destinationTile)) {
        IdleAiActor(s);
        return;
    }
    s->targetX = PackedTileX(s->destinationTile) * 128 + 64;
    s->targetZ = PackedTileZ(s->destinationTile) * 128 + 64;
    StartAiNavigation(s);
}

// Finishes a passage through a route gate. A second byte of 0 or 1 in the tile word means that the
// passage is over: the gate is released and no command is issued in that call. Otherwise the actor
// steps to the far tile once it is free and idles until then.
void ContinueAiRouteGate(AiActorState* s) {
    CheckState(s);
    const uint32_t code = (s->tileWord >> 8) & 0xff;
    if (code <= 1) {
        s->gateEntry = -1;
        // The gate number names the event bit, so it must be used before it is set to 0.
        ClearRoomAiEventBit(s->routeGateInUse);
        s->routeGateInUse = 0;
        return;
    }
    if (g_RoomAiRouteGates == nullptr) FatalAiError("AI route continuation requires native gates");
    const int32_t k = FindRouteGate(0, static_cast<uint32_t>(s->gateEntry), 0);
    if (k > 7) FatalAiError("AI route gate index is out of bounds");
    if (k >= 0) {
        // The word packs x in its low five bits and z in the next five: 163 = 5 * 32 + 3 is tile
        // (3, 5).
        const uint16_t far = ReadRouteGateWord(k, 0);
        const uint32_t tile = PackTile(far & 31, (far >> 5) & 31);
        if (IsAiTileFree(s, tile) > 0) {
            s->gateEntry = -1;
            // Two neighbouring gate indexes share a bit, so 4 and 5 both clear bit 4.
            ClearRoomAiEventBit(2 + k / 2);
            s->routeGateInUse = 0;
            s->reservedTile = tile;
            IssueAiActorCommand(s, kIntentStep);
            return;
        }
    }
    IdleAiActor(s);
}

void IssueAiLanding(AiActorState* s) {
    CheckState(s);
    s->verticalMoveCounter = 0;
    // The reserved tile is the actor's own, as landing moves it only vertically; the counter
    // starts from zero for the new move. IssueAiTakeoff does the same.
    s->reservedTile = s->tileWord;
    IssueAiActorCommand(s, kIntentLand);
}

void IssueAiTakeoff(AiActorState* s) {
    CheckState(s);
    s->verticalMoveCounter = 0;
    s->reservedTile = s->tileWord;
    IssueAiActorCommand(s, kIntentTakeOff);
}

}  // namespace OV::Game
