// The room AI's frame: 15 AI actors pursuing the player across a 32 x 32 room with a
// wall and two areas joined by a crossing (after the AI passes, a plan sends each actor
// toward the player's tile); and the room AI set-up of a room entry (17 floor samples a
// tile).
#include "game/ai/AiNavigation.h"
#include "game/ai/RoomAi.h"
#include "game/base/Actor.h"
#include "game/base/GameHeap.h"
#include "game/session/GameServices.h"
#include "support/AiRoomFixture.h"

#include <benchmark/benchmark.h>

namespace {

using namespace OV::Game;

void Pursue(AiActorState* s) {
    if (s->actorId == 0) return;
    OV::Test::AiRoomFixture::SyncFromModel(s);
    if ((s->movementCooldown & kDetourCountdownMask) != 0) s->movementCooldown -= 1u << kDetourCountdownShift;
    s->areaChange = 1;
    s->destinationTile = g_AiStateTable[0]->model->tilePosition & kPackedTileMask;
    DispatchAiLocomotion(s, 0, 0);
}

OV::Test::AiRoomSpec RoomSpec() {
    OV::Test::AiRoomSpec spec;
    spec.tileWords.assign(1024, 0);
    for (int z = 0; z < 32; ++z)
        for (int x = 16; x < 32; ++x) spec.tileWords[z * 32 + x] = 1u << 23;
    spec.routes[0 + 16 * 1] = OV::Test::RoutePoint(15, 5, 3u << 11) | OV::Test::RoutePoint(15, 25, 3u << 11) << 16;
    spec.routes[1 + 16 * 0] = OV::Test::RoutePoint(16, 5, 1u << 11) | OV::Test::RoutePoint(16, 25, 1u << 11) << 16;
    return spec;
}

void BM_UpdateRoomAi(benchmark::State& state) {
    ResetAllGameState();
    OV::Test::AiRoomFixture room;
    room.Install(RoomSpec());
    for (int x = 4; x <= 13; ++x) {
        room.Wall(x, 10, 0);
        room.Wall(x, 8, 4);
        room.SetHeight(x, 9, 640 - 1024);
    }
    room.AddActor(0, 26, 16);
    for (int slot = 1; slot <= 15; ++slot) room.AddActor(slot, 1 + (slot % 5) * 2, 12 + slot);
    for (auto _ : state) {
        UpdateRoomAi();
        for (int slot = 1; slot <= 15; ++slot) {
            g_RoomAiHeader.passableTested = g_RoomAiHeader.passable = g_RoomAiHeader.blockerTested = 0;
            Pursue(g_AiStateTable[slot]);
        }
        benchmark::DoNotOptimize(g_RoomAiHeader.lastCommandIntent);
    }
    state.SetItemsProcessed(state.iterations());
    ResetAllGameState();
}
BENCHMARK(BM_UpdateRoomAi)->Unit(benchmark::kMicrosecond);

void BM_SetUpRoomAi(benchmark::State& state) {
    ResetAllGameState();
    OV::Test::AiRoomFixture room;
    room.Build(RoomSpec());
    for (auto _ : state) {
        SetUpRoomAi();
        benchmark::DoNotOptimize(g_RoomAiState);
        TeardownRoomAi();
    }
    ResetAllGameState();
}
BENCHMARK(BM_SetUpRoomAi)->Unit(benchmark::kMicrosecond);

}  // namespace
