#pragma once
// Stand-in for the field's travel state until the field code that owns it lands: the
// travel row's state (0 none, 1 offered, 2 barred) and the 48 place bytes (0 unknown,
// 1 known, 2 known but barred) are what a test or the game's state set. Whether the
// player stands on a save point is the room mechanisms' GetSavePointStateAtPlayer.

#include <array>
#include <cstdint>

namespace OV::Game {

struct TravelState {
    uint8_t rowState = 0;
    std::array<uint8_t, 48> places{};
};
extern TravelState g_TravelState;

void ResetTravelQueriesStandInState();

}  // namespace OV::Game
