#pragma once
// The script timer's rules: a countdown or stopwatch that event scripts start, pause and
// reset, mirrored into script flags 160-163 (hundredths, seconds, minutes, hours). Once
// per second it asks the room's timed triggers (kind 16); the battle HUD shows it.

#include "game/base/ScriptTimerRecord.h"

#include <cstdint>

namespace OV::Game {

void StartScriptTimer(int32_t mode, int32_t value, uint32_t packed);
void ResetScriptTimer();
int32_t PauseScriptTimer(int32_t pause);
// One frame of the timer; 1 when a timed room trigger started an event.
int32_t TickScriptTimer();

void ResetScriptTimerState();

}  // namespace OV::Game
