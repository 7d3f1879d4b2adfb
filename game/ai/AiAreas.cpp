/*
 * Gets an actor from one navigation area of the room grid to another, and gives gap tiles the
 * floor height of their bank. StartAiNavigation compares the area under the actor with the area of
 * its destination; when they differ, PlanAiAreaTransition reads a route word with up to two
 * crossing points. It returns either an intent to issue at once, or 6 after settling on the tile
 * to walk to in destinationTile. Gate crossings also depend on where the moving platforms stand at
 * that moment and on the room's event bits, which serve as claims between actors.
 */
#include "game/ai/AiAreas.h"

#include "game/ai/AiCommands.h"
#include "game/ai/AiHeights.h"
#include "game/ai/AiLocomotion.h"
#include "game/ai/AiNavigation.h"
#include "game/ai/RoomAi.h"
#include "game/field/Mechanisms.h"
#include "game/field/Terrain.h"
#include "game/field/TileOccupancy.h"
#include "render/gte/Geometry.h"

#include <algorithm>

namespace OV::Game {

std::array<uint8_t, 4> g_AiRouteStepDirections = {0, 2, 4, 6};

namespace {

constexpr int32_t kMaxListedPlatforms = 13;

// Gate words keep x in bits 0 to 4 and z in bits 5 to 9, the reverse of the route points read by
// ParsePoint.
uint32_t GateWordTile(uint16_t word) { return PackTile(word & 31, (word >> 5) & 31); }

// A missing grid or an off-grid tile is fatal here, whereas GimmicksOn answers 0 for the same
// input.
uint16_t NavCellOf(uint32_t tile) {
    const NavTileGrid* grid = g_RoomAiHeader.navigation;
    const int32_t x = PackedTileX(tile), z = PackedTileZ(tile);
    if (grid == nullptr || x > 31 || z > 31) FatalAiErrorf("AI navigation tile (%d,%d) is out of bounds", x, z);
    return grid->cells[z][x];
}

int32_t AreaOf(uint32_t tile) { return NavCellOf(tile) & kNavAreaMask; }

int32_t GimmicksOn(uint32_t tile) {
    const GimmickOccupancyGrid* grid = g_RoomAiHeader.occupancy;
    const int32_t x = PackedTileX(tile), z = PackedTileZ(tile);
    if (grid == nullptr || x > 31 || z > 31) return 0;
    return (grid->cells[z][x] >> 10) & 7;
}

// Whether listed platform `platform` stands on the gate word's tile (only listed
// entries count).
bool PlatformStandsOn(const std::array<PlatformTop, kMaxListedPlatforms>& tops, int32_t count, int32_t platform,
                      uint16_t gateWord) {
    const uint32_t tile = GateWordTile(gateWord);
    for (int32_t i = 0; i < count; ++i)
        if (tops[i].index == platform && SameTile(PackTile(tops[i].x >> 7, tops[i].z >> 7), tile)) return true;
    return false;
}

// One half of a route word: the tile to stand on and how to cross from it. directionIndex selects
// an entry of g_AiRouteStepDirections and is not itself a direction.
struct RoutePoint {
    bool present;
    uint32_t tile;
    bool gate;
    int32_t directionIndex;
    int32_t jump;  // length - 1
    bool unavailable;
};

// Point 0 is the low half of the word, point 1 the high half. For example 0x28a7 gives x 5, z 7,
// no gate, direction index 1 and jump 1, which is a crossing of two tiles. Presence is judged by
// the x and direction bits alone.
RoutePoint ParsePoint(uint32_t w, int32_t which) {
    const uint32_t v = which == 0 ? (w & 0xffff) : (w >> 16);
    return {(v & 0x1be0) != 0,
            PackTile((v >> 5) & 31, v & 31),
            (v & (1u << 10)) != 0,
            static_cast<int32_t>((v >> 11) & 3),
            static_cast<int32_t>((v >> 13) & 3),
            (v & (1u << 15)) != 0};
}

// Faces the command target if that actor has a state, otherwise the centre of the tile: tile x 5
// gives 5 * 128 + 64 = 704. Used both to wait and to face a blocked crossing.
int32_t TurnToward(AiActorState* s, uint32_t tile) {
    const AiActorState* target = s->commandTargetId < kAiActorCount ? g_RoomAiHeader.actorStates[s->commandTargetId] : nullptr;
    if (target != nullptr) {
        s->targetX = target->x;
        s->targetZ = target->z;
    } else {
        s->targetX = PackedTileX(tile) * 128 + 64;
        s->targetZ = PackedTileZ(tile) * 128 + 64;
    }
    s->turnTarget = static_cast<uint16_t>(Render::Atan2Fixed(s->x - s->targetX, s->z - s->targetZ) & 0xfff);
    s->turnRate = s->defaultTurnRate;
    return kIntentTurn;
}

// Boards a platform from the gate under the actor. Gates come in pairs, so gate 5 belongs to
// platform 2, whose event bit and layer number are 2 + 2 = 4. A set bit means the platform is
// claimed, and the actor then turns and waits.
int32_t CrossByGate(AiActorState* s) {
    const int32_t k = FindRouteGate(0, s->tileWord, 1);
    if (k >= 0 && GetPlatformLink(k / 2) != -1) {
        const int32_t c = k / 2 + 2;
        const RoomAiState* room = g_RoomAiHeader.room;
        if (room != nullptr && ((room->eventMask >> c) & 1) == 0) {
            s->routeGateInUse = static_cast<uint8_t>(c);
            // Actor 0 respects a claim but does not make one.
            if (s->actorId != 0) SetRoomAiEventBit(c);
            uint32_t partner = 0;
            GetRouteGatePartner(s->tileWord & kPackedTileMask, &partner);
            // Byte 1 of gateEntry holds the platform index from 0, while byte 1 of reservedTile
            // below holds that index plus 2.
            s->gateEntry = static_cast<int32_t>(partner);
            s->reservedTile = (s->tileWord & kPackedTileMask) | static_cast<uint32_t>(c) << 8;
            return kIntentStep;
        }
    }
    return TurnToward(s, s->tileWord);
}

// The crossing from a point the actor stands on; -1 to go on with the next rule.
int32_t CrossAtPoint(AiActorState* s, const RoutePoint& p) {
    if (p.gate) return p.unavailable ? -1 : CrossByGate(s);
    const int32_t direction = g_AiRouteStepDirections[p.directionIndex] & 7;
    if (p.jump == 0) {
        const uint32_t m = AiNeighbourTile(s->tileWord, direction) & kPackedTileMask;
        // For a single step, a tile that is not free ends the plan with a turn; the longer jump
        // below treats 0 and negative answers differently.
        if (IsAiTileFree(s, m) <= 0) return TurnToward(s, m);
        const uint8_t cell = *GetDirectionCell(PackedTileX(s->tileWord), PackedTileZ(s->tileWord));
        // Plain walking needs a tile without gimmicks and a clear bit for this direction in the
        // direction cell; otherwise the tile is reserved and crossed as a step.
        if (GimmicksOn(m) == 0 && ((cell >> direction) & 1) == 0) {
            s->moveDirection = static_cast<uint16_t>(direction);
            return kIntentWalkDirection;
        }
        s->reservedTile = m;
        return kIntentStep;
    }
    // These two writes stay in place even when the jump is refused with -1 and the caller goes on
    // to its next rule.
    s->allowedArea = static_cast<uint8_t>(AreaOf(s->tileWord));
    s->destinationFilter = 0;
    int32_t dx, dz;
    GetAiDirectionSteps(direction, &dx, &dz);
    // The landing tile is jump + 1 tiles away: jump 1 from x 5 with dx 1 lands on x 7.
    const uint32_t m = PackTile(PackedTileX(s->tileWord) + (p.jump + 1) * dx, PackedTileZ(s->tileWord) + (p.jump + 1) * dz);
    const int32_t free = IsAiTileFree(s, m);
    if (free < 0) return TurnToward(s, m);
    if (free > 0) {
        s->reservedTile = m;
        return kIntentStep;
    }
    return -1;
}

}  // namespace

// A special route takes over completely. Otherwise an actor already in the right area, or one told
// 6 by the planner, ends in the directional move at the bottom.
void StartAiNavigation(AiActorState* s) {
    s->directApproach = 0;
    s->destinationFilter = 1;
    if (s->specialRoute != 0) {
        FollowAiSpecialRoute(s);
        return;
    }
    const int32_t a = AreaOf(s->tileWord), b = AreaOf(s->destinationTile);
    if (a != b) {
        if (s->areaChange != 0) {
            const int32_t r = PlanAiAreaTransition(s, a, b);
            if (r != 6) {
                ResetAiMovementCooldown(s);
                // Eight directions of 512 make the full turn of 4096, so direction 2 becomes
                // heading 1024.
                if (r == kIntentWalkDirection)
                    StartAiDirectionalMove(s, s->moveDirection * 512);
                else
                    IssueAiActorCommand(s, r);
                return;
            }
            // The planner may have replaced destinationTile, so the target point must be derived
            // again before the heading is taken.
            s->targetX = PackedTileX(s->destinationTile) * 128 + 64;
            s->targetZ = PackedTileZ(s->destinationTile) * 128 + 64;
            // If the tile to walk to still lies in another area, there is no crossing point to
            // reach on this side, and the actor is marked stuck.
            if (AreaOf(s->destinationTile) != a) {
                s->stuck = 1;
                g_RoomAiHeader.passableTested = 0;
            }
        } else {
            s->stuck = 1;
            g_RoomAiHeader.passableTested = 0;
        }
    }
    MoveAiDirectional(s, Render::Atan2Fixed(s->x - s->targetX, s->z - s->targetZ) & 0xfff, 0);
}

// The route word is found by area pair: from area 3 to area 5 it is word 3 + 16 * 5 = 83. An
// absent first point means no route, and the destination is left alone.
int32_t PlanAiAreaTransition(AiActorState* s, int32_t ownArea, int32_t destinationArea) {
    const uint32_t w = ReadRouteWord((ownArea & 15) + 16 * (destinationArea & 15));
    const RoutePoint p1 = ParsePoint(w, 0), p2 = ParsePoint(w, 1);
    if (!p1.present) return 6;
    s->allowedArea = static_cast<uint8_t>(destinationArea);
    const uint32_t own = s->tileWord & kPackedTileMask;
    // A crossing is tried only from the exact tile of a point; -1 passes on to the second point
    // and then to the choice of where to walk.
    if (SameTile(own, p1.tile))
        if (const int32_t r = CrossAtPoint(s, p1); r >= 0) return r;
    if (p2.present && SameTile(own, p2.tile))
        if (const int32_t r = CrossAtPoint(s, p2); r >= 0) return r;

    const auto ownAreaCopy = [&] { s->allowedArea = static_cast<uint8_t>(ownArea); };
    uint32_t chosen;
    const bool p1Closed = p1.gate && p1.unavailable;
    if (!p1Closed) {
        // Gimmicks on either point send the actor to the other one. If that is absent or occupied
        // too, the actor is kept to its own area.
        if (GimmicksOn(p1.tile) != 0 || (p2.present && GimmicksOn(p2.tile) != 0)) {
            const bool takeSecond = GimmicksOn(p1.tile) != 0;
            const RoutePoint& other = takeSecond ? p2 : p1;
            if (!other.present || GimmicksOn(other.tile) != 0) ownAreaCopy();
            s->destinationTile = other.present ? other.tile : p1.tile;
            return 6;
        }
        if (!p2.present)
            chosen = p1.tile;
        else
            chosen = AiTileDistanceSq(own, p1.tile) < AiTileDistanceSq(own, p2.tile) ? p1.tile : p2.tile;
    } else {
        // With the first gate closed, only a usable second point can help; otherwise the actor
        // stays in its own area.
        if (!p2.present || (p2.gate && p2.unavailable)) {
            ownAreaCopy();
            return 6;
        }
        chosen = p2.tile;
    }
    s->destinationTile = chosen;
    // The actor already stands on the chosen point but could not cross, so it turns and waits
    // instead of walking to its own tile.
    if (SameTile(chosen, own)) return TurnToward(s, chosen);
    return 6;
}

// nearSide selects which end of the gate is compared with the tile. Either way the gate counts
// only while its own platform stands at the platform end; -1 means no such gate.
int32_t FindRouteGate(uint32_t, uint32_t tile, int32_t nearSide) {
    if (g_RoomAiRouteGates == nullptr) return -1;
    std::array<PlatformTop, kMaxListedPlatforms> tops{};
    int32_t count = ListActivePlatforms(tops.data());
    count = std::clamp(count, 0, kMaxListedPlatforms);
    for (int32_t k = 0; k < 8; ++k) {
        const uint16_t nearWord = ReadRouteGateWord(k, 0), platformWord = ReadRouteGateWord(k, 1);
        const uint32_t match = nearSide != 0 ? GateWordTile(nearWord) : GateWordTile(platformWord);
        if (SameTile(match, tile) && PlatformStandsOn(tops, count, k / 2, platformWord)) return k;
    }
    return -1;
}

// Finds the platform end of the other gate in the pair: entering at gate 4 gives gate 5 with
// platform index 2. An entry tile that matches no gate comes back unchanged.
void GetRouteGatePartner(uint32_t entryTile, uint32_t* out) {
    for (int32_t k = 0; k < 8; ++k) {
        if (!SameTile(GateWordTile(ReadRouteGateWord(k, 0)), entryTile)) continue;
        const int32_t p = (k & 1) != 0 ? k - 1 : k + 1;
        *out = GateWordTile(ReadRouteGateWord(p, 1)) | static_cast<uint32_t>(p / 2) << 8;
        return;
    }
    *out = entryTile;
}

void GetRouteGateExit(int32_t platform, int32_t x, int32_t z, uint32_t* out) {
    const int32_t i = platform & 3;
    // Platform positions carry 12 fraction bits, and a tile is 128 units, hence the shift by 12 +
    // 7 = 19.
    const uint32_t tile = PackTile(x >> 19, z >> 19);
    // The first gate of the pair is the default when the platform stands at neither end.
    int32_t g = 2 * i;
    if (!SameTile(GateWordTile(ReadRouteGateWord(g, 1)), tile) &&
        SameTile(GateWordTile(ReadRouteGateWord(g + 1, 1)), tile))
        g = 2 * i + 1;
    *out = GateWordTile(ReadRouteGateWord(g, 0));
}

// Bit 15 marks a point as used. The distance includes height, equal distances keep the earlier
// point, and out is not written when no point is used.
void FindNearestSpecialPoint(AiActorState* s, uint32_t* out) {
    const GimmickOccupancyGrid* grid = g_GimmickOccupancyGrid;
    bool found = false;
    uint64_t best = 0;
    for (int32_t i = 0; i < 8; ++i) {
        const uint16_t point = ReadSpecialPoint(i);
        if ((point & 0x8000) == 0) continue;
        const int32_t px = point & 31, pz = (point >> 5) & 31;
        if (grid == nullptr) FatalAiErrorf("Terrain height requires a grid and valid tile (%d,%d)", px, pz);
        const int64_t dx = px * 128 + 64 - s->x, dz = pz * 128 + 64 - s->z;
        const int64_t dy = AiHeightWord15(grid->cells[pz][px]) - s->y;
        const uint64_t d = static_cast<uint64_t>(dx * dx + dy * dy + dz * dz);
        if (!found || d < best) {
            found = true;
            best = d;
            *out = PackTile(px, pz);
        }
    }
}

namespace {

// Off-grid tiles answer false, which is what stops the flood fill at the edges. Callers must have
// checked both grids.
bool UnfilledGap(int32_t x, int32_t z) {
    if (x < 0 || x > 31 || z < 0 || z > 31) return false;
    return (g_NavTileGrid->cells[z][x] & kNavGap) != 0 && (g_GimmickOccupancyGrid->cells[z][x] & kOccupancyFilled) == 0;
}

// The bank of a gap tile: the first cardinal neighbour that is plain ground.
bool FindBank(int32_t x, int32_t z, int32_t* bx, int32_t* bz) {
    for (int32_t d = 0; d < 8; d += 2) {
        int32_t dx, dz;
        GetAiDirectionSteps(d, &dx, &dz);
        const int32_t nx = x + dx, nz = z + dz;
        if (nx < 0 || nx > 31 || nz < 0 || nz > 31) continue;
        if ((g_NavTileGrid->cells[nz][nx] & 0x70) != 0) continue;
        *bx = nx;
        *bz = nz;
        return true;
    }
    return false;
}

}  // namespace

// Floods a connected gap with one height in units of 64. The first tile is written without testing
// that it is a gap, so the caller must choose it.
void FillAiGapHeight(int32_t x, int32_t z, int32_t v) {
    if (g_NavTileGrid == nullptr || g_GimmickOccupancyGrid == nullptr) return;
    while (true) {
        if (x < 0 || x > 31 || z < 0 || z > 31) return;
        uint16_t& cell = g_GimmickOccupancyGrid->cells[z][x];
        // The filled flag must be set before the neighbours are visited, since it keeps the fill
        // from returning to this tile.
        cell = static_cast<uint16_t>((cell & ~kOccupancyHeightMask) | (v & kOccupancyHeightMask) | kOccupancyFilled);
        for (int32_t d = 0; d <= 4; d += 2) {
            int32_t dx, dz;
            GetAiDirectionSteps(d, &dx, &dz);
            if (UnfilledGap(x + dx, z + dz)) FillAiGapHeight(x + dx, z + dz, v);
        }
        int32_t dx, dz;
        GetAiDirectionSteps(6, &dx, &dz);
        // The last direction is followed by looping rather than by a call, which saves stack depth
        // on long runs.
        if (!UnfilledGap(x + dx, z + dz)) return;
        x += dx;
        z += dz;
    }
}

// Gives the bank height in units of 64, so 448 becomes 7; -1 also stands for a tile with no bank.
int32_t GetGapBankHeight(int32_t x, int32_t z) {
    int32_t bx, bz;
    if (g_NavTileGrid == nullptr || !FindBank(x, z, &bx, &bz)) return -1;
    return static_cast<int16_t>(GetFloorHeight(bx * 128 + 64, bz * 128 + 64)) >> 6;
}

// The first gap tile in row order with a bank of height 0 or more sets the height for its whole
// connected gap; the rest are then skipped as filled.
void BuildAiSpecialTerrain() {
    if (g_NavTileGrid == nullptr || g_GimmickOccupancyGrid == nullptr) return;
    for (int32_t z = 0; z < kAiGridSize; ++z)
        for (int32_t x = 0; x < kAiGridSize; ++x) {
            if (!UnfilledGap(x, z)) continue;
            int32_t bx, bz;
            if (!FindBank(x, z, &bx, &bz)) continue;
            const int32_t h = static_cast<int16_t>(GetFloorHeight(bx * 128 + 64, bz * 128 + 64));
            if (h >= 0) FillAiGapHeight(x, z, h >> 6);
        }
}

int32_t SetAiAllowedAreaFromTile(AiActorState* s, uint32_t tile) {
    s->allowedArea = static_cast<uint8_t>(AreaOf(tile));
    return 6;
}

}  // namespace OV::Game
