// An enemy in a room with a wall and two areas, driven frame by frame through the room
// AI: after the AI passes a plan step sends it to a tile in the other area, and a small
// motion stand-in carries out the walk, nudge and step commands it is given.
#include "game/ai/AiActorUpdate.h"
#include "game/ai/AiBehaviours.h"
#include "game/ai/AiEngagement.h"
#include "game/ai/AiNavigation.h"
#include "game/ai/AiPlanning.h"
#include "game/ai/AiReactions.h"
#include "game/ai/AiRecords.h"
#include "game/ai/RoomAi.h"
#include "game/base/Actor.h"
#include "game/session/GameServices.h"
#include "render/gte/Geometry.h"
#include "support/AiRoomFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace OV::Game {
namespace {

constexpr uint32_t kDestination = 24 | 5u << 16;
constexpr int kWallZ = 9, kWallFirstX = 4, kWallLastX = 13;

bool IsWallTile(int x, int z) { return z == kWallZ && x >= kWallFirstX && x <= kWallLastX; }

void Plan(AiActorState* s) {
    if (s->actorId == 0) return;
    OV::Test::AiRoomFixture::SyncFromModel(s);
    // The per-frame counters the actor pass keeps.
    if ((s->movementCooldown & kDetourCountdownMask) != 0) s->movementCooldown -= 1u << kDetourCountdownShift;
    if (s->probePause != 0) --s->probePause;
    if (s->stuckHold != 0) --s->stuckHold;
    s->stuck = 0;
    s->areaChange = 1;
    s->destinationTile = kDestination;
    DispatchAiLocomotion(s, 0, 0);
}

// Carries out one frame of the actor's command.
void Carry(Actor* a, AiActorState* s) {
    auto* m = static_cast<ActorModel*>(a->model);
    if (a->state != 128) return;
    a->state = 0;
    int32_t x = m->x, z = m->z;
    switch (a->command) {
    case 9:
    case 10: {
        const int32_t angle = a->commandTarget[0] & 0xfff, speed = a->commandTarget[1];
        const int32_t look = (-angle - 1024) & 0xfff;
        x += (Render::CosineFixed(look) * speed) >> 12;
        z += (Render::SineFixed(look) * speed) >> 12;
        break;
    }
    case 13:
        x += a->commandTarget[0] / 4096;
        z += a->commandTarget[1] / 4096;
        break;
    case 11:
    case 14:
    case 18:
        x = s->stepTarget[0];
        z = s->stepTarget[2];
        g_NavTileGrid->cells[PackedTileZ(s->reservedTile)][PackedTileX(s->reservedTile)] &= ~kNavReserved;
        break;
    default: return;
    }
    if (x < 0 || z < 0 || x > 4095 || z > 4095 || IsWallTile(x >> 7, z >> 7)) return;  // the ground stops it
    m->x = static_cast<int16_t>(x);
    m->z = static_cast<int16_t>(z);
    m->tilePosition = static_cast<uint32_t>(x >> 7) | static_cast<uint32_t>(z >> 7) << 16;
}

TEST(RoomAiScenario, AnEnemyWalksRoundAWallAndAcrossAnAreaCrossingToItsDestination) {
    ResetAllGameState();
    OV::Test::AiRoomSpec spec;
    spec.tileWords.assign(1024, 0);
    for (int z = 0; z < 32; ++z)
        for (int x = 16; x < 32; ++x) spec.tileWords[z * 32 + x] = 1u << 23;  // area 1 east
    // From area 0 to area 1: a step east at (15, 5) (direction index 3, direction 6).
    spec.routes[0 + 16 * 1] = OV::Test::RoutePoint(15, 5, 3u << 11);
    OV::Test::AiRoomFixture room;
    room.Build(spec);
    SetUpRoomAi();
    for (int x = kWallFirstX; x <= kWallLastX; ++x) {
        room.Wall(x, kWallZ + 1, 0);
        room.Wall(x, kWallZ - 1, 4);
        room.SetHeight(x, kWallZ, 640 - 1024);
    }
    room.AddActor(0, 1, 30);
    AiActorState* enemy = room.AddActor(3, 8, 12);

    std::set<uint32_t> visited;
    int frame = 0;
    for (; frame < 1200 && !SameTile(enemy->model->tilePosition, kDestination); ++frame) {
        UpdateRoomAi();
        g_RoomAiHeader.passableTested = g_RoomAiHeader.passable = g_RoomAiHeader.blockerTested = 0;
        Plan(enemy);
        Carry(enemy->actor, enemy);
        visited.insert(enemy->model->tilePosition & kPackedTileMask);
    }
    EXPECT_TRUE(SameTile(enemy->model->tilePosition, kDestination))
        << "ended at " << PackedTileX(enemy->model->tilePosition) << "," << PackedTileZ(enemy->model->tilePosition)
        << " after " << frame << " frames";
    EXPECT_TRUE(visited.count(PackTile(15, 5)) && visited.count(PackTile(16, 5))) << "it crossed at the route's point";
    for (uint32_t t : visited) EXPECT_FALSE(IsWallTile(PackedTileX(t), PackedTileZ(t)));
    ResetAllGameState();
}

}  // namespace
}  // namespace OV::Game
