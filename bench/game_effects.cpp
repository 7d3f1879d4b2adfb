// One frame of the effect manager without drawing: 16 secondary instances waiting in
// their scripts, and a running primary phase stepping its timeline (an emission
// track asking for particles every frame, a far event) and 255 live particles.
#include "game/boot/GameServices.h"
#include "game/effects/EffectManager.h"
#include "game/effects/EffectNodePool.h"
#include "game/effects/EffectPackage.h"
#include "game/effects/EffectPrograms.h"
#include "game/effects/EffectTimelines.h"
#include "game/field/GameHeap.h"
#include "support/EffectPackageFixture.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

using namespace OV::Game;
using OV::Test::Bytes;

struct Scene {
    Bytes primary;
    Scene() {
        ResetAllGameState();
        InitGameHeap(GameHeapArena(), kGameHeapArenaBytes);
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
        primary = OV::Test::EffectPackageBuilder()
                      .Header({.phases = 1})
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
        for (int i = 0; i < 4; ++i) StepEffectManager();
    }
};

void BM_StepEffectManager(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) benchmark::DoNotOptimize(StepEffectManager());
    state.counters["particles"] = g_EffectNodePool.used;
    ResetAllGameState();
}
BENCHMARK(BM_StepEffectManager)->Unit(benchmark::kMicrosecond);

}  // namespace
