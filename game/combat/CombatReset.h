#pragma once
// The combat rules' test reset: every record and table they own back to its start.

namespace OV::Game {

// Also points g_ActionState at the session's action state record.
void ResetCombatState();
// The action state of the in-game session (one record; cleared).
void InitActionState();

}  // namespace OV::Game
