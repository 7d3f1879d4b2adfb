/*
 * Defines the two shared counters and a reset that zeroes both together.
 */
#include "game/screens/ResultsScreenStandIn.h"

namespace OV::Game {

int32_t g_ResultsScreenFrame = 0;
uint32_t g_ResultsScreenLeaving = 0;

void ResetResultsScreenStandInState() {
    g_ResultsScreenFrame = 0;
    g_ResultsScreenLeaving = 0;
}

}  // namespace OV::Game
