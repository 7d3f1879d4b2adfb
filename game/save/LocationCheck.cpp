/*
 * Rejects a saved location that cannot belong to the given room, testing scene, position and tile
 * history in that order and returning the first mismatch as an error.
 */
#include "game/save/LocationCheck.h"

#include "game/save/RoomContent.h"

namespace OV::Game::Save {
namespace {

bool TileInside(const TilePosition& tile, int32_t width, int32_t height) {
    return tile.layer <= 1 && tile.x < width && tile.z < height;
}

}  // namespace

Core::Status CheckLocationAgainstRoom(const SavedLocation& location, const RoomContent& room) {
    if (location.scene != static_cast<int16_t>(room.ActorArea())) {
        return Core::MakeError("location.scene does not match the MPD actor area");
    }
    const int64_t width = room.collisionWidth, height = room.collisionHeight;
    const int64_t x = location.position[0], y = location.position[1], z = location.position[2];
    // A tile spans 128 units, so a room 10 tiles wide accepts x from 0 to 1279 and rejects 1280.
    // Height has no grid limit; it must fit the int16 that the resume narrows it to.
    if (x < 0 || x >= width * 128 || z < 0 || z >= height * 128 || y < -32768 || y > 32767) {
        return Core::MakeError("location.position is outside the room/native domain");
    }
    if (location.floorLayer > 1 || !TileInside(location.previousTile, int32_t(width), int32_t(height)) ||
        !TileInside(location.savedPlacement.tile, int32_t(width), int32_t(height))) {
        return Core::MakeError("static-layer placement history is outside the room");
    }
    return {};
}

}  // namespace OV::Game::Save
