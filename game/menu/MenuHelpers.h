#pragma once
// The menu screens' closing and hand-over steps, and the reset of each menu module's
// screen state (what reading the module afresh did). The drawing services the screens
// share come with it.

#include "game/ui/DrawingServices.h"

#include <cstdint>

namespace OV::Game {

// A screen's closing step, run each frame until it ends the screen: the help window and
// the header close; once the windows are idle the step goes back to 0 and the screen
// ends (1), else it waits (0).
int32_t CloseMenuScreen(uint8_t& step);
// The same, and the drive goes on in `state` (the list the screen was opened from).
int32_t LeaveMenuScreen(uint8_t& step, uint8_t state);
// Once the windows are idle: the screen ends with `followUp` for the drive and hands it
// to `state`, keeping the screen's own state to come back to (0 while it waits).
int32_t HandOverMenuScreen(uint8_t& step, uint16_t followUp, uint8_t state);

// Module n's reset, run each time module n finishes loading.
void ResetMenuModule(int32_t index);
void ResetMenuBaseModule();

}  // namespace OV::Game
