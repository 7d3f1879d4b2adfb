#pragma once
// The screens subsystem's state as a whole: its test reset and the clear a session
// change makes (text slots and message windows).

namespace OV::Game {

// Every global of game text, the message windows, the HUD primitives, the battle
// HUD, the script timer, the result screens, the tally, the ending and the title back to start.
void ResetScreensState();
// The host's session change: the text slots, the windows, the choice prompt and the
// battle information message are forgotten (the new session's heap holds nothing).
void ClearScreensSessionState();

}  // namespace OV::Game
