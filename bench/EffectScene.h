#pragma once
// The effect scene of the benchmarks: 16 secondary instances waiting in their scripts,
// and a running primary phase stepping its timeline (an emission track asking for
// particles every frame, a far event) and its particles, each drawn as one textured
// quad of a 16 x 16 descriptor. Installed on a fresh heap; the effect manager then
// steps it every frame.
#include "game/effects/EffectManager.h"
#include "game/effects/EffectNodePool.h"
#include "game/effects/EffectPackage.h"
#include "game/effects/EffectPrograms.h"
#include "game/effects/EffectTimelines.h"
#include "support/EffectPackageFixture.h"

#include <cstring>

namespace OV::Test {

struct ParticleEffectScene {
    Bytes primary;

    void Install() {
        using namespace Game;
        InstallTestEffectOpcodes();

        // Secondary effect 1: its entry waits on itself for ever.
        Bytes builtin = JumpTable({6, 6});
        builtin.insert(builtin.end(), {kOpJumpAndWait, 6, 0});
        builtin = EffectPackageBuilder().Script(builtin).Build();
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
        Bytes script = JumpTable({3});
        script.insert(script.end(), {kOpTimelineCommand, 0, 0, kOpStepParticles,
                                     kOpJumpAndWait, 3, 0});
        Bytes emit;
        PutU32(emit, 0 | (0 << 8));  // from frame 0, emission frames 0: every step
        Bytes far;
        PutU16(far, 500 | (7 << 9));
        far.insert(far.end(), {0, 0});
        // Texture table 0: one frame of one 16 x 16 descriptor; shape record 0 shows it and holds.
        Bytes texture = TextureBlockPayload({{0x00000001}}, 0);
        for (uint16_t half : {0x8000 | 0x1234, 0x0056}) PutU16(texture, half);
        texture.insert(texture.end(), {16, 32, 16, 16});
        for (int16_t corner : {-8, -8, 8, -8, -8, 8, 8, 8}) PutU16(texture, uint16_t(corner));
        primary = EffectPackageBuilder()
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
    }
};

}  // namespace OV::Test
