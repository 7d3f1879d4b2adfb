// The host's own cost per tick with a game that only waits for vertical blanks:
// event pump, pad sampling, the fiber switches into the game and back, the
// display conversion of a 320 x 240 area of VRAM, and (in the second form) the
// upload and present through the presenter on SDL's dummy video driver.
#include "core/Log.h"
#include "core/console/ConsoleTiming.h"
#include "core/host/FrameLoop.h"
#include "core/host/GameHost.h"
#include "core/host/HostServices.h"
#include "core/platform/Platform.h"
#include "game/session/GameServices.h"
#include "render/gpu/GpuPresenter.h"
#include "render/gpu/SoftwareGpu.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace OV::Core;

namespace {

// One tick per iteration: the reported time is the cost of one tick.
constexpr uint64_t kTicksPerIteration = 1;

// The game's interface without its module data (no data folder here), its fiber
// entry a game that only waits for vertical blanks: the real entry would start the
// game and read a disc.
void WaitForever() {
    for (;;) WaitVBlank(0);
}

GameHostSettings WaitingGame() {
    GameHostSettings settings;
    settings.game = OV::Game::InstallGameCore();
    settings.game.initModuleData = [] { return OV::Core::Status{}; };
    settings.game.entry = WaitForever;
    return settings;
}

InputDevices NullDevices() {
    InputDevices devices;
    devices.keyboardButtons = [] { return uint32_t{0}; };
    devices.read = [](GamepadHandle) { return GamepadReading{}; };
    devices.ticksMs = [] { return uint64_t{0}; };
    return devices;
}

struct Rig {
    std::vector<uint16_t> vram = std::vector<uint16_t>(OV::Render::kVramPixels);
    HostServices services = DefaultHostServices();
    double clock = 0.0;
    RunSettings settings;
    GameHost host;
    HostInput input;

    Rig() {
        for (size_t i = 0; i < vram.size(); ++i) vram[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
        // One step per pass, as in normal play.
        services.now = [this] { return clock += kFrameStepSeconds * 1.0001; };
        services.sleepUntil = [](double) {};  // the clock above is always a step ahead
        services.pumpEvents = PumpEvents;
        OV::Render::SoftwareGpu& gpu = OV::Render::GetSoftwareGpu();
        std::copy(vram.begin(), vram.end(), gpu.Vram());
        gpu.display.enabled = true;
        // One pixel changes every tick, so that the presenter draws every frame.
        services.composeDisplayImage = [](HostImage& image) {
            const bool on = OV::Render::GetSoftwareGpu().ComposeDisplayImage(image.pixels, image.width, image.height);
            static uint32_t g_Flip = 0;
            if (!image.pixels.empty()) image.pixels[0] ^= 1u + (g_Flip++ & 1);
            return on;
        };
        services.presentImage = [](const HostImage& image, float) { benchmark::DoNotOptimize(image.pixels.data()); };
        services.presentBlank = [](const float*) {};
        settings.presses = {{5, 0x40}, {500, 0x800}};
        CreateGameHost(host, WaitingGame());
        PrepareHostInput(input, NullDevices(), true);
    }
    ~Rig() { DestroyGameHost(host); }

    void Run(benchmark::State& state, uint64_t ticksPerIteration = kTicksPerIteration) {
        SetLogLevel(LogLevel::Off);
        FrameLoopState loop;
        for (auto _ : state) {
            settings.tickLimit = host.ticks + ticksPerIteration;
            RunFrameLoop(settings, host, input, nullptr, services, loop);
        }
    }
};

void HostTickNullPresent(benchmark::State& state) {
    Rig rig;
    rig.Run(state);
}
BENCHMARK(HostTickNullPresent)->Unit(benchmark::kMicrosecond);

void HostTickSoftwarePresent(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SetLogLevel(LogLevel::Off);
    HostWindow window;
    if (!CreateHostWindow(window, {"Ostrevane", 1280, 960, true, false})) {
        state.SkipWithError("no window");
        return;
    }
    OV::Render::GpuPresenter presenter;
    if (!presenter.Create(window.window, true)) {
        DestroyHostWindow(window);
        state.SkipWithError("no renderer");
        return;
    }
    {
        Rig rig;
        rig.services.presentImage = [&presenter](const HostImage& image, float aspect) {
            presenter.PresentImage(image.pixels.data(), image.width, image.height, aspect);
        };
        rig.Run(state);
    }
    presenter.Release();
    DestroyHostWindow(window);
}
BENCHMARK(HostTickSoftwarePresent)->Unit(benchmark::kMicrosecond);

// One pass at --speed 8 (eight ticks, one presented picture) with the display
// conversion of every composition: compositions counts them per presented picture.
void HostPassAtSpeed8(benchmark::State& state) {
    Rig rig;
    rig.settings.speed = 8;
    int64_t compositions = 0, presents = 0;
    const auto compose = rig.services.composeDisplayImage;
    rig.services.composeDisplayImage = [&](HostImage& image) {
        ++compositions;
        return compose(image);
    };
    rig.services.presentImage = [&](const HostImage& image, float) {
        ++presents;
        benchmark::DoNotOptimize(image.pixels.data());
    };
    rig.Run(state, 8);
    state.counters["compositions_per_present"] = presents > 0 ? double(compositions) / double(presents) : 0.0;
}
BENCHMARK(HostPassAtSpeed8)->Unit(benchmark::kMicrosecond);

// The fiber round trip alone: into the game and back at its vertical-blank wait.
void FiberRoundTrip(benchmark::State& state) {
    GameHost host;
    CreateGameHost(host, WaitingGame());
    const HostPadState pad;
    for (auto _ : state) GameHostTick(host, pad, true);
    DestroyGameHost(host);
}
BENCHMARK(FiberRoundTrip);

}  // namespace
