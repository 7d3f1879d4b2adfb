// Moving a model one step over the room's terrain: the ground in eight directions
// around it, walls, rises and drops, sliding along walls and round corners, the
// actor tests, ledges, platform surfaces and actors settling onto crates.

#include "game/field/Locomotion.h"

#include "game/base/ViewContext.h"
#include "game/field/Actors.h"
#include "game/field/Mechanisms.h"
#include "game/field/Terrain.h"
#include "render/gte/Geometry.h"

#include <algorithm>
#include <cstdlib>

namespace OV::Game {

// Accept is the one place here that fills this with a new target. A refused move leaves the
// earlier target in it, so read it only after a move that passed. IsLedgeWideEnough and
// AlignActorToEdge take their point and direction from it.
LastTerrainProbe g_LastTerrainProbe{};

namespace {

// The ignore mask spans two bits and is tested for either of them, and one is the unusable-tile
// bit. A model over an unusable tile therefore skips the terrain tests just like one told to
// ignore terrain.
constexpr uint8_t kTerrainIgnored = 0x06, kTerrainTileUnusable = 0x04, kActorsIgnored = 0x08, kWallContact = 0x10,
                  kCornerSlideNow = 0x20, kCornerSlideBefore = 0x40;
constexpr uint8_t kPathSliding = 0x10;
// The order of probing only: results are stored under the direction number, not the place in this
// list.
constexpr uint8_t kDirectionOrder[8] = {0, 6, 2, 7, 1, 3, 5, 4};

TerrainProbeArea& Area() { return g_ViewContext.terrainProbe; }

// Scales by the cosine of 45 degrees in 4096ths, rounding toward zero: 100 gives 289600 / 4096 =
// 70.
int32_t Diagonal(int32_t r) { return 2896 * r / 4096; }

// Even directions lie on the axes (0 is -z, 2 is -x, 4 is +z, 6 is +x) and odd ones between them.
// Diagonals use the shortened leg so that all eight points lie about r away: with r = 100,
// direction 1 gives (-70, -70) and direction 2 gives (-100, 0).
void DirectionOffset(int32_t k, int32_t r, int32_t* dx, int32_t* dz) {
    const int32_t d = Diagonal(r);
    static constexpr int8_t kSx[8] = {0, -1, -1, -1, 0, 1, 1, 1}, kSz[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    const bool diagonal = (k & 1) != 0;
    *dx = kSx[k & 7] * (diagonal ? d : r);
    *dz = kSz[k & 7] * (diagonal ? d : r);
}

int32_t Sign(int32_t v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// Both bits of the field must match: 0x18 is not sliding, although it contains 0x10.
bool IsSliding(const ActorModel& m) { return (m.motion & 0x18) == kPathSliding; }

// Outside the grid, cut by its shape or blocked: the tile under the model is unusable.
bool TileUnusable(const ActorModel& m) {
    Render::ShortVector p{m.x, m.y, m.z, 0};
    return GetTileWordAtPosition(p, 0) == nullptr;
}

// A model on a platform (low four bits not 0) never gets the mark, because the tile below the
// platform does not carry it.
void MarkTileUnder(ActorModel& m) {
    m.terrainFlags &= ~kTerrainTileUnusable;
    if ((m.platform & 0xF) == 0 && TileUnusable(m)) m.terrainFlags |= kTerrainTileUnusable;
}

}  // namespace

// The terrain material table has no known place: every material is class 0, none is 20.
int32_t TerrainMaterialKind(int32_t) { return 0; }

// Tests the point against each actor's square contact box and height span. Heights grow downward,
// so a top is y minus height: a point at 0 with height 200 spans -200 to 0 and meets an actor
// spanning -300 to -100. Actors in the touched list are passed over, since IsMoveTowardActorFree
// has already judged them.
int32_t IsPointClearOfActors(const ActorModel* model, const Render::ShortVector& point) {
    if (model == nullptr) return 1;
    if (model->ignoreActors != 0 || (model->terrainFlags & (kActorsIgnored | kWallContact)) != 0) return 1;
    const TerrainProbeArea& area = Area();
    for (int32_t id = 0; id < kActorModelCount; ++id) {
        const ActorModel* o = GetActorModel(id);
        if (o == nullptr || o == model || area.touched[static_cast<size_t>(id)] != 0 || (o->display & 1) != 0) continue;
        const int32_t r = o->contactRadius;
        if (r == 0) continue;
        if (std::abs(point.x - o->x) > r || std::abs(point.z - o->z) > r) continue;
        const int32_t top = point.y - model->contactHeight, otherTop = o->y - o->contactHeight;
        if (top <= o->y && otherTop <= point.y) return 0;
    }
    return 1;
}

// Overlapping an actor does not refuse the move, coming closer does. With the other actor 100 away
// on x, a step of 10 toward it gives 8100 against 10000 and is refused; a step of 10 away gives
// 12100 and passes, so overlapped models can part.
int32_t IsMoveTowardActorFree(ActorModel* model, const TerrainMove& move) {
    TerrainProbeArea& area = Area();
    area.touched.fill(0);
    if (model->ignoreActors != 0 || (model->terrainFlags & kActorsIgnored) != 0) return 1;
    int32_t free = 1;
    for (int32_t id = 0; id < kActorModelCount; ++id) {
        const ActorModel* o = GetActorModel(id);
        if (o == nullptr || o == model || (o->display & 1) != 0) continue;
        const int32_t reach = model->radius + o->radius;
        const int32_t dx = o->x - model->x, dz = o->z - model->z;
        if (std::abs(dx) > reach || std::abs(dz) > reach) continue;
        const int32_t top = model->y - model->height - ((model->reachFlags & 8) ? 128 : 0);
        if (o->y < top || o->y - o->height > model->y) continue;
        // Noted even when the move is allowed, so the later point tests do not hold a model
        // against an actor it is backing out of. The loop runs on after a refusal to complete the
        // list.
        area.touched[static_cast<size_t>(id)] = 1;
        const int64_t before = int64_t{dx} * dx + int64_t{dz} * dz;
        const int64_t ax = dx - move.dx, az = dz - move.dz;
        if (ax * ax + az * az < before) free = 0;
    }
    return free;
}

// Samples the ground at the radius in each direction and fills the shared heights and walls that
// the clamp and the target probes read. The result has two meanings: the wall threshold height
// when the motion state is 0, otherwise the facing direction. Models that ignore terrain or slide
// get flat heights, no walls and a result of 0.
int32_t ProbeEightDirections(ActorModel* model, int32_t d) {
    (void)d;
    TerrainProbeArea& area = Area();
    ActorModel& m = *model;
    m.terrainFlags &= ~kWallContact;
    area.walls.fill(0);
    area.sharedStep.fill(0);
    if ((m.terrainFlags & kTerrainIgnored) != 0) {
        area.heights.fill(0);
        return 0;
    }
    if (IsSliding(m)) {
        area.heights.fill(m.y);
        return 0;
    }
    // Tiles are 128 units wide. Bit 5 of the tile word is kept for the model's own tile here and
    // for each neighbour below.
    area.ownSharedStep = static_cast<uint8_t>((GetTileWordValue(m.x / 128, m.z / 128, 0) >> 5) & 1);
    const Render::ShortVector here{m.x, m.y, m.z, 0};
    for (const uint8_t k : kDirectionOrder) {
        int32_t dx = 0, dz = 0;
        DirectionOffset(k, m.radius, &dx, &dz);
        const int32_t h = ProbeTerrainStep(here, dx, dz, 0);
        // Heights are stored in 16 bits, so a larger probe result is clamped rather than wrapped
        // to the other sign.
        area.heights[k] = static_cast<int16_t>(std::clamp(h, -32768, 32767));
        area.sharedStep[k] = h == kProbeBlocked ? 0 : static_cast<uint8_t>((g_LastProbedTileWord >> 5) & 1);
    }
    const int32_t motionState = m.motion & 7;
    // The rise that counts as a wall: 32 units while moving down in motion state 3, otherwise 64
    // or 96 by the model's selector. With feet at 0 and selector 0 the threshold is -64, so ground
    // at -64 is a wall and ground at -63 is not.
    const int32_t t = motionState == 3 && m.verticalSpeed > 0 ? m.y - 32 : m.wallHeightSelector == 0 ? m.y - 64 : m.y - 96;
    for (int k = 0; k < 8; ++k) {
        // Ground below the feet is raised to foot level, so a drop is never a wall and later rises
        // are measured from the feet.
        area.heights[k] = static_cast<int16_t>(std::min<int32_t>(area.heights[k], m.y));
        // A steep rise is no wall when the model's tile and the neighbour's both carry bit 5.
        if (t >= area.heights[k] && !(area.ownSharedStep != 0 && area.sharedStep[k] != 0)) {
            area.walls[k] = 1;
            m.terrainFlags |= kWallContact;
        }
    }
    if (motionState == 0) return t;
    // The front direction, kept inside 0..7 (a facing near a whole turn gives 8).
    const int32_t i = (((m.facing & 0xFFF) + 256) / 512) & 7;
    // Turns the delta into a rise, positive upward, counted from the facing direction.
    auto above = [&](int32_t k) { return -DirectionHeightDelta(area, i, k, m.y); };
    // A ledge rises 193 to 255 units in the three front directions and at most 192 in the other
    // five. Its front height is then set to foot level and the contact flag dropped, so
    // ClampMoveAgainstWalls does not push the model off it.
    bool ledge = true;
    for (int k = -1; k <= 1 && ledge; ++k) ledge = above(k) >= 193 && above(k) <= 255;
    for (int k = 2; k <= 6 && ledge; ++k) ledge = above(k) <= 192;
    if (ledge) {
        area.heights[static_cast<size_t>(i)] = m.y;
        area.walls[static_cast<size_t>(i)] = 0;
        m.terrainFlags &= ~kWallContact;
    }
    return i;
}

// Each wall pushes the model away from itself, up to 16 units per axis. A flat wall toward -z
// marks directions 7, 0 and 1: the x parts cancel and the push is (0, 16). Walls on opposite sides
// cancel out and leave that axis of the move as it was.
void ClampMoveAgainstWalls(ActorModel* model, TerrainMove* move) {
    if ((model->terrainFlags & kWallContact) == 0) return;
    static constexpr int8_t kPushX[8] = {0, 8, 16, 8, 0, -8, -16, -8}, kPushZ[8] = {16, 8, 0, -8, -16, -8, 0, 8};
    int32_t px = 0, pz = 0;
    for (int k = 0; k < 8; ++k) {
        if (Area().walls[static_cast<size_t>(k)] == 0) continue;
        px = std::clamp(px + kPushX[k], -16, 16);
        pz = std::clamp(pz + kPushZ[k], -16, 16);
    }
    // The part of the move that goes into the wall is removed first, or it would eat up the push:
    // dz = -10 against a push of 16 ends as 16, not 6.
    if (px != 0 && Sign(move->dx) == -Sign(px)) move->dx = 0;
    if (pz != 0 && Sign(move->dz) == -Sign(pz)) move->dz = 0;
    move->dx += px;
    move->dz += pz;
    model->moveRemainder = {0, 0, 0};
}

// Judges one target point for the model set in area.movedModel. The result is 255 for refused,
// otherwise the number of 64-unit steps it rises above the height stored for direction k. The
// point's y becomes the ground height only when it passes. The heights and both limits must be set
// before the call.
int32_t ProbeMoveTarget(Render::ShortVector* point, uint16_t* word, int32_t k) {
    TerrainProbeArea& area = Area();
    const ActorModel* m = area.movedModel;
    if (m == nullptr || (m->terrainFlags & kTerrainIgnored) != 0) return 0;
    const int32_t h = area.heights[static_cast<size_t>(k & 7)];
    const int32_t lim = area.stepDownLimit;
    const int32_t e = GetUpperFloorOffset(point->x, point->z);
    // The limit is negative and works here as headroom below an upper floor. With a height of 0
    // and a limit of -192, a floor at -100 refuses the point and one at -256 lets it through.
    if (e != 0 && h + lim < e) return 255;
    if (point->x < 0 || point->z < 0) return 255;
    // Collision cells are 32 units wide. The sign test comes first because a negative position
    // would give a negative cell index.
    const int32_t c = SampleCollisionGrid(point->x >> 5, point->z >> 5, 0);
    if (c == kGridNoData || (c & 0x80) != 0) return 255;
    int32_t g = ProbeTerrainStep(*point, 0, 0, 0);
    if (g == kProbeBlocked) return 255;
    // A rise of 384 units or more above the feet is refused whatever the direction's own height
    // is.
    if (g - m->y < -383) return 255;
    // Low byte the platform code, high byte the gimmick slot: platform 2 and slot 3 give 0x0302.
    // It is written before the last tests, so it means nothing when the result is 255.
    if (word != nullptr)
        *word = static_cast<uint16_t>((g_StandingPlatform & 0xFF) | (g_LastGimmickSlot & 0xFF) << 8);
    // The headroom is tested again from the ground actually found, then the rise against the step
    // limit, then the actors at that ground height.
    if ((e != 0 && lim < e - g) || g < h + area.stepUpLimit ||
        IsPointClearOfActors(m, {point->x, static_cast<int16_t>(g), point->z, 0}) == 0)
        return 255;
    point->y = static_cast<int16_t>(g);
    // Rounds up once the rise reaches 64: 63 gives 0, 64 gives 1 and 100 gives (100 + 63) / 64 =
    // 2. Level or lower ground gives 0.
    return g - h < -63 ? (h - g + 63) / 64 : 0;
}

namespace {

// One tested target. The count starts as 255, the refused value, and the point's y is a ground
// height only when the count is something else.
struct Probe {
    Render::ShortVector point;
    uint16_t word = 0;
    int32_t count = 255;
};

Probe ProbeAt(const ActorModel& m, int32_t x, int32_t z, int32_t k) {
    Probe p;
    p.point = {static_cast<int16_t>(x), m.y, static_cast<int16_t>(z), 0};
    p.count = ProbeMoveTarget(&p.point, &p.word, k);
    return p;
}

// Publishes a target that passed. Call it only once the neighbours have been checked too, since
// later ledge tests trust the record.
void Accept(const Probe& p, int32_t direction) {
    g_LastTerrainProbe = {p.point.x, p.point.y, p.point.z, p.word, static_cast<uint8_t>(direction & 7)};
}

// The target's rise above the model's feet in 64-unit steps, at least 1. The target's
// own count is measured from its direction's height, which already holds a rise it
// probed: the neighbours' counts are compared with this one.
int32_t RiseSteps(const ActorModel& m, const Probe& target) {
    // With feet at 0, a target at -130 gives 193 / 64 = 3. Level or lower targets give 1, so a
    // neighbour may still rise one step.
    return std::max(1, (m.y - target.point.y + 63) / 64);
}

// A move toward direction k passes when its target rises fewer than 4 steps and no
// neighbour rises more than it (maxNeighbour: the neighbours' ceiling, or -1 for "n").
bool AxisPasses(const ActorModel& m, int32_t tx, int32_t tz, int32_t k, int32_t maxNeighbour, Probe* out) {
    *out = ProbeAt(m, tx, tz, k);
    // Also catches 255, the refused value.
    if (out->count >= 4) return false;
    const int32_t n = RiseSteps(m, *out);
    for (const int32_t side : {k - 1, k + 1}) {
        int32_t ox = 0, oz = 0;
        DirectionOffset(k & 7, m.radius, &ox, &oz);
        int32_t sx = 0, sz = 0;
        DirectionOffset(side & 7, m.radius, &sx, &sz);
        // Taking off direction k's offset gives the model's centre after the move, and the side's
        // offset leads to the neighbouring edge point. At z = 1000 with dz = -10 and r = 100, the
        // target is 890, the centre 990 and both neighbours lie at z = 920.
        const Probe nb = ProbeAt(m, tx - ox + sx, tz - oz + sz, side & 7);
        if (nb.count > (maxNeighbour >= 0 ? maxNeighbour : n)) return false;
    }
    return true;
}

}  // namespace

// Tests a step and trims the move, but leaves the model's position to the caller. Results: 0 both
// axes stand, 1 only x is left, 2 only z is left, 3 refused. After a 3 the move may already hold a
// wall push, so it must not be applied.
int32_t MoveActorOnTerrain(ActorModel* model, TerrainMove* move, int32_t* steps, int32_t direct) {
    if (model == nullptr || move == nullptr) return 3;
    ActorModel& m = *model;
    TerrainProbeArea& area = Area();
    area.movedModel = model;
    // Last step's slide mark moves up one bit and the current one is cleared: 0x21 becomes 0x41.
    // This step can then tell whether the one before it was a corner slide.
    m.terrainFlags = static_cast<uint8_t>((m.terrainFlags & ~(kCornerSlideNow | kCornerSlideBefore)) |
                                          ((m.terrainFlags & kCornerSlideNow) << 1));
    const bool highReach = (m.reachFlags & 8) != 0;
    // Both limits are negative because up is negative, and ProbeMoveTarget reads them, so they are
    // set before the first probe.
    area.stepDownLimit = highReach ? -320 : -192;
    area.stepUpLimit = ((m.motion & 0x80) != 0 || highReach) ? -64 : -256;
    if (steps != nullptr) *steps = 0;
    bool actorTest = true;
    // Direct mode probes the target centre alone, without the radius, measured from the feet. If
    // that passes, walls and neighbours are not looked at. If it fails, the full test below runs
    // without the toward-actor test.
    if (direct != 0) {
        area.stepUpLimit = -256;
        m.terrainFlags &= ~(kTerrainTileUnusable | kWallContact);
        MarkTileUnder(m);
        area.stepDownLimit = 0;
        area.heights[0] = m.y;
        Probe p = ProbeAt(m, m.x + move->dx, m.z + move->dz, 0);
        if (p.count != 255) {
            Accept(p, 0);
            if (steps != nullptr) *steps = p.count > 0 ? 1 : 0;
            return 0;
        }
        area.stepDownLimit = highReach ? -320 : -192;
        actorTest = false;
    }
    // Must run before the target probes, because it rebuilds the touched list they consult.
    if (actorTest && IsMoveTowardActorFree(model, *move) == 0) return 3;
    const int32_t front = ProbeEightDirections(model, Diagonal(m.radius));
    (void)front;
    ClampMoveAgainstWalls(model, move);
    MarkTileUnder(m);
    // With terrain ignored or an unusable tile underfoot the move passes unprobed, and
    // g_LastTerrainProbe keeps its earlier target.
    if ((m.terrainFlags & kTerrainIgnored) != 0) return 0;

    const int32_t r = m.radius, d = Diagonal(r);
    // Read after the clamp, which may have zeroed or reversed either part.
    const int32_t dx = move->dx, dz = move->dz;
    if (dx == 0 && dz == 0) return 0;
    // A diagonal move probes its leading corner, then the two directions on either side of it. If
    // one of them rises more than the corner does, the diagonal is given up and each axis is tried
    // alone.
    if (dx != 0 && dz != 0) {
        const int32_t w = dx < 0 ? (dz < 0 ? 1 : 3) : (dz < 0 ? 7 : 5);
        const int32_t tx = m.x + dx + Sign(dx) * d, tz = m.z + dz + Sign(dz) * d;
        const Probe target = ProbeAt(m, tx, tz, w);
        if (target.count < 4) {
            const int32_t n = RiseSteps(m, target);
            bool keep = true;
            for (const int32_t k : {w - 2, w + 2, w - 1, w + 1}) {
                int32_t ox = 0, oz = 0;
                DirectionOffset(k & 7, r, &ox, &oz);
                if (ProbeAt(m, m.x + dx + ox, m.z + dz + oz, k & 7).count > n) {
                    keep = false;
                    break;
                }
            }
            if (keep) {
                Accept(target, w);
                if (steps != nullptr) *steps = target.count;
                return 0;
            }
        }
    }
    const int32_t xDir = dx < 0 ? 2 : 6, zDir = dz < 0 ? 0 : 4;
    const bool slidBefore = (m.terrainFlags & kCornerSlideBefore) != 0;
    // Gives -1 when this axis cannot be used, 0 when the whole move was along z, and 2 when the x
    // part had to be dropped.
    auto tryZ = [&]() -> int32_t {
        if (dz == 0) return -1;
        // Refuses to undo the last corner slide: after a slide toward 4, a move toward 0 is
        // skipped, which stops the model from swinging back and forth at a corner.
        if (slidBefore && (m.slideDirection & 7) == ((zDir + 4) & 7)) return -1;
        Probe p;
        if (!AxisPasses(m, m.x, m.z + dz + Sign(dz) * r, zDir, -1, &p)) return -1;
        Accept(p, zDir);
        if (steps != nullptr) *steps = p.count;
        move->dx = 0;
        return dx == 0 ? 0 : 2;
    };
    auto tryX = [&]() -> int32_t {
        if (dx == 0) return -1;
        if (slidBefore && (m.slideDirection & 7) == ((xDir + 4) & 7)) return -1;
        Probe p;
        // When x is what remains of a diagonal move, its neighbours may rise one step at most,
        // whatever the target's own rise.
        if (!AxisPasses(m, m.x + dx + Sign(dx) * r, m.z, xDir, dz == 0 ? -1 : 1, &p)) return -1;
        Accept(p, xDir);
        if (steps != nullptr) *steps = p.count;
        move->dz = 0;
        return dz == 0 ? 0 : 1;
    };
    // The larger part of the move is tried first and z wins a tie; the other axis is the fallback.
    int32_t result = std::abs(dz) >= std::abs(dx) ? tryZ() : tryX();
    if (result < 0) result = std::abs(dz) >= std::abs(dx) ? tryX() : tryZ();
    if (result >= 0) return result;

    // Corner slide: a single-axis push into an edge slides round it when one side is free.
    if ((m.motion & 7) != 0) return 3;
    const bool alongZ = std::abs(dz) >= std::abs(dx);
    const int32_t blocked = alongZ ? dz : dx;
    const int32_t half = r / 2;
    for (const int32_t side : {-1, 1}) {
        const int32_t sx = alongZ ? side * half : dx + Sign(dx) * r;
        const int32_t sz = alongZ ? dz + Sign(dz) * r : side * half;
        const int32_t k = alongZ ? (side < 0 ? 2 : 6) : (side < 0 ? 0 : 4);
        // The leading edge is probed half a radius to this side. If that is refused too, the
        // obstacle is no corner on this side.
        if (ProbeAt(m, m.x + sx, m.z + sz, alongZ ? zDir : xDir).count == 255) continue;
        // Half the blocked distance plus one, between 1 and half the radius: with r = 100 and dz =
        // 20 the slide is 11 units.
        const int32_t slide = side * std::max(1, std::min(half, std::abs(blocked) / 2 + 1));
        int32_t ox = 0, oz = 0;
        DirectionOffset(k, r, &ox, &oz);
        const int32_t nx = m.x + (alongZ ? slide : 0), nz = m.z + (alongZ ? 0 : slide);
        const Probe p = ProbeAt(m, nx + ox, nz + oz, k);
        // The side edge after the slide may rise one step at most.
        if (p.count == 255 || p.count > 1) continue;
        Accept(p, k);
        m.slideDirection = static_cast<uint8_t>(k & 7);
        m.terrainFlags |= kCornerSlideNow;
        if (alongZ) {
            move->dx = slide;
            move->dz = 0;
            return 1;
        }
        move->dz = slide;
        move->dx = 0;
        return 2;
    }
    return 3;
}

// Wraps the direction into 0 to 7 for negative sums as well: base 0 with k = -1 reads direction 7.
// A rise comes out negative.
int32_t DirectionHeightDelta(const TerrainProbeArea& area, int32_t base, int32_t k, int32_t y) {
    return area.heights[static_cast<size_t>(((base + k) % 8 + 8) % 8)] - y;
}

// Looks for walls in the five directions away from the model's edge, skipping the edge direction
// and its two neighbours. An edgeDirection of 1024 means direction 2, so 1, 2 and 3 are skipped.
// Motion is changed for the probe because a sliding model would report no walls, then put back;
// the shared walls and the contact flag keep the new results.
int32_t IsActorBlockedInFacing(ActorModel* model) {
    if (model == nullptr) return 0;
    ActorModel& m = *model;
    const uint8_t platform = m.platform, motion = m.motion;
    m.platform &= 0xF0;
    m.motion = static_cast<uint8_t>((m.motion & ~0x18) | 0x08);  // probed as walking, not sliding
    ProbeEightDirections(model, Diagonal(m.radius));
    m.platform = platform;
    m.motion = motion;
    const int32_t edge = (m.edgeDirection / 1024) * 2;
    for (int k = 0; k < 8; ++k) {
        const int32_t off = ((k - edge) % 8 + 8) % 8;
        if (off == 0 || off == 1 || off == 7) continue;
        if (Area().walls[static_cast<size_t>(k)] != 0) return 1;
    }
    return 0;
}

// Returns 1 at the first actor in the platform's way. An actor that is not sliding just blocks it.
// A sliding one, whether in the platform's path or riding it into a wall, is also thrown into a
// fall.
int32_t CheckPlatformAgainstActors(int32_t code, int32_t x, int32_t y, int32_t z) {
    for (int32_t id = 0; id < kActorModelCount; ++id) {
        ActorModel* m = GetActorModel(id);
        if (m == nullptr || (m->display & 1) != 0) continue;
        const bool riding = (m->platform & 0xF) == code;
        if (!riding) {
            const int32_t r = m->radius;
            const bool overlaps = m->x + r > x - 64 && m->x - r < x + 64 && m->z + r > z - 64 && m->z - r < z + 64;
            // The platform height must lie within the 288 units above the actor's feet; level with
            // the feet is already clear.
            if (!overlaps || y < m->y - 288 || y >= m->y) continue;
            if (!IsSliding(*m)) return 1;
        } else if (!IsSliding(*m) || IsActorBlockedInFacing(m) == 0) {
            continue;
        }
        // Knocked down: off the platform, falling.
        m->verticalSpeed = 0x30000;
        m->verticalAccumulator = 0;
        m->moveRemainder = {0, 0, 0};
        // Keeps the top three bits and sets motion state 3, which also ends the slide.
        m->motion = static_cast<uint8_t>((m->motion & 0xE0) | 3);
        m->state &= static_cast<uint8_t>(~0x40);
        m->platform &= 0xF0;
        return 1;
    }
    return 0;
}

// Finds the first listed platform over (x, z) whose height suits the kind, and returns its top or,
// for kinds 1 and 3, a level 96 units lower. With y = 0, kind 0 takes tops from -256 downward,
// kind 1 those above -256, kind 2 -128 to -1 and kind 3 -64 to -1. The platform's code, index + 2,
// is left in g_StandingPlatform, 0 when none fits.
int32_t FindPlatformSurface(int32_t x, int32_t y, int32_t z, int32_t kind) {
    PlatformTop tops[kMaxPlatformTops];
    const int32_t count = ListActivePlatforms(tops);
    g_StandingPlatform = 0;
    for (int32_t i = 0; i < count; ++i) {
        const PlatformTop& t = tops[i];
        // The upper bounds are excluded, so two platforms side by side never both claim a point on
        // their shared border.
        if (x < t.x - 64 || x >= t.x + 64 || z < t.z - 64 || z >= t.z + 64) continue;
        int32_t result = 0;
        switch (kind) {
            case 0: result = t.y >= y - 256 ? t.y : 0; break;
            case 1: result = t.y < y - 256 ? t.y + 96 : 0; break;
            case 2: result = y - 128 <= t.y && t.y < y ? t.y : 0; break;
            case 3: result = y - 64 <= t.y && t.y < y ? t.y + 96 : 0; break;
            default: break;
        }
        if (result != 0) {
            g_StandingPlatform = t.index + 2;
            return result;
        }
    }
    return 0;
}

// Unlike FindPlatformSurface, both borders count as near. A code not among the active platforms
// gives 0.
int32_t IsNearPlatform(int32_t code, int32_t x, int32_t z) {
    PlatformTop tops[kMaxPlatformTops];
    const int32_t count = ListActivePlatforms(tops);
    for (int32_t i = 0; i < count; ++i)
        if (tops[i].index + 2 == code) return std::abs(x - tops[i].x) <= 64 && std::abs(z - tops[i].z) <= 64 ? 1 : 0;
    return 0;
}

// Puts resting actors 1 to 15 on the floor or on a gimmick at exactly their x and z; actor 0 is
// left alone.
void SettleActorsOntoGimmicks() {
    for (int32_t id = 1; id <= 15; ++id) {
        ActorModel* m = GetActorModel(id);
        if (m == nullptr || (m->motion & 7) != 0 || (m->motion & 0x20) != 0) continue;
        const int32_t layer = (m->tilePosition >> 8) & 0xFF;
        if (layer > 1) continue;
        // Extends a 15-bit height to a signed one: 0x7FC0 becomes 0x3FC0 - 0x4000 = -64.
        int32_t y = ((GetSmoothedFloorHeight(m->x, m->z) & 0x7FFF) ^ 0x4000) - 0x4000;
        for (const Gimmick* g : g_GimmickTable)
            if (g != nullptr && g->present != 0 && g->x == m->x && g->z == m->z) y = std::min(y, g->y - 128);
        m->y = static_cast<int16_t>(y);
    }
}

// Probes both ways along the ledge from the last accepted target, so a move must have passed just
// before. A rise of 64 or more on either side refuses it, while lower ground does not.
int32_t IsLedgeWideEnough(const ActorModel* model) {
    if (model == nullptr) return 0;
    const int32_t d = Diagonal(model->radius);
    const Render::ShortVector p{g_LastTerrainProbe.x, g_LastTerrainProbe.y, g_LastTerrainProbe.z, 0};
    const bool alongZ = (g_LastTerrainProbe.direction & 2) != 0;
    for (const int32_t s : {-d, d}) {
        const int32_t g = ProbeTerrainStep(p, alongZ ? 0 : s, alongZ ? s : 0, 1);
        if (g - p.y < -63) return 0;
    }
    return 1;
}

// Tries the step from 236 units higher and reports whether the model could stand there. On success
// g_LastTerrainProbe keeps the ledge target for the caller; on failure the earlier one returns. A
// climbLimit of 0 means no limit.
int32_t TryClimbLedge(ActorModel* model, TerrainMove* move, TerrainMove* out) {
    if (model == nullptr || move == nullptr) return 0;
    ActorModel& m = *model;
    if (g_LastTerrainProbe.y >= m.climbLimit && m.climbLimit != 0) return 0;
    const ActorModel saved = m;
    const TerrainMove savedMove = *move;
    const LastTerrainProbe savedProbe = g_LastTerrainProbe;
    TerrainMove probe{0, move->dy - 236, move->dz};
    m.y = static_cast<int16_t>(m.y + probe.dy);
    m.z = static_cast<int16_t>(m.z + move->dz);
    // As a slider the model gets flat heights at its raised position and no walls, so the face of
    // the ledge does not push it back.
    m.motion = static_cast<uint8_t>((m.motion & ~0x18) | kPathSliding);
    int32_t steps = 0;
    const int32_t result = MoveActorOnTerrain(model, &probe, &steps, 0);
    int32_t ok = result != 3 && (m.terrainFlags & kCornerSlideNow) == 0 && steps <= 4 ? 1 : 0;
    if (ok != 0) ok = IsLedgeWideEnough(model);
    if (out != nullptr) *out = probe;
    // Position, motion and flags come back whatever the answer.
    m.x = saved.x, m.y = saved.y, m.z = saved.z;
    m.motion = saved.motion;
    m.state = saved.state;
    m.terrainFlags = saved.terrainFlags;
    *move = savedMove;
    if (ok == 0) g_LastTerrainProbe = savedProbe;
    return ok;
}

// Works out the shift that lines the model's leading side up with a tile or half-tile border, then
// probes for walls there. The model is put back and the correction is left for the caller. It uses
// the direction of the last accepted target.
int32_t AlignActorToEdge(ActorModel* model, TerrainMove* correction) {
    if (model == nullptr || correction == nullptr) return 0;
    ActorModel& m = *model;
    const int32_t direction = g_LastTerrainProbe.direction & 7;
    m.edgeDirection = static_cast<uint16_t>((direction / 2) * 1024);
    const bool alongZ = (direction & 2) == 0;  // the edge axis the move crosses
    *correction = {0, 8, 0};
    const int32_t pos = alongZ ? m.z : m.x;
    // Distance from the leading side to the tile's border. Direction 4, z = 1060 and radius 40
    // give 127 - (1100 & 127) = 51; being over 32, it is folded by 64 to -13, the nearer half-tile
    // border.
    const int32_t edge = 127 * (direction >= 4 ? 1 : 0) - ((pos + (direction >= 4 ? m.radius : -m.radius)) & 127);
    (alongZ ? correction->dz : correction->dx) = edge;
    for (int32_t* c : {&correction->dx, &correction->dz})
        if (*c < -32 || *c > 32) *c += *c < 0 ? 64 : -64;
    // The unsigned comparison takes in every negative speed, so a model moving upward gets 20
    // instead of 8.
    if (static_cast<uint32_t>(m.verticalSpeed) >= 0x10000000u) correction->dy = 20;
    const int16_t x = m.x, y = m.y, z = m.z;
    const uint8_t platform = m.platform;
    m.x = static_cast<int16_t>(x + correction->dx);
    m.y = static_cast<int16_t>(y + correction->dy);
    m.z = static_cast<int16_t>(z + correction->dz);
    m.platform &= 0xF0;
    ProbeEightDirections(model, Diagonal(m.radius));
    const bool wall = (m.terrainFlags & kWallContact) != 0;
    m.x = x, m.y = y, m.z = z;
    m.platform = platform;
    m.terrainFlags &= ~kWallContact;
    return wall ? 0 : 1;
}

}  // namespace OV::Game
