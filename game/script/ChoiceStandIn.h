#pragma once
// Stand-in for the choice opcode's wait byte until the choice opcode lands: set while
// an event waits for the player's answer; nothing sets it yet.

#include <cstdint>

namespace OV::Game {

extern uint8_t g_ChoiceActive;

void ResetChoiceStandInState();

}  // namespace OV::Game
