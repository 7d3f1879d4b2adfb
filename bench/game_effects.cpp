// One frame of the effect manager: 16 secondary instances waiting in their scripts,
// and a running primary phase stepping its timeline (an emission track asking for
// particles every frame, a far event) and 255 live particles, each drawn as one
// textured quad into the frame's packet buffer and ordering table.
#include "bench/EffectScene.h"
#include "game/base/GameHeap.h"
#include "game/base/ViewContext.h"
#include "game/effects/EffectManager.h"
#include "game/effects/EffectNodePool.h"
#include "game/effects/EffectPackage.h"
#include "game/effects/EffectPrograms.h"
#include "game/effects/EffectTimelines.h"
#include "game/session/GameServices.h"
#include "render/gpu/Packets.h"
#include "render/gte/Geometry.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

using namespace OV::Game;
using OV::Test::Bytes;

struct Scene {
    OV::Test::ParticleEffectScene effect;
    std::vector<uint8_t> packets = std::vector<uint8_t>(kFramePacketBufferBytes);
    std::vector<OV::Render::PacketTag> table = std::vector<OV::Render::PacketTag>(kOrderingTableEntries);
    OV::Render::PacketSpace space{};

    // The frame's drawing space, as the in-game loop starts it: an empty ordering
    // table and the packet buffer from its start; the view 1,000 units behind the origin.
    void StartFrame() {
        OV::Render::ResetPacketRegistry();
        OV::Render::ClearOrderingTableReversed(table.data(), table.size());
        g_ViewContext.overlayEntry = table.data() + kOverlayEntry;
        g_ViewContext.packetCursor = packets.data();
    }

    Scene() {
        ResetAllGameState();
        InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
        OV::Render::InitGeometry();
        OV::Render::SetScreenOffset(160, 112);
        OV::Render::SetProjectionDistance(256);
        g_DrawBufferIndex = 0;
        g_FramePacketBuffers[0] = packets.data();
        space = {&g_ViewContext.packetCursor, packets.data() + packets.size(), nullptr, false};
        OV::Render::BindPacketSpace(&space);
        g_ViewContext.viewMatrix = {};
        g_ViewContext.viewMatrix.m[0] = g_ViewContext.viewMatrix.m[4] = g_ViewContext.viewMatrix.m[8] = 4096;
        g_ViewContext.viewMatrix.t[2] = 1000;
        g_ViewNearDepth = 64;
        StartFrame();
        effect.Install();
        for (int i = 0; i < 4; ++i) {
            StartFrame();
            StepEffectManager();
        }
    }
    ~Scene() { OV::Render::BindPacketSpace(nullptr); }
};

void BM_StepEffectManager(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        scene.StartFrame();
        benchmark::DoNotOptimize(StepEffectManager());
    }
    state.counters["particles"] = g_EffectNodePool.used;
    state.counters["packetBytes"] = double(g_ViewContext.packetCursor - scene.packets.data());
    ResetAllGameState();
}
BENCHMARK(BM_StepEffectManager)->Unit(benchmark::kMicrosecond);

}  // namespace
