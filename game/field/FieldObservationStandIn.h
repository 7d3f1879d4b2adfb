#pragma once
// Stand-in for two in-game globals the observations read that the field does not
// keep yet: the game-over flag (set after the player's defeat) and the current scene
// number (from the room header). Both stay 0 until the field sets them.

#include <cstdint>

namespace OV::Game {

extern uint8_t g_GameOverFlag;
extern int32_t g_CurrentScene;

void ResetFieldObservationStandInState();

}  // namespace OV::Game
