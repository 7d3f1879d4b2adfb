#pragma once
// Stand-in for the zones and rooms subsystem until it lands: zone and room entry
// and exit without room files, an empty room scene, and the room records the frame
// resets. Entering a room marks it loaded, fades in and hands the field to free
// movement, as a real room entry does once its files are in.

#include <cstdint>

namespace OV::Game {

struct RoomsStandIn {
    int32_t zone = 0, room = 0;
    int32_t areaCode = 0;
    // Calls seen (tests).
    int32_t zoneEntries = 0, zoneExits = 0, roomEntries = 0, roomExits = 0;
    int32_t roomFileLoads = 0, zoneFileLoads = 0, scenesDrawn = 0;
    int32_t tileWord = 0;  // the tile word under the player
    int32_t floorHeight = 0;
    bool pitDestinationValid = false;
    int32_t pitZone = 0, pitRoom = 0;
    // Game frames run (the effect step's count) when the last room was left and entered.
    int32_t ambientStops = 0;
    int32_t lastExitFrame = -1, lastEntryFrame = -1, levelAtExit = -1;
};
extern RoomsStandIn g_RoomsStandIn;

int32_t GetCurrentZoneId();
int32_t GetCurrentRoomId();
int32_t GetRoomAreaCode();
void EnterZone(int32_t zone);
void LeaveZone();
void EnterRoom(int32_t room);
void LeaveRoom();
void DrawRoomBackground();
void DrawRoomScene();
void AdvanceRoomClock();
void RequestRoomFileLoad(int32_t room);
void RequestZoneFileLoad(int32_t zone);
void SelectEntryRoomVariant(const void* variant);
void RecordTileLeftThrough();
void ShowRoom(int32_t n);
void HideRoom(int32_t n);
void SetRoomEnvironmentValues(int32_t a, int32_t b);
// Room records the in-game start clears.
void ClearRoomSections();
void ClearTransitionRecord();
void ResetRoomEnvironment();
void SetBackgroundGradient(const uint8_t* colours);
uint32_t GetTileWordAt(int32_t x, int32_t z, int32_t layer);
// The floor height word of a tile (low 15 bits, sign-extended by the caller).
int32_t GetFloorHeight(int32_t x, int32_t z, int32_t layer);
// The room a pit leads to, when the room names one.
bool GetPitDestination(int32_t* zone, int32_t* room);

// Room calls of the event scripts.
void ClearRoomGroupHideBits();
void StopRoomAmbientSound();
void ApplyRoomVariant(int32_t variant);

void ResetRoomsStandInState();

}  // namespace OV::Game
