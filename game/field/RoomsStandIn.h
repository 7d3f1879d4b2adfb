#pragma once
// Stand-in for the room exits' records until they land: the transition record, the
// entry's room variant, the tile left through and the room a pit leads to.

#include <cstdint>

namespace OV::Game {

struct RoomsStandIn {
    bool pitDestinationValid = false;
    int32_t pitZone = 0, pitRoom = 0;
};
extern RoomsStandIn g_RoomsStandIn;

void ClearTransitionRecord();
void SelectEntryRoomVariant(const void* variant);
void RecordTileLeftThrough();
// The room a pit leads to, when the room names one.
bool GetPitDestination(int32_t* zone, int32_t* room);

// Room calls of the event scripts.
void ApplyRoomVariant(int32_t variant);

void ResetRoomsStandInState();

}  // namespace OV::Game
