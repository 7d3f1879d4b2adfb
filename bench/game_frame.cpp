// One game frame of the in-game loop's own work: the ordering-table clear through
// the packet registry, the start and mask packets, a fade quad, the mode handler
// and the scene passes into the stand-ins. The present (vertical-blank wait and the
// GPU's drawing of the table) is not part of it.
#include "game/boot/GameServices.h"
#include "game/field/InGameLoop.h"
#include "game/field/ScreenTransition.h"
#include "game/field/RoomEntry.h"
#include "render/RenderState.h"

#include <benchmark/benchmark.h>

namespace {

void BM_InGameFrameWork(benchmark::State& state) {
    using namespace OV::Game;
    ResetAllGameState();
    OV::Render::ResetRenderState();
    InitInGameSession();
    SetRoomDataFailureHook([](const std::string&) {});  // no zone or room files here: an empty room
    EnterRoom(0);
    for (auto _ : state) {
        g_ScreenTransition.state = kTransitionHeld;  // a half fade drawn every frame
        g_ScreenTransition.level = 128;
        BuildGameFrame();
        g_DrawBufferIndex = 1 - g_DrawBufferIndex;
        benchmark::DoNotOptimize(g_ViewContext.packetCursor);
    }
    ResetAllGameState();
    OV::Render::ResetRenderState();
}
BENCHMARK(BM_InGameFrameWork)->Unit(benchmark::kMicrosecond);

}  // namespace
