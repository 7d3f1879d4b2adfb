#pragma once
// The records of the zone and room the player is in: the file being read, the zone's
// music, the room scene's clock and counters, and the battle module's zone tables;
// with their plain queries and setters. Room entry fills them.

#include "game/base/FileLoad.h"

#include <array>
#include <cstdint>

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

int32_t GetCurrentZoneId();
int32_t GetCurrentRoomId();
uint32_t GetRoomMusicId();
void SetAmbientFreeze(int32_t flag);
// The room clock, advanced by the frame pacing each frame unless the ambience is frozen.
int32_t GetRoomClock();

}  // namespace OV::Game
