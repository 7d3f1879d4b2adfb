#pragma once
// Stand-in for the room a pit leads to (the room info pair) until it lands.

#include <cstdint>

namespace OV::Game {

struct RoomsStandIn {
    bool pitDestinationValid = false;
    int32_t pitZone = 0, pitRoom = 0;
};
extern RoomsStandIn g_RoomsStandIn;

// The room a pit leads to, when the room names one.
bool GetPitDestination(int32_t* zone, int32_t* room);

void ResetRoomsStandInState();

}  // namespace OV::Game
