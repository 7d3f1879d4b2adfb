// One game frame of the in-game loop: its own work in an empty room (the ordering-table
// clear through the packet registry, the start and mask packets, a fade quad, the mode
// handler and the scene passes), and the whole real frame in a room with actors, AI, an
// effect and sound, up to the GPU's drawing and the display composition.
#include "audio/AudioState.h"
#include "audio/driver/SoundApi.h"
#include "bench/EffectScene.h"
#include "bench/SoundScene.h"
#include "core/Log.h"
#include "core/console/ConsoleTiming.h"
#include "game/field/ScreenTransition.h"
#include "game/session/GameServices.h"
#include "game/session/InGameLoop.h"
#include "game/session/RoomEntry.h"
#include "render/RenderState.h"
#include "render/gpu/SoftwareGpu.h"
#include "support/AiRoomFixture.h"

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

// The whole real frame: the in-game loop's game frame (its own work, the vertical-blank
// waits that run the sound ticks, the GPU drawing its ordering table) and the host's
// display composition, in a 32 x 32 room with the player and five hostile actors under
// room AI, the particle effect of the effects benchmark and the busy sound scene of the
// driver benchmark (synthesis and the reverb, with no audio device each tick renders its
// block itself).
void BM_RealFrame(benchmark::State& state) {
    using namespace OV::Game;
    OV::Core::SetLogLevel(OV::Core::LogLevel::Off);
    ResetAllGameState();
    OV::Render::ResetRenderState();
    OV::Audio::ResetAudioState();
    OV::Core::ResetConsoleTimingState();
    InitInGameSession();
    SetRoomDataFailureHook([](const std::string&) {});  // no zone or room files: the room is built below
    EnterRoom(0);
    OV::Test::AiRoomFixture room;
    OV::Test::AiRoomSpec spec;
    room.Install(spec);
    room.AddActor(0, 16, 16);
    for (int32_t slot = 1; slot <= 5; ++slot) room.AddActor(slot, 4 + 5 * slot % 24, 6 + 3 * slot);
    OV::Test::ParticleEffectScene effect;
    effect.Install();
    OV::Audio::StartSoundTickTimer();  // the sound tick on the root counter, as the game starts it
    OV::Test::BusySoundScene sound(true);
    OV::Render::SoftwareGpu& gpu = OV::Render::GetSoftwareGpu();
    gpu.display.enabled = true;
    std::vector<uint32_t> image;
    uint32_t width = 0, height = 0;
    const uint32_t ticksBefore = OV::Audio::g_SoundDriver.tickCount;
    for (auto _ : state) {
        RunGameFrame();
        benchmark::DoNotOptimize(gpu.ComposeDisplayImage(image, width, height));
    }
    state.counters["sound_ticks_per_frame"] =
        double(OV::Audio::g_SoundDriver.tickCount - ticksBefore) / double(state.iterations());
    state.counters["particles"] = g_EffectNodePool.used;
    state.counters["image_pixels"] = double(width) * height;
    ResetAllGameState();
    OV::Render::ResetRenderState();
    OV::Audio::ResetAudioState();
    OV::Core::SetLogLevel(OV::Core::LogLevel::Info);
}
BENCHMARK(BM_RealFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
