#include "core/host/FrameLoop.h"

#include "core/HangWatchdog.h"
#include "core/Log.h"
#include "core/host/FrameCapture.h"
#include "core/host/PadButtons.h"

#include <stdexcept>


namespace OV::Core {
namespace {

constexpr uint64_t kPressHeldTicks = 3;
constexpr uint32_t kBlankWidth = 320, kBlankHeight = 240;

bool LimitReached(const RunSettings& settings, const GameHost& host) {
    return settings.tickLimit != 0 && host.ticks >= settings.tickLimit;
}

// The capture of a tick while the display is off: opaque black.
void CaptureBlank(const RunSettings& settings, uint64_t tick, const HostServices& services) {
    if (settings.capture.folder.empty() || !settings.capture.Selects(tick)) return;
    static const std::vector<uint32_t> black(size_t{kBlankWidth} * kBlankHeight, 0xFF000000u);
    CaptureFrame(settings.capture, tick, black.data(), kBlankWidth, kBlankHeight, services.vram());
}

}  // namespace

uint32_t ScriptedMaskAt(const std::vector<ScriptedPress>& presses, uint64_t tick) {
    uint32_t mask = 0;
    for (const ScriptedPress& press : presses)
        if (press.tick <= tick && tick - press.tick < kPressHeldTicks) mask |= press.buttons;
    return mask;
}

void RunFrameLoop(const RunSettings& settings, GameHost& host, HostInput& input, HangWatchdog* watchdog,
                  const HostServices& services, FrameLoopState& state) {
    const EventHandler handler = [&input](SDL_Event& event) { HandleGamepadEvent(input, event); };
    double previous = services.now();
    for (;;) {
        if (!services.pumpEvents(handler)) return;
        const double now = services.now();
        const uint32_t steps = state.pacer.Advance(now - previous, kMaxStepsPerPass);
        previous = now;
        state.passes += 1;

        // In 64 bits: a large --speed must not wrap the tick count of a pass.
        const uint64_t ticks = uint64_t{steps} * settings.speed;
        bool quit = false;
        // The display is composed once a pass, after its last tick (the picture that is
        // presented), and for every tick that is captured or traced: the ticks between
        // would only compose pictures that nobody sees.
        const bool traced = IsLogEnabled(LogLevel::Trace, "frame");
        bool ran = false, composed = false;
        for (uint64_t k = 0; k < ticks; ++k) {
            if (LimitReached(settings, host)) break;
            if (k > 0 && !services.pumpEvents(handler)) {
                quit = true;
                break;
            }
            const uint64_t tick = host.ticks + 1;
            ReportWatchdogProgress(watchdog, tick);
            SetLogTick(tick);
            services.traceFrameBegin(tick);
            LogFormatPlain(LogLevel::Trace, "frame", "begin tick");

            input.scriptedMask = ScriptedMaskAt(settings.presses, tick);
            const HostPadState pad = SamplePad(input, 1);
            if (pad.pressed != 0) LogFormat(LogLevel::Info, "input", "pressed {}", FormatPadButtons(pad.pressed));
            GameHostTick(host, pad, true);
            if (state.gameplayTrace != nullptr && !host.game.observeTick(state.gameplayTrace, host.ticks, pad))
                throw std::runtime_error("detailed gameplay trace failed");

            ran = true;
            const bool captured = !settings.capture.folder.empty() && settings.capture.Selects(tick);
            composed = traced || captured || k + 1 == ticks || LimitReached(settings, host);
            if (!composed) continue;
            state.presented = services.composeDisplayImage(state.image);
            LogFormat(LogLevel::Trace, "frame", "end tick; presented={}, image={}x{}", state.presented,
                      state.image.width, state.image.height);
            if (state.presented)
                CaptureFrame(settings.capture, tick, state.image.pixels.data(), state.image.width,
                             state.image.height, services.vram());
            else
                CaptureBlank(settings, tick, services);
        }
        // No tick this pass (the picture still follows VRAM), or a quit after a tick not composed.
        if (!ran || !composed) state.presented = services.composeDisplayImage(state.image);

        if (state.presented) {
            services.presentImage(state.image, kDisplayAspect);
        } else {
            static constexpr float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            services.presentBlank(kBlack);
        }

        if (LimitReached(settings, host)) {
            LogFormat(LogLevel::Info, "boot", "stopping after {} ticks (--frames)", host.ticks);
            return;
        }
        if (quit) return;

        // Idle until the next step is due: a present that does not wait for the
        // display (no vertical sync, dummy video, a minimised window) would
        // otherwise compose and present the same picture again at once. Waking late
        // only runs the step a little later; the pacer still counts real time, so
        // the ticks and their order stay the same.
        services.sleepUntil(previous + (kFrameStepSeconds - state.pacer.accumulated));
    }
}

}  // namespace OV::Core
