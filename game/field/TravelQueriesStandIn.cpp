/*
 * Defines the one shared travel state and resets it to zeros.
 */
#include "game/field/TravelQueriesStandIn.h"

namespace OV::Game {

TravelState g_TravelState{};
void ResetTravelQueriesStandInState() {
    g_TravelState = {};
}

}  // namespace OV::Game
