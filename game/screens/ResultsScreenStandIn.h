#pragma once
// Stand-in for the results screen's step counters until that screen lands: its frame
// counter and the flag set when a button starts its leaving animation. Both stay 0.

#include <cstdint>

namespace OV::Game {

extern int32_t g_ResultsScreenFrame;
extern uint32_t g_ResultsScreenLeaving;

void ResetResultsScreenStandInState();

}  // namespace OV::Game
