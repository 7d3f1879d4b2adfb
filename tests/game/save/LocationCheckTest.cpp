/*
 * Checks a saved location against the room it claims to be in. The table sets up one small room
 * and, for each row, a valid location with one edit, then expects acceptance or one of three fixed
 * messages. The scene is compared first, so a wrong scene hides a bad position. A second test
 * covers the sign of the scene comparison.
 */
#include "game/save/LocationCheck.h"

#include "game/save/RoomContent.h"

#include <gtest/gtest.h>

#include <functional>

namespace OV::Game::Save {
namespace {

constexpr const char* kScene = "location.scene does not match the MPD actor area";
constexpr const char* kPosition = "location.position is outside the room/native domain";
constexpr const char* kHistory = "static-layer placement history is outside the room";

// Tiles are 128 units wide, so a 4 by 3 room takes x from 0 to 511 and z from 0 to 383. Height is
// bound by the signed 16-bit range, not by the room. Layers may be 0 or 1, and the tiles kept as
// history must lie inside the same 4 by 3 grid.
TEST(SavedLocationCheck, Cases) {
    RoomContent room;
    room.collisionWidth = 4;
    room.collisionHeight = 3;
    // The area number is stored low byte first: 0x34 + 0x01 * 256.
    room.roomInfo[80] = 0x34, room.roomInfo[81] = 0x01;  // actor area 0x134
    const struct {
        const char* name;
        std::function<void(SavedLocation&)> edit;
        const char* error;
    } cases[] = {
        {"zero position and history", [](SavedLocation&) {}, nullptr},
        {"other scene", [](SavedLocation& l) { l.scene = 0x135; }, kScene},
        {"scene before position", [](SavedLocation& l) { l.scene = 1, l.position[0] = -1; }, kScene},
        {"x at the far edge", [](SavedLocation& l) { l.position[0] = 4 * 128 - 1; }, nullptr},
        {"x = W x 128", [](SavedLocation& l) { l.position[0] = 4 * 128; }, kPosition},
        {"x = -1", [](SavedLocation& l) { l.position[0] = -1; }, kPosition},
        {"z = H x 128", [](SavedLocation& l) { l.position[2] = 3 * 128; }, kPosition},
        {"z = -1", [](SavedLocation& l) { l.position[2] = -1; }, kPosition},
        {"y = 32767", [](SavedLocation& l) { l.position[1] = 32767; }, nullptr},
        {"y = -32768", [](SavedLocation& l) { l.position[1] = -32768; }, nullptr},
        {"y = 32768", [](SavedLocation& l) { l.position[1] = 32768; }, kPosition},
        {"floor layer 1", [](SavedLocation& l) { l.floorLayer = 1; }, nullptr},
        {"floor layer 2", [](SavedLocation& l) { l.floorLayer = 2; }, kHistory},
        {"previous tile x = W - 1", [](SavedLocation& l) { l.previousTile.x = 3; }, nullptr},
        {"previous tile x = W", [](SavedLocation& l) { l.previousTile.x = 4; }, kHistory},
        {"previous tile z = H", [](SavedLocation& l) { l.previousTile.z = 3; }, kHistory},
        {"previous layer 2", [](SavedLocation& l) { l.previousTile.layer = 2; }, kHistory},
        {"placement x = W", [](SavedLocation& l) { l.savedPlacement.tile.x = 4; }, kHistory},
        {"placement layer 2", [](SavedLocation& l) { l.savedPlacement.tile.layer = 2; }, kHistory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SavedLocation location{};
        // The matching scene is set before the edit runs, so the rows about scenes can overwrite
        // it.
        location.scene = 0x134;
        c.edit(location);
        const Core::Status result = CheckLocationAgainstRoom(location, room);
        if (c.error == nullptr) {
            EXPECT_TRUE(result) << result.ErrorText();
        } else {
            EXPECT_EQ(result.ErrorText(), c.error);
        }
    }
}

TEST(SavedLocationCheck, SceneComparesWithTheActorAreaAsSigned) {
    // An actor area of 0xFFFF reads -1, which no saved scene (unsigned) can equal.
    RoomContent room;
    // The zeroed position fits even a 1 by 1 room, so the scene is the one thing left to refuse.
    room.collisionWidth = room.collisionHeight = 1;
    room.roomInfo[80] = room.roomInfo[81] = 0xFF;
    SavedLocation location{};
    // Both sides hold the bits 0xFFFF. Compared as 16-bit patterns they would match; widened, they
    // are 65535 and -1.
    location.scene = 0xFFFF;
    EXPECT_EQ(CheckLocationAgainstRoom(location, room).ErrorText(), kScene);
}

}  // namespace
}  // namespace OV::Game::Save
