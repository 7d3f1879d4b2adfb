#include "game/field/Crates.h"

#include "core/Log.h"
#include "game/base/InGameState.h"
#include "game/field/Actors.h"
#include "game/field/Locomotion.h"
#include "game/field/Terrain.h"
#include "game/field/TileOccupancy.h"
#include "game/sound/SfxVoiceGroups.h"

#include <algorithm>
#include <cstdlib>

namespace OV::Game {

CratePushState g_CratePush{};

namespace {

constexpr int32_t kPushStep = 8;  // units a step while pushed
constexpr uint32_t kCrateSoundGroup = 126;

int32_t IndexOf(const Gimmick* g) {
    for (int32_t i = 0; i < kGimmickCount; ++i)
        if (g_GimmickTable[static_cast<size_t>(i)] == g) return i;
    return -1;
}

int32_t FloorAt(int32_t x, int32_t z) { return FloorHeightToY(GetFloorHeight(x, z)); }

void PlayAt(const Gimmick& g, int32_t sound) {
    Audio::PlaySfxAtPosition(kCrateSoundGroup, sound, Render::ShortVector{g.x, g.y, g.z, 0});
}

// The gimmick at rest on a tile, other than `self`, whose top is the highest.
Gimmick* TopOfTile(int32_t tileX, int32_t tileZ, const Gimmick* self, int32_t* index) {
    Gimmick* best = nullptr;
    for (int32_t i = 0; i < kGimmickCount; ++i) {
        Gimmick* o = g_GimmickTable[static_cast<size_t>(i)];
        if (o == nullptr || o == self || o->present == 0 || o->motionState != 0 || o->tileX != tileX || o->tileZ != tileZ)
            continue;
        if (best == nullptr || o->y < best->y) {
            best = o;
            *index = i;
        }
    }
    return best;
}

// Moves every gimmick resting on this one by the same change, along the stack.
void CarryStack(const Gimmick* base, int32_t dx, int32_t dy, int32_t dz, bool release) {
    int32_t index = IndexOf(base);
    for (int32_t step = 0; index >= 0; ++step) {
        if (step >= kActorModelCount) {
            Core::LogFormat(Core::LogLevel::Warn, "gimmick", "stack above slot={} loops; carried no further", IndexOf(base));
            return;
        }
        int32_t above = -1;
        for (int32_t i = 0; i < kGimmickCount; ++i) {
            Gimmick* o = g_GimmickTable[static_cast<size_t>(i)];
            if (o == nullptr || o->present == 0 || o->restsOn != index) continue;
            o->x = static_cast<int16_t>(o->x + dx);
            o->y = static_cast<int16_t>(o->y + dy);
            o->z = static_cast<int16_t>(o->z + dz);
            if (release) o->restsOn = static_cast<int8_t>(index);
            above = i;
            break;
        }
        index = above;
    }
}

void Land(Gimmick& g) {
    const int32_t tileX = g.x / 128, tileZ = g.z / 128;
    int32_t below = -1;
    Gimmick* under = TopOfTile(tileX, tileZ, &g, &below);
    const int32_t floor = FloorAt(g.x, g.z);
    const int32_t support = under != nullptr ? std::min(floor, under->y - kCrateHeight) : floor;
    if (g.y < support) {
        g.fallVelocity = static_cast<int16_t>(g.fallVelocity + 3);
        const int32_t y = std::min<int32_t>(g.y + g.fallVelocity, support);
        CarryStack(&g, 0, y - g.y, 0, false);
        g.y = static_cast<int16_t>(y);
        g.motionState = kGimmickFalling;
        if (g.y < support) return;
    }
    g.fallVelocity = 0;
    g.tileX = static_cast<uint8_t>(tileX);
    g.tileZ = static_cast<uint8_t>(tileZ);
    const uint16_t before = g.motionState;
    if (under != nullptr) {
        const bool sameKind = (g.flags & 7) > 4 && (under->stackKind & 7) == (g.stackKind & 7);
        if (sameKind) {
            g.restsOn = static_cast<int8_t>(below);
            g.flags += 32;
            g.motionState = kGimmickStacking;
            PlayAt(g, 48);
            return;
        }
        g.restsOn = -1;
        g.motionState = kGimmickAtRest;
        PlayAt(g, 49);
        return;
    }
    g.restsOn = -1;
    if ((g.flags & 7) == 1) {
        // A counting crate (kind 1) counts its landings down and settles at 1.
        uint32_t countdown = (g.flags >> 8) & 0xFF;
        if (countdown > 1) {
            --countdown;
            g.flags = (g.flags & ~0xFF00u) | countdown << 8;
        }
        if (countdown == 1) {
            g.motionState = kGimmickSettleCountdown;
            PlayAt(g, 48);
            return;
        }
    }
    g.motionState = before == kGimmickPushed ? kGimmickSettleAfterPush : kGimmickAtRest;
    PlayAt(g, 48);
}

}  // namespace

bool IsGimmickTileFree(int32_t tileX, int32_t tileZ, int32_t height) {
    const RoomTileWord* word = GetTileWord(tileX, tileZ, 0);
    if (word == nullptr || ((ReadTileWord(word) & kTileShapeMask) >> kTileShapeShift) == kTileShapeBlocked) return false;
    int32_t index = -1;
    if (TopOfTile(tileX, tileZ, nullptr, &index) != nullptr) return false;
    return FindActorAtTile(tileX, tileZ, height, 0) == nullptr;
}

int32_t FindGimmickAhead(int32_t actor) {
    ObjectPosition here{};
    if (GetObjectPosition(actor, &here) != 0) return -1;
    int32_t tile[2] = {};
    GetFacingTile(here, GetActorFacing(actor), tile);
    for (int32_t i = 0; i < kGimmickCount; ++i) {
        const Gimmick* g = g_GimmickTable[static_cast<size_t>(i)];
        if (g == nullptr || g->present == 0 || g->motionState != 0 || g->carrier >= 0) continue;
        if (g->tileX == tile[0] && g->tileZ == tile[1] && std::abs(g->y - here.y) <= 63) return i;
    }
    return -1;
}

void PushGimmick(int32_t actor) {
    const int32_t i = FindGimmickAhead(actor);
    if (i < 0) return;
    Gimmick& g = *g_GimmickTable[static_cast<size_t>(i)];
    g.pushDirection = static_cast<uint8_t>(FacingDirection(GetActorFacing(actor)));
    g.motionState = kGimmickPushed;
    g.moveRemainder = {0, 0, 0};
    g_CratePush = {i, true};
}

int32_t CountMovingGimmicks() {
    int32_t n = 0;
    for (const Gimmick* g : g_GimmickTable)
        if (g != nullptr && g->present != 0 && g->motionState != 0) ++n;
    return n;
}

int32_t FindGimmickAtTile(int32_t tileX, int32_t tileZ) {
    int32_t found = -1;
    for (int32_t i = 0; i < kGimmickCount; ++i) {
        const Gimmick* g = g_GimmickTable[static_cast<size_t>(i)];
        if (g == nullptr || g->present == 0 || g->carrier >= 0 || g->tileX != tileX || g->tileZ != tileZ) continue;
        if (found < 0 || g->y > g_GimmickTable[static_cast<size_t>(found)]->y) found = i;
    }
    return found;
}

void UpdateGimmickMotion(Gimmick* gimmick, int32_t steps) {
    if (gimmick == nullptr) return;
    Gimmick& g = *gimmick;
    if (g.delay > 0) {
        --g.delay;
        return;
    }
    if (g.rotationCounter > 0) {
        for (size_t a = 0; a < 3; ++a) {
            const int32_t d = g.rotationRemainder[a] / g.rotationCounter;
            g.rotation[a] = static_cast<int16_t>((g.rotation[a] + d) & 0xFFF);
            g.rotationRemainder[a] = static_cast<int16_t>(g.rotationRemainder[a] - d);
        }
        --g.rotationCounter;
    }
    for (int32_t s = 0; s < std::max(1, steps); ++s) {
        switch (g.motionState) {
            case kGimmickAtRest: return;
            case kGimmickSettle:
            case kGimmickSettleCountdown:
            case kGimmickSettleAfterPush:
            case kGimmickSettleCarry:
            case kGimmickStacking:
                if (g.motionState == kGimmickStacking) {
                    // A gimmick stacked onto another counts twice on its tile.
                    AddGimmickOccupancy(&g);
                    AddGimmickOccupancy(&g);
                    ReleaseTileReservation(g.tileX, g.tileZ);
                }
                g.motionState = kGimmickAtRest;
                if (g_CratePush.pushedGimmick == IndexOf(&g)) g_CratePush.pushedGimmick = -1;
                return;
            case kGimmickSettleLand:
            case kGimmickFalling: Land(g); break;
            case kGimmickPushed: {
                const int32_t dir = g.pushDirection & 3;
                const int32_t sign = dir >= 2 ? 1 : -1;
                const bool alongX = (dir & 1) != 0;
                if (g.moveRemainder[0] == 0 && g.moveRemainder[2] == 0) {
                    // At a tile centre: one tile further while that tile is free and level.
                    const int32_t nx = g.x + (alongX ? sign * 128 : 0), nz = g.z + (alongX ? 0 : sign * 128);
                    if (nx < 0 || nz < 0 || !IsGimmickTileFree(nx / 128, nz / 128, g.y) || FloorAt(nx, nz) != g.y) {
                        g.motionState = kGimmickSettleAfterPush;
                        g_CratePush.pushedGimmick = -1;
                        return;
                    }
                    g.tileX = g.tileZ = 255;
                    (alongX ? g.moveRemainder[0] : g.moveRemainder[2]) = static_cast<int16_t>(sign * 128);
                }
                const int32_t dx = alongX ? sign * kPushStep : 0, dz = alongX ? 0 : sign * kPushStep;
                g.x = static_cast<int16_t>(g.x + dx);
                g.z = static_cast<int16_t>(g.z + dz);
                g.moveRemainder[0] = static_cast<int16_t>(g.moveRemainder[0] - dx);
                g.moveRemainder[2] = static_cast<int16_t>(g.moveRemainder[2] - dz);
                CarryStack(&g, dx, 0, dz, false);
                if (g.moveRemainder[0] == 0 && g.moveRemainder[2] == 0) {
                    g.tileX = static_cast<uint8_t>(g.x / 128);
                    g.tileZ = static_cast<uint8_t>(g.z / 128);
                }
                break;
            }
            case kGimmickEasing: {
                for (size_t a : {size_t{0}, size_t{2}}) {
                    const int32_t half = g.moveRemainder[a] / 2;
                    const int32_t d = std::abs(g.moveRemainder[a]) <= 1 ? g.moveRemainder[a] : half;
                    (a == 0 ? g.x : g.z) = static_cast<int16_t>((a == 0 ? g.x : g.z) + d);
                    g.moveRemainder[a] = static_cast<int16_t>(g.moveRemainder[a] - d);
                }
                if (g.moveRemainder[0] == 0 && g.moveRemainder[2] == 0) g.motionState = kGimmickAtRest;
                break;
            }
            default: {
                // 1..246: an interpolated move with that many frames left, then a landing.
                const int32_t n = g.motionState;
                int32_t d[3];
                for (size_t a = 0; a < 3; ++a) {
                    d[a] = g.moveRemainder[a] / n;
                    g.moveRemainder[a] = static_cast<int16_t>(g.moveRemainder[a] - d[a]);
                }
                g.x = static_cast<int16_t>(g.x + d[0]);
                g.y = static_cast<int16_t>(g.y + d[1]);
                g.z = static_cast<int16_t>(g.z + d[2]);
                CarryStack(&g, d[0], d[1], d[2], false);
                g.motionState = static_cast<uint16_t>(n - 1);
                if (g.motionState == 0) {
                    g.motionState = kGimmickFalling;
                    Land(g);
                }
                break;
            }
        }
    }
}

void DetachGimmick(int32_t index) {
    Gimmick* g = GetGimmick(index);
    if (g == nullptr) return;
    g->carrier = -1;
    if (g->motionState == 0) g->motionState = kGimmickFalling;
}

void ReleaseGimmickSlot(int32_t index) {
    if (index < 0 || index >= kGimmickCount || g_GimmickTable[static_cast<size_t>(index)] == nullptr) return;
    // Whatever rested on it falls.
    for (Gimmick* o : g_GimmickTable)
        if (o != nullptr && o->restsOn == index) {
            o->restsOn = -1;
            o->motionState = kGimmickFalling;
        }
    g_GimmickTable[static_cast<size_t>(index)] = nullptr;
    if (g_CratePush.pushedGimmick == index) g_CratePush.pushedGimmick = -1;
}

int32_t GetGimmickVariant(int32_t index) {
    const Gimmick* g = GetGimmick(index);
    return g != nullptr && (g->flags & 7) == 1 ? g->variant : -1;
}

void CarryCrateEvent(int32_t actor, int32_t kind) {
    for (Gimmick* g : g_GimmickTable) {
        if (g == nullptr || g->carrier != actor) continue;
        if (kind == 1) {
            ObjectPosition here{};
            if (GetObjectPosition(actor, &here) != 0) return;
            int32_t tile[2] = {};
            GetFacingTile(here, GetActorFacing(actor), tile);
            g->moveRemainder = {static_cast<int16_t>(tile[0] * 128 + 64 - g->x), 0,
                                static_cast<int16_t>(tile[1] * 128 + 64 - g->z)};
            g->carrier = -1;
            g->motionState = 8;
        } else if (kind == 2) {
            g->motionState = kGimmickSettle;
        }
        return;
    }
}

ObjectCarry GetObjectCarry(int32_t model) {
    const ActorModel* m = model >= 0 && model < kActorModelCount ? g_ActorModelTable[static_cast<size_t>(model)] : nullptr;
    if (m == nullptr) return {};
    ObjectCarry carry{static_cast<uint8_t>(m->flagsA & kCarryingObjectBit), 0};
    // The carried-object byte's place in the model record is not known: the slot of the
    // object this actor carries is read from the objects' carrier bytes instead.
    for (size_t slot = 0; slot < g_GimmickTable.size(); ++slot)
        if (const Gimmick* g = g_GimmickTable[slot]; g != nullptr && g->carrier == model)
            carry.objectSlot = static_cast<uint8_t>(slot);
    return carry;
}

void ResetCratesState() { g_CratePush = {}; }

}  // namespace OV::Game
