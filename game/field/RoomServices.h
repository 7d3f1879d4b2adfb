#pragma once
// The room services the field, the scripts and the room entry share: the zone and room
// file requests, the fatal report of a file or heap block the game cannot use, the
// room's visibility, its palettes, its mesh groups, its route data and its light.

#include <cstdint>
#include <string>

namespace OV::Game {

// A zone or room file that cannot be used, logged on "field" with the file and the cause,
// ends the game (a test seam's hook may take the failure); logged: the cause was logged.
void FailRoomData(const std::string& file, const std::string& cause, bool logged = false);
// A block the loaders need that the heap cannot give: the game cannot go on either.
void FailRoomMemory(const std::string& what, uint64_t bytes);
std::string ZoneFileName(int32_t zone);
// The room file's name in the data folder, or a description of it.
std::string RoomFileName(int32_t room);

// Starts the zone's or the room's file read into a top-of-heap buffer.
void RequestZoneFileLoad(int32_t zone);
void RequestRoomFileLoad(int32_t room);

int32_t ShowRoom(int32_t roomIndex);
int32_t HideRoom(int32_t roomIndex);
void SetRoomVisible(int32_t value);

inline constexpr int32_t kCratePaletteSlot = 13;
void UploadRoomPalettes();
void ClearRoomGroupHideBits();
uint8_t* GetRoomRouteData();
int32_t GetRoomLightColorAt(uint32_t position, uint8_t* colour);

}  // namespace OV::Game
