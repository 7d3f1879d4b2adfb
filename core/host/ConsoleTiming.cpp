#include "core/host/ConsoleTiming.h"

#include "core/Log.h"
#include "core/UnportedRegistry.h"
#include "core/host/GameFiber.h"
#include "core/host/NeighbourServices.h"

#include <chrono>
#include <cstdlib>

namespace OV::Core {
namespace {

RootCounterState gCounter{.timeBaseNs = SteadyNowNs()};
int64_t gFrameStartNs = SteadyNowNs();
PlayTimeClock gPlayTime;

constexpr int32_t kRootEventId = 1;

void AddCounterTicks(uint64_t whole) {
    gCounter.count += whole;
    while (gCounter.count >= gCounter.target) {
        gCounter.count -= gCounter.target;
        if (gCounter.eventHandler != nullptr && gCounter.eventEnabled) gCounter.eventHandler();
        // The handler may have stopped or retargeted the counter.
        if (!gCounter.running || gCounter.target == 0) break;
    }
}

void OneVBlank() {
    YieldToHost();
    StampFrameStart();
    gCounter.vblankCount += 1;
    if (gCounter.target != 0 && gCounter.running) {
        gCounter.remainder += kRootTicksPerVBlankTimes60000;
        const uint64_t whole = gCounter.remainder / 60000;
        gCounter.remainder -= whole * 60000;
        AddCounterTicks(whole);
    }
    if (gCounter.vblankCallback != nullptr) gCounter.vblankCallback();
}

// Adds frames to a 0-59 field, carrying one unit into the next; the excess is dropped.
bool Carry(uint8_t& field, uint32_t add) {
    const uint32_t value = field + add;
    if (value < 60) {
        field = static_cast<uint8_t>(value);
        return false;
    }
    field = 0;
    return true;
}

}  // namespace

int64_t SteadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

RootCounterState& GetRootCounterState() { return gCounter; }
PlayTimeClock& GetPlayTimeClock() { return gPlayTime; }

int32_t WaitVBlank(int32_t n) {
    if (n < 0) return static_cast<int32_t>(gCounter.vblankCount);
    if (n == 1) return static_cast<int32_t>(kHblanksPerFrame);
    const int32_t blanks = n < 1 ? 1 : n;
    for (int32_t i = 0; i < blanks; ++i) OneVBlank();
    return 0;
}

int32_t SetVBlankCallback(TimingCallback callback) {
    gCounter.vblankCallback = callback;
    return 0;
}

int32_t SetRootCounter(uint32_t counter, uint16_t target, int32_t) {
    if (counter == kRootCounter2) {
        gCounter.target = target == 0 ? 0x10000u : target;
        gCounter.count = 0;
        gCounter.remainder = 0;
    }
    return 1;
}

int32_t StartRootCounter(uint32_t counter) {
    if (counter == kRootCounter2) {
        gCounter.timeBaseNs = SteadyNowNs();
        gCounter.running = true;
    }
    return 1;
}

int32_t StopRootCounter(uint32_t counter) {
    if (counter == kRootCounter2) gCounter.running = false;
    return 1;
}

uint32_t GetRCnt(uint32_t counter) {
    if (counter != kRootCounter2) {
        ReportUnported("libetc:GetRCnt (counter other than 2)");
        return 0;
    }
    const int64_t elapsed = SteadyNowNs() - gCounter.timeBaseNs;
    // Whole seconds and the rest apart, so that long runs do not overflow.
    const uint64_t ns = elapsed < 0 ? 0 : static_cast<uint64_t>(elapsed);
    const uint64_t ticks = ns / 1000000000 * kRootCounterHz + ns % 1000000000 * kRootCounterHz / 1000000000;
    return static_cast<uint32_t>(ticks & 0xFFFF);
}

int32_t OpenRootCounterEvent(uint32_t eventClass, int32_t eventSpec, int32_t mode, TimingCallback handler) {
    if (eventClass != kRootCounter2 || eventSpec != 2 || mode != 0x1000 || handler == nullptr) return 0;
    if (gCounter.eventHandler != nullptr) return -1;
    gCounter.eventHandler = handler;
    gCounter.eventEnabled = false;
    return kRootEventId;
}

int32_t CloseRootCounterEvent(int32_t id) {
    if (id == kRootEventId) gCounter.eventHandler = nullptr, gCounter.eventEnabled = false;
    return 1;
}

int32_t EnableRootCounterEvent(int32_t id) {
    if (id == kRootEventId && gCounter.eventHandler != nullptr) gCounter.eventEnabled = true;
    return 1;
}

int32_t DisableRootCounterEvent(int32_t id) {
    if (id == kRootEventId) gCounter.eventEnabled = false;
    return 1;
}

uint32_t AdvanceRootCounter(uint64_t ticks) {
    if (gCounter.target != 0 && gCounter.running) AddCounterTicks(ticks);
    return gCounter.target;
}

void StampFrameStart() { gFrameStartNs = SteadyNowNs(); }

uint16_t FrameWorkElapsed() { return HblankUnitsFromNs(SteadyNowNs() - gFrameStartNs); }

uint16_t HblankUnitsFromNs(int64_t nanoseconds) {
    if (nanoseconds < 0) {
        LogFormatPlain(LogLevel::Error, "clock", "Frame work elapsed duration must not be negative");
        std::abort();
    }
    const uint64_t d = static_cast<uint64_t>(nanoseconds);
    const uint64_t units = d / 1000000000 * 15734 + d % 1000000000 * 15734 / 1000000000;
    return static_cast<uint16_t>(units);
}

int32_t WaitFrame(int32_t n) {
    const int32_t result = WaitVBlank(n);
    // (The main executable's vertical-blank hook after a real wait is empty.)
    ServiceFileLoadSlots();
    if (gPlayTime.hours < 100) {
        if (Carry(gPlayTime.frames, FramePacing()) && Carry(gPlayTime.seconds, 1) && Carry(gPlayTime.minutes, 1))
            gPlayTime.hours += 1;
    }
    return result;
}

void ResetConsoleTiming() {
    gCounter = RootCounterState{.timeBaseNs = SteadyNowNs()};
    gFrameStartNs = SteadyNowNs();
    gPlayTime = PlayTimeClock{};
}

}  // namespace OV::Core
