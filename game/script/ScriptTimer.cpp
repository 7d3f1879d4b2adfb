/*
 * Keeps the one script timer, g_ScriptTimer, and copies it into the script flags when it starts,
 * resets or ticks. Mode 0 stands still, mode 1 counts up from zero, and the other modes count down
 * from a packed start value. TickScriptTimer steps by g_FramePacing and counts 60 units to the
 * second, so the timer keeps its speed when the pacing changes.
 */
#include "game/script/ScriptTimer.h"

#include "game/base/Random.h"
#include "game/base/ScriptFlags.h"
#include "game/base/ViewContext.h"
#include "game/screens/BattleHud.h"  // calls ShowHudTimer, HideHudTimer: the HUD shows the running timer
#include "game/script/RoomTriggers.h"

#include <algorithm>

namespace OV::Game {

ScriptTimer g_ScriptTimer{};

namespace {

void SetTimerFlags(int32_t hundredths) {
    const ScriptTimer& t = g_ScriptTimer;
    SetScriptFlag(160, hundredths);
    SetScriptFlag(161, t.seconds);
    SetScriptFlag(162, t.minutes);
    SetScriptFlag(163, t.hours);
}

}  // namespace

void StartScriptTimer(int32_t mode, int32_t value, uint32_t packed) {
    ScriptTimer& t = g_ScriptTimer;
    t.mode = uint8_t(mode);
    t.resetScope = uint16_t(value);
    // The packed start holds hours, minutes, seconds and frames from the high byte down:
    // 0x00011E00 gives 1 minute 30 seconds. Mode 1 ignores it and starts at zero.
    t.frames = t.seconds = t.minutes = t.hours = 0;
    if (t.mode != 1) {
        t.frames = int8_t(packed & 0xFF);
        t.seconds = int8_t(packed >> 8 & 0xFF);
        t.minutes = int8_t(packed >> 16 & 0xFF);
        t.hours = int8_t(packed >> 24 & 0xFF);
    }
    SetTimerFlags(t.frames);
    ShowHudTimer();
}

void ResetScriptTimer() {
    ScriptTimer& t = g_ScriptTimer;
    t.mode = 0;
    t.frames = t.seconds = t.minutes = t.hours = 0;
    SetTimerFlags(0);
    HideHudTimer();
}

int32_t PauseScriptTimer(int32_t pause) {
    ScriptTimer& t = g_ScriptTimer;
    if (pause != 0) {
        // Only the mode is set aside, so the count resumes where it stood; with mode 0 the tick
        // returns before it touches anything.
        t.pausedMode = t.mode;
        t.mode = 0;
        HideHudTimer();
        return t.pausedMode;
    }
    t.mode = t.pausedMode;
    ShowHudTimer();
    return t.mode;
}

int32_t TickScriptTimer() {
    ScriptTimer& t = g_ScriptTimer;
    if (t.mode == 0) return 0;
    const int32_t interval = g_FramePacing;
    if (t.mode != 1) {
        if (t.frames != 0 || t.seconds != 0 || t.minutes != 0 || t.hours != 0) {
            // A borrow refills the frames with 60 before the step below: at interval 2, one minute
            // becomes 59 seconds and 58 frames.
            if (t.frames == 0) {
                if (--t.seconds < 0) {
                    t.seconds = 59;
                    if (--t.minutes < 0) {
                        t.minutes = 59;
                        const int32_t hours = t.hours - 1;
                        t.hours = int8_t(hours == 1 || hours < 0 ? 0 : hours);
                    }
                }
                t.frames = 60;
            }
            // A count that is no multiple of the interval stops at 0 rather than passing it.
            t.frames = int8_t(std::max(t.frames - interval, 0));
        }
    } else if (t.hours == 0) {
        t.frames = int8_t(t.frames + interval);
        if (t.frames >= 60) {
            t.frames = 0;
            if (++t.seconds >= 60) {
                t.seconds = 0;
                if (++t.minutes >= 60) {
                    t.minutes = 0;
                    ++t.hours;
                }
            }
        }
    }
    int32_t hundredths = 0;
    // 81920 / 49152 equals 100 / 60, so 30 frames give 50 before the random part varies the last
    // digits. The cap keeps the value to two digits.
    if (t.frames != 0) hundredths = std::min((81920 * t.frames + 5 * NextRandom()) / 49152, 99);
    SetTimerFlags(hundredths);
    // The triggers are asked only at frame 0. A countdown that has run out stays there, so it asks
    // again on each tick.
    if (t.frames != 0) return 0;
    return EvaluateRoomTriggers(16) == 1 ? 1 : 0;
}

void ResetScriptTimerState() { g_ScriptTimer = {}; }

}  // namespace OV::Game
