#pragma once
// Entering and leaving zones and rooms: the zone and room files are read through the
// file-load slots into top-of-heap buffers, checked, set up into bottom-of-heap
// tables and freed; the room's actors are placed; the room scene is drawn each
// frame. A zone or room file that cannot be used ends the game with a message, as a
// failed disc read does.

#include "game/base/FileLoad.h"

#include <array>
#include <cstdint>
#include <string>

namespace OV::Game {

// A zone or room file being read: its slot and top-of-heap buffer.
struct PendingFileLoad {
    FileLoadSlot* slot;
    uint8_t* buffer;
    uint32_t bytes;
    int32_t id;  // zone id or room id
};

struct ZoneState {
    PendingFileLoad load;
    uint32_t musicId;      // of the zone entered last
    int32_t musicHandle;   // the zone's loaded music slot, 0 when none
    uint8_t musicToStart;  // loaded by the zone entry, started by its first room
    uint8_t musicFaded;    // the zone change request faded the music out
    uint8_t enteredBefore;
};
extern ZoneState g_ZoneState;

struct RoomSceneState {
    PendingFileLoad load;
    int32_t currentZone, currentRoom;
    uint8_t ambientFreeze;
    int32_t clock;
    int32_t lastAreaCode;
    int32_t minimapSlide;  // 0..8
    int32_t frameCounter;  // room scene frames since the room was set up
    uint32_t entries;      // rooms entered since start
    std::array<int32_t, 4> roomCounters;
};
extern RoomSceneState g_RoomScene;

// Tables of the battle module that the room loader reads: the music id of each zone
// (for the fade at a zone change request) and the actor kinds that take a pair of
// slots (k and k + 4). Their place in the module is not known: both stay empty.
extern std::array<uint16_t, 256> g_ZoneMusicTable;
extern std::array<uint8_t, 256> g_ActorPairTable;

// A zone or room file that cannot be used: logged on "field" with the file and the
// cause, then the game ends through this hook (by default an error message box and
// exit code 1). A hook that returns (tests) leaves the zone or room without data.
using RoomDataFailureHook = void (*)(const std::string& message);
RoomDataFailureHook SetRoomDataFailureHook(RoomDataFailureHook hook);

// Zone.
void RequestZoneFileLoad(int32_t zone);
int32_t EnterZone(int32_t zone);
void LeaveZone();
uint32_t GetRoomMusicId();
void SetZoneRoomTable(const uint8_t* bytes, uint32_t size);
void SetZoneActorTables(const uint8_t* actorTables);
void ResetRoomCacheAndScriptTimer();
void RoomLoadNoOp();

// Room.
void RequestRoomFileLoad(int32_t room);
void EnterRoom(int32_t room);
void LeaveRoom();
// Drops every queued model request, releasing the head's file slot and read buffer.
void ReleaseModelLoadQueue();
int32_t GetCurrentZoneId();
int32_t GetCurrentRoomId();
int32_t ShowRoom(int32_t roomIndex);
int32_t HideRoom(int32_t roomIndex);
void SetRoomVisible(int32_t value);
void SetRoomPlacements(const uint8_t* bytes, uint32_t size);
void PlacePlayerAtEntry();
void SpawnRoomPlacements();
void ReleaseRoomActorSlots();

// The room scene.
void DrawRoomScene();
void DrawRoomGeometry(uint8_t* mesh);
void AdvanceRoomClock();
inline constexpr int32_t kCratePaletteSlot = 13;
void UploadRoomPalettes();
void ClearRoomGroupHideBits();
void SetAmbientFreeze(int32_t flag);
// The room clock, advanced by the frame pacing each frame unless the ambience is frozen.
int32_t GetRoomClock();
uint8_t* GetRoomRouteData();
int32_t GetRoomLightColorAt(uint32_t position, uint8_t* colour);

// The in-game start's clear of the room records: the heap they lived in was just
// made anew, so every block is forgotten, none freed.
void ClearRoomSections();

void ResetRoomEntryState();

}  // namespace OV::Game
