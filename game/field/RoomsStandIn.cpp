/*
 * Answers the pit destination from one global record, writing both outputs even when the result is
 * false.
 */
#include "game/field/RoomExits.h"
#include "game/field/RoomsStandIn.h"

namespace OV::Game {

RoomsStandIn g_RoomsStandIn;

bool GetPitDestination(int32_t* zone, int32_t* room) {
    *zone = g_RoomsStandIn.pitZone;
    *room = g_RoomsStandIn.pitRoom;
    return g_RoomsStandIn.pitDestinationValid;
}

void ResetRoomsStandInState() {
    g_RoomsStandIn = RoomsStandIn{};
}

}  // namespace OV::Game
