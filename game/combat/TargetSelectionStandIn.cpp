/*
 * Holds the selection step byte, 0 at start and after reset.
 */
#include "game/combat/TargetSelectionStandIn.h"

namespace OV::Game {

uint8_t g_TargetSelectionStep = 0;

void ResetTargetSelectionStandInState() { g_TargetSelectionStep = 0; }

}  // namespace OV::Game
