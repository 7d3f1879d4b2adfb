// One input read as a zone file (checked, its tables, images and palette rows set up)
// and as a room file (checked, set up, read back by the accessors, its placements
// spawned).
#include "fuzz/FuzzTarget.h"
#include "game/base/Actor.h"
#include "game/base/GameHeap.h"
#include "game/base/RoomData.h"
#include "game/field/ActorAnimation.h"
#include "game/field/Actors.h"
#include "game/field/ModelLoader.h"
#include "game/session/RoomEntry.h"

OV_FUZZ_TARGET(data, size) {
    namespace Game = OV::Game;
    const std::span<const uint8_t> file(data, size);
    Game::ResetRoomDataState();
    Game::ResetActorRecordsState();  // actors of the previous input lived in the old heap
    Game::InitGameHeap(Game::GetGameHeapArena(), Game::kGameHeapArenaBytes);
    if (Game::SetUpZoneFromFile(file, "ZONE.ZND")) Game::ReleaseZoneTables();
    if (Game::SetUpRoomFromFile(file, "ROOM.MPD")) {
        (void)Game::GetRoomInfoPair();
        (void)Game::GetRoomEnvironmentLevel();
        (void)Game::GetRoomSection6Entry(3);
        (void)Game::ReadRoomCameraBounds(1, 1);
        for (int yaw = 0; yaw < 4096; yaw += 512) (void)Game::ApplyCameraZone(1, 2, 0, 0, yaw);
        for (uint32_t i = 0; i < Game::g_RoomPlacements.count; ++i)
            (void)Game::CheckActorPlacement(Game::g_RoomPlacements.records[i], static_cast<int32_t>(i), 2);
        Game::SpawnRoomPlacements();
        (void)Game::ReleaseRoomData(0);
    }
}
