#pragma once
// Stand-in for the zones and rooms subsystem until it lands: zone and room entry
// and exit without room files, an empty room scene, and the room records the frame
// resets. Entering a room marks it loaded, fades in and hands the field to free
// movement, as a real room entry does once its files are in.

#include <array>
#include <cstdint>

namespace OV::Game {

struct RoomsStandIn {
    int32_t zone = 0, room = 0;
    int32_t areaCode = 0;
    // Calls seen (tests).
    int32_t zoneEntries = 0, zoneExits = 0, roomEntries = 0, roomExits = 0;
    int32_t roomFileLoads = 0, zoneFileLoads = 0, scenesDrawn = 0;
    bool pitDestinationValid = false;
    int32_t pitZone = 0, pitRoom = 0;
    // Game frames run (the effect step's count) when the last room was left and entered.
    int32_t lastExitFrame = -1, lastEntryFrame = -1, levelAtExit = -1;
    int32_t roomClock = 0;
};
extern RoomsStandIn g_RoomsStandIn;

int32_t GetCurrentZoneId();
int32_t GetCurrentRoomId();
int32_t GetRoomAreaCode();
void EnterZone(int32_t zone);
void LeaveZone();
void EnterRoom(int32_t room);
void LeaveRoom();
void DrawRoomScene();
void AdvanceRoomClock();
// The room clock, advanced by the frame pacing each frame.
int32_t GetRoomClock();
void RequestRoomFileLoad(int32_t room);
void RequestZoneFileLoad(int32_t zone);
void SelectEntryRoomVariant(const void* variant);
void RecordTileLeftThrough();
void ShowRoom(int32_t n);
void HideRoom(int32_t n);
// Room records the in-game start clears.
void ClearRoomSections();
void ClearTransitionRecord();
// The room a pit leads to, when the room names one.
bool GetPitDestination(int32_t* zone, int32_t* room);

// The battle module's pair table: a non-zero entry marks an enemy model id whose
// actor has a second model in slot + 4.
extern std::array<uint8_t, 256> g_ActorPairTable;

// Room calls of the event scripts.
void ClearRoomGroupHideBits();
void ApplyRoomVariant(int32_t variant);

void ResetRoomsStandInState();

}  // namespace OV::Game
