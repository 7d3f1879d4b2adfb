#include "game/field/TravelQueriesStandIn.h"

namespace OV::Game {

TravelState g_TravelState{};
TravelQueriesStandIn g_TravelQueriesStandIn{};

int32_t GetSavePointStateAtPlayer() { return g_TravelQueriesStandIn.savePointAtPlayer; }

void ResetTravelQueriesStandInState() {
    g_TravelState = {};
    g_TravelQueriesStandIn = {};
}

}  // namespace OV::Game
