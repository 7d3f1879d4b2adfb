#pragma once
// Stand-in for the field's travel state and save-point query until the field code
// that owns them lands: the travel row's state (0 none, 1 offered, 2 barred), the 48
// place bytes (0 unknown, 1 known, 2 known but barred) and whether the player stands
// on a save point are what a test or the game's state set.

#include <array>
#include <cstdint>

namespace OV::Game {

struct TravelState {
    uint8_t rowState = 0;
    std::array<uint8_t, 48> places{};
};
extern TravelState g_TravelState;

struct TravelQueriesStandIn {
    int32_t savePointAtPlayer = 0;
};
extern TravelQueriesStandIn g_TravelQueriesStandIn;

// Nonzero when the player stands on a save point.
int32_t GetSavePointStateAtPlayer();

void ResetTravelQueriesStandInState();

}  // namespace OV::Game
