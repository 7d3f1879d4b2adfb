#include "game/base/FrameWait.h"

#include "core/console/ConsoleTiming.h"
#include "game/base/FileLoad.h"
#include "game/base/ViewContext.h"

namespace OV::Game {


namespace {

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

int32_t WaitFrame(int32_t n) {
    const int32_t result = Core::WaitVBlank(n);
    // (The main executable's vertical-blank hook after a real wait is empty.)
    ServiceFileLoadSlots();
    if (g_PlayTime.hours < 100) {
        if (Carry(g_PlayTime.frames, static_cast<uint32_t>(g_FramePacing)) && Carry(g_PlayTime.seconds, 1) &&
            Carry(g_PlayTime.minutes, 1))
            g_PlayTime.hours += 1;
    }
    return result;
}

void ResetFrameWaitState() { g_PlayTime = PlayTimeClock{}; }

}  // namespace OV::Game
