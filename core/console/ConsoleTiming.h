#pragma once
// The console's timing services as the ported game sees them: the vertical-blank
// wait (the game fiber's only yield, one host tick of 1001/60000 s), root counter 2
// and its event (which drives the sound driver's tick), and the frame-work clock in
// horizontal-blank units.
// Game time is counted in vertical blanks; only GetRCnt and the frame-work clock
// read the steady clock.

#include <cstdint>

namespace OV::Core {

using TimingCallback = void (*)();

inline constexpr uint32_t kRootCounter2 = 0xF2000002u;
inline constexpr uint64_t kRootCounterHz = 4233600;
// Counter ticks of one vertical blank, times 60000: 4233600 * 1001.
inline constexpr uint64_t kRootTicksPerVBlankTimes60000 = 4237833600ull;
inline constexpr uint32_t kHblanksPerFrame = 263;

struct RootCounterState {
    uint32_t vblankCount = 0;
    int64_t timeBaseNs = 0;
    uint32_t target = 0;  // 1..0x10000; 0 before the first SetRootCounter
    uint64_t count = 0;
    uint64_t remainder = 0;  // in 1/60000 counter ticks
    bool running = false;
    TimingCallback vblankCallback = nullptr;
    TimingCallback eventHandler = nullptr;
    bool eventEnabled = false;
};

RootCounterState& GetRootCounterState();

int32_t WaitVBlank(int32_t n);
int32_t SetVBlankCallback(TimingCallback callback);
int32_t SetRootCounter(uint32_t counter, uint16_t target, int32_t mode);
int32_t StartRootCounter(uint32_t counter);
int32_t StopRootCounter(uint32_t counter);
uint32_t GetRCnt(uint32_t counter);
int32_t OpenRootCounterEvent(uint32_t eventClass, int32_t eventSpec, int32_t mode, TimingCallback handler);
int32_t CloseRootCounterEvent(int32_t id);
int32_t EnableRootCounterEvent(int32_t id);
int32_t DisableRootCounterEvent(int32_t id);
// Adds counter ticks by hand as one vertical blank does; returns the target.
uint32_t AdvanceRootCounter(uint64_t ticks);

void StampFrameStart();
uint16_t FrameWorkElapsed();
// Horizontal-blank units (15734 per second) of a duration; a negative one aborts.
uint16_t HblankUnitsFromNs(int64_t nanoseconds);

// Nanoseconds of the steady clock.
int64_t SteadyNowNs();

// Back to the start-up state (tests).
void ResetConsoleTimingState();

}  // namespace OV::Core
