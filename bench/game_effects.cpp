// One frame of the effect manager: 16 secondary instances waiting in their scripts,
// and a running primary phase stepping its timeline (an emission track asking for
// particles every frame, a far event) and 255 live particles, each drawn as one
// textured quad into the frame's packet buffer and ordering table.
#include "game/boot/GameServices.h"
#include "game/effects/EffectManager.h"
#include "game/effects/EffectNodePool.h"
#include "game/effects/EffectPackage.h"
#include "game/effects/EffectPrograms.h"
#include "game/effects/EffectTimelines.h"
#include "game/field/GameHeap.h"
#include "game/field/InGameLoop.h"
#include "game/field/ViewContext.h"
#include "render/gpu/Packets.h"
#include "render/gte/Geometry.h"
#include "support/EffectPackageFixture.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

using namespace OV::Game;
using OV::Test::Bytes;

struct Scene {
    Bytes primary;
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
        InitGameHeap(GameHeapArena(), kGameHeapArenaBytes);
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
        OV::Test::InstallTestEffectOpcodes();

        // Secondary effect 1: its entry waits on itself for ever.
        Bytes builtin = OV::Test::JumpTable({6, 6});
        builtin.insert(builtin.end(), {OV::Test::kOpJumpAndWait, 6, 0});
        builtin = OV::Test::EffectPackageBuilder().Script(builtin).Build();
        std::memcpy(g_BuiltinEffectPackage, builtin.data(), builtin.size());
        ResetEffectManager();
        EffectRequest side{};
        side.effectId = 1;
        side.targetCount = 16;
        for (auto& t : side.targets) t.kind = kEffectPositionActor;
        SpawnSecondaryEffect(side, 0);

        // The primary phase: step the timeline and the particles, wait, again.
        EffectDefinition particles{};
        particles.countPair[0] = particles.countPair[1] = 255;
        particles.periodPair[0] = particles.periodPair[1] = 1;
        particles.keys[12] = 1;
        particles.keys[13] = 8;  // speeds
        particles.keys[14] = particles.keys[15] = 16;  // inertia
        particles.flags = 1 << 3;  // sphere
        Bytes script = OV::Test::JumpTable({3});
        script.insert(script.end(), {OV::Test::kOpTimelineCommand, 0, 0, OV::Test::kOpStepParticles,
                                     OV::Test::kOpJumpAndWait, 3, 0});
        Bytes emit;
        OV::Test::PutU32(emit, 0 | (0 << 8));  // from frame 0, emission frames 0: every step
        Bytes far;
        OV::Test::PutU16(far, 500 | (7 << 9));
        far.insert(far.end(), {0, 0});
        // Texture table 0: one frame of one 16 x 16 descriptor; shape record 0 shows it and holds.
        Bytes texture = OV::Test::TextureBlockPayload({{0x00000001}}, 0);
        for (uint16_t half : {0x8000 | 0x1234, 0x0056}) OV::Test::PutU16(texture, half);
        texture.insert(texture.end(), {16, 32, 16, 16});
        for (int16_t corner : {-8, -8, 8, -8, -8, 8, 8, 8}) OV::Test::PutU16(texture, uint16_t(corner));
        primary = OV::Test::EffectPackageBuilder()
                      .Header({.phases = 1})
                      .Texture(texture)
                      .Shapes({{0, 0x30000000}})
                      .Sequences({{0, 32, 64, 96, 128}})
                      .Definitions({particles})
                      .Timelines({{{kTrackEmit, 1, emit}, {kTrackEvent, 1, far}}})
                      .Script(script)
                      .Build();
        SelectEffectContext(1);
        FillEffectBlockTable(primary.data(), static_cast<uint32_t>(primary.size()));
        AcquireEffectNodePool(kEffectNodePoolNodes);
        g_EffectManager.loadState = kEffectRunning;
        const EffectBlockEntry& code = g_CurrentEffectBlockTable->slots[kEffectSlotScript];
        EffectSpawnParams params{nullptr, nullptr, nullptr, nullptr, 0, code.data, code.length, 0, nullptr, 1};
        EffectInstance* instance = CreateEffectInstance(params, 1);
        StartEffectTimeline(instance, 0);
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
