// One input read as a room file whose transitions, doors, map scene variants, tile
// events, switches and moving platforms the field then uses: searches on every
// tile, door motions to their end, platform steps and placements, and a walk.
#include "fuzz/FuzzTarget.h"
#include "game/base/Actor.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/RoomData.h"
#include "game/field/Locomotion.h"
#include "game/field/Mechanisms.h"
#include "game/field/RoomExits.h"
#include "game/field/Terrain.h"
#include "game/session/RoomEntry.h"

#include <cstring>

OV_FUZZ_TARGET(data, size) {
    namespace Game = OV::Game;
    // State is cleared on entry rather than on exit, so the early return for a refused room needs
    // no cleanup and the next input still starts fresh.
    Game::ResetRoomDataState();
    Game::ResetMechanismsState();
    Game::ResetRoomExitsState();
    Game::ResetLocomotionState();
    Game::ResetFileLoadSlots();
    Game::InitGameHeap(Game::GetGameHeapArena(), Game::kGameHeapArenaBytes);
    if (!Game::SetUpRoomFromFile(std::span<const uint8_t>(data, size), "ROOM.MPD")) return;

    // Coordinates run -1, 2, 5 and so on up to 32, which puts queries on both sides of a 32-tile
    // room as well as inside it.
    for (int32_t layer = 0; layer < 4; ++layer)
        for (int32_t x = -1; x < 34; x += 3)
            for (int32_t z = -1; z < 34; z += 3) {
                Game::FindTransitionRecords(x, z, layer);
                Game::SelectTransitionAt(x, z, layer);
                Game::FindDoorAt(x, z, layer);
                Game::FindTileEvent(x, z, layer);
                Game::FindContainerAt(x, z, layer);
            }
    for (int32_t e = -1; e < 40; ++e) {
        Game::GetEntryRoomVariant(e);
        Game::ApplyRoomVariant(e);
    }
    int32_t count = 0;
    Game::DoorRecord* doors = Game::GetDoorRecords(&count);
    // The count comes from the room, so the cap of 32 bounds the time per input; the same variable
    // is refilled for the switches below.
    for (int32_t i = 0; doors != nullptr && i < count && i < 32; ++i) Game::RequestDoorMotion(&doors[i]);
    Game::RoomContainerRecord* switches = Game::GetRoomContainerRecords(&count);
    for (int32_t i = 0; switches != nullptr && i < count && i < 32; ++i) Game::ToggleRoomSwitch(&switches[i]);
    Game::RefreshSwitchTiles();
    Game::ResetPlatforms();
    // Doors and switches are triggered before this loop, so that whatever they leave pending is
    // stepped here.
    for (int32_t frame = 0; frame < 40; ++frame) {
        Game::StepDelayedActions();
        Game::StepMovingPlatforms();
    }
    Game::PlatformTop tops[Game::kMaxPlatformTops];
    Game::ListActivePlatforms(tops);
    for (int32_t layer = 0; layer < 8; ++layer) {
        Game::PlatformPlacement out{};
        Game::GetPlatformPlacement(layer, &out);
        Game::GetMovingPlatformTransform(layer);
        // The step argument runs from -2 to 5, so negative steps are covered too.
        Game::SetPlatformStep(layer - 2, layer);
    }
    // A model walking over the terrain in eight directions.
    static Game::ActorModel model;
    // The model is static and would otherwise carry its last position and state into the next
    // input.
    std::memset(&model, 0, sizeof model);
    model.radius = 48;
    model.x = model.z = 200;
    for (int32_t k = 0; k < 64; ++k) {
        // The two remainders walk through a 3 x 3 pattern of moves: k = 0 gives (-24, -24), k = 4
        // stands still and k = 5 gives (24, 0).
        Game::TerrainMove move{(k % 3 - 1) * 24, 0, (k / 3 % 3 - 1) * 24};
        int32_t steps = 0;
        // The largest value, 63 * 517 = 32571, still fits in int16_t.
        model.facing = static_cast<int16_t>(k * 517);
        model.motion = static_cast<uint8_t>(k & 1);
        // The move goes in by address and is read back afterwards, so the model advances by what
        // the call leaves in it; result 3 keeps the model where it is.
        if (Game::MoveActorOnTerrain(&model, &move, &steps, k & 4) != 3) {
            model.x = static_cast<int16_t>(model.x + move.dx);
            model.z = static_cast<int16_t>(model.z + move.dz);
        }
    }
}
