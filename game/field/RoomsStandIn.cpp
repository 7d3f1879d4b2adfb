#include "game/field/RoomsStandIn.h"

namespace OV::Game {

RoomsStandIn g_RoomsStandIn;

void ClearTransitionRecord() {}
void SelectEntryRoomVariant(const void*) {}
void RecordTileLeftThrough() {}
bool GetPitDestination(int32_t* zone, int32_t* room) {
    *zone = g_RoomsStandIn.pitZone;
    *room = g_RoomsStandIn.pitRoom;
    return g_RoomsStandIn.pitDestinationValid;
}

void ApplyRoomVariant(int32_t) {}

void ResetRoomsStandInState() {
    g_RoomsStandIn = RoomsStandIn{};
}

}  // namespace OV::Game
