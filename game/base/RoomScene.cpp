/*
 * Defines the zone and room records and two zero-filled 256-entry tables, and answers queries
 * straight from the records; a freeze request stores any non-zero flag as 1.
 */
#include "game/base/RoomScene.h"

namespace OV::Game {

ZoneState g_ZoneState;
RoomSceneState g_RoomScene;
std::array<uint16_t, 256> g_ZoneMusicTable{};
std::array<uint8_t, 256> g_ActorPairTable{};

int32_t GetCurrentZoneId() { return g_RoomScene.currentZone; }
int32_t GetCurrentRoomId() { return g_RoomScene.currentRoom; }
uint32_t GetRoomMusicId() { return g_ZoneState.musicId; }
void SetAmbientFreeze(int32_t flag) { g_RoomScene.ambientFreeze = static_cast<uint8_t>(flag != 0); }
int32_t GetRoomClock() { return g_RoomScene.clock; }

}  // namespace OV::Game
