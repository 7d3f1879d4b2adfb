#pragma once
// Entering and leaving zones and rooms: the zone and room files are read through the
// file-load slots into top-of-heap buffers, checked, set up into bottom-of-heap
// tables and freed; the room's actors are placed; the room scene is drawn each
// frame. A zone or room file that cannot be used ends the game with a message, as a
// failed disc read does.

#include "game/base/FileLoad.h"
#include "game/base/RoomScene.h"
#include "game/field/RoomServices.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace OV::Game {

// Zone.
int32_t EnterZone(int32_t zone);
void LeaveZone();
void SetZoneRoomTable(const uint8_t* bytes, uint32_t size);
void SetZoneActorTables(const uint8_t* actorTables);
void ResetRoomCacheAndScriptTimer();
void RoomLoadNoOp();

// Room.
void EnterRoom(int32_t room);
void LeaveRoom();
// Drops every queued model request, releasing the head's file slot and read buffer.
void ReleaseModelLoadQueue();
void SetRoomPlacements(const uint8_t* bytes, uint32_t size);
// Checks a room file already read and sets the room's data up from it: sections,
// container contents, placements (a lab session's in their place) and camera bounds.
// False (logged with the file and field) when the file is refused; the room then has
// no data.
bool SetUpRoomFromFile(std::span<const uint8_t> file, std::string_view name);
void PlacePlayerAtEntry();
void SpawnRoomPlacements();
void ReleaseRoomActorSlots();

// The room scene.
void DrawRoomScene();
void DrawRoomGeometry(uint8_t* mesh);
void AdvanceRoomClock();

// The in-game start's clear of the room records: the heap they lived in was just
// made anew, so every block is forgotten, none freed.
void ClearRoomSections();

void ResetRoomEntryState();

}  // namespace OV::Game
