#include "core/console/ConsoleTiming.h"

#include "core/CrashHandler.h"
#include "core/Log.h"
#include "core/console/UnportedRegistry.h"
#include "core/host/GameFiber.h"

#include <chrono>
#include <cstdlib>

namespace OV::Core {
namespace {

RootCounterState g_Counter{.timeBaseNs = SteadyNowNs()};
int64_t g_FrameStartNs = SteadyNowNs();

constexpr int32_t kRootEventId = 1;

void AddCounterTicks(uint64_t whole) {
    g_Counter.count += whole;
    while (g_Counter.count >= g_Counter.target) {
        g_Counter.count -= g_Counter.target;
        if (g_Counter.eventHandler != nullptr && g_Counter.eventEnabled) g_Counter.eventHandler();
        // The handler may have stopped or retargeted the counter.
        if (!g_Counter.running || g_Counter.target == 0) break;
    }
}

void OneVBlank() {
    YieldToHost();
    StampFrameStart();
    g_Counter.vblankCount += 1;
    if (g_Counter.target != 0 && g_Counter.running) {
        g_Counter.remainder += kRootTicksPerVBlankTimes60000;
        const uint64_t whole = g_Counter.remainder / 60000;
        g_Counter.remainder -= whole * 60000;
        AddCounterTicks(whole);
    }
    if (g_Counter.vblankCallback != nullptr) g_Counter.vblankCallback();
}

}  // namespace

int64_t SteadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

RootCounterState& GetRootCounterState() { return g_Counter; }

int32_t WaitVBlank(int32_t n) {
    if (n < 0) return static_cast<int32_t>(g_Counter.vblankCount);
    if (n == 1) return static_cast<int32_t>(kHblanksPerFrame);
    const int32_t blanks = n < 1 ? 1 : n;
    for (int32_t i = 0; i < blanks; ++i) OneVBlank();
    return 0;
}

int32_t SetVBlankCallback(TimingCallback callback) {
    g_Counter.vblankCallback = callback;
    return 0;
}

int32_t SetRootCounter(uint32_t counter, uint16_t target, int32_t) {
    if (counter == kRootCounter2) {
        g_Counter.target = target == 0 ? 0x10000u : target;
        g_Counter.count = 0;
        g_Counter.remainder = 0;
    }
    return 1;
}

int32_t StartRootCounter(uint32_t counter) {
    if (counter == kRootCounter2) {
        g_Counter.timeBaseNs = SteadyNowNs();
        g_Counter.running = true;
    }
    return 1;
}

int32_t StopRootCounter(uint32_t counter) {
    if (counter == kRootCounter2) g_Counter.running = false;
    return 1;
}

uint32_t GetRCnt(uint32_t counter) {
    if (counter != kRootCounter2) {
        ReportUnported("libetc:GetRCnt (counter other than 2)");
        return 0;
    }
    const int64_t elapsed = SteadyNowNs() - g_Counter.timeBaseNs;
    // Whole seconds and the rest apart, so that long runs do not overflow.
    const uint64_t ns = elapsed < 0 ? 0 : static_cast<uint64_t>(elapsed);
    const uint64_t ticks = ns / 1000000000 * kRootCounterHz + ns % 1000000000 * kRootCounterHz / 1000000000;
    return static_cast<uint32_t>(ticks & 0xFFFF);
}

int32_t OpenRootCounterEvent(uint32_t eventClass, int32_t eventSpec, int32_t mode, TimingCallback handler) {
    if (eventClass != kRootCounter2 || eventSpec != 2 || mode != 0x1000 || handler == nullptr) return 0;
    if (g_Counter.eventHandler != nullptr) return -1;
    g_Counter.eventHandler = handler;
    g_Counter.eventEnabled = false;
    return kRootEventId;
}

int32_t CloseRootCounterEvent(int32_t id) {
    if (id == kRootEventId) g_Counter.eventHandler = nullptr, g_Counter.eventEnabled = false;
    return 1;
}

int32_t EnableRootCounterEvent(int32_t id) {
    if (id == kRootEventId && g_Counter.eventHandler != nullptr) g_Counter.eventEnabled = true;
    return 1;
}

int32_t DisableRootCounterEvent(int32_t id) {
    if (id == kRootEventId) g_Counter.eventEnabled = false;
    return 1;
}

uint32_t AdvanceRootCounter(uint64_t ticks) {
    if (g_Counter.target != 0 && g_Counter.running) AddCounterTicks(ticks);
    return g_Counter.target;
}

void StampFrameStart() { g_FrameStartNs = SteadyNowNs(); }

uint16_t FrameWorkElapsed() { return HblankUnitsFromNs(SteadyNowNs() - g_FrameStartNs); }

uint16_t HblankUnitsFromNs(int64_t nanoseconds) {
    if (nanoseconds < 0) {
        FatalStop("clock", "Frame work elapsed duration must not be negative");
    }
    const uint64_t d = static_cast<uint64_t>(nanoseconds);
    const uint64_t units = d / 1000000000 * 15734 + d % 1000000000 * 15734 / 1000000000;
    return static_cast<uint16_t>(units);
}

void ResetConsoleTimingState() {
    g_Counter = RootCounterState{.timeBaseNs = SteadyNowNs()};
    g_FrameStartNs = SteadyNowNs();
}

}  // namespace OV::Core
