/*
 * Keeps one flag byte that starts at zero and resets to it.
 */
#include "game/script/ChoiceStandIn.h"

namespace OV::Game {

uint8_t g_ChoiceActive = 0;

void ResetChoiceStandInState() { g_ChoiceActive = 0; }

}  // namespace OV::Game
