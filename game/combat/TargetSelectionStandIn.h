#pragma once
// Stand-in for the state byte of the combat target-selection sequence until the
// sequence keeps one; the observations read it as "selection_step". It stays 0.

#include <cstdint>

namespace OV::Game {

extern uint8_t g_TargetSelectionStep;

void ResetTargetSelectionStandInState();

}  // namespace OV::Game
