// The player walks through the real frame: the host, the game fiber, the session
// flow and the in-game loop in a synthetic zone of two rooms, driven by pad presses.

#include "content/ContentStore.h"
#include "core/host/GameHost.h"
#include "game/base/FileLoad.h"
#include "game/base/InGameState.h"
#include "game/base/RoomData.h"
#include "game/base/RoomScene.h"
#include "game/base/TestSeams.h"
#include "game/base/ViewContext.h"
#include "game/effects/EffectManager.h"
#include "game/field/Actors.h"
#include "game/field/FieldCamera.h"
#include "game/field/Locomotion.h"
#include "game/field/RoomExits.h"
#include "game/field/ScreenTransition.h"
#include "game/screens/TitleScreen.h"
#include "game/session/GameServices.h"
#include "game/session/SessionFlow.h"
#include "render/RenderState.h"
#include "support/ActorFixture.h"
#include "support/HostTestSupport.h"
#include "support/NewGameHost.h"
#include "support/RoomFileBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace OV::Game {
namespace {

constexpr int16_t kBase = 100;
uint8_t HeightByte(int32_t y) { return static_cast<uint8_t>((kBase - y / 8) / 2); }

// Room 0 of zone 1: 8 x 8 tiles at height 0, a wall 512 high along z = 6 east of x = 4,
// a 48 step on tile (2, 4) that is also an exit tile to room 1. Room 1: flat.
std::string ScenarioRoom(bool first) {
    std::vector<uint8_t> heights(64, HeightByte(0));
    std::vector<uint32_t> words(64, 0);
    std::vector<TransitionRecord> exits;
    if (first) {
        for (int x = 4; x < 8; ++x) heights[static_cast<size_t>(x + 6 * 8)] = HeightByte(-512);
        heights[2 + 4 * 8] = HeightByte(-48);
        words[2 + 4 * 8] = 0x4000;
        exits.push_back({.zone = 1, .room = 1, .tileKey = 2 | 4 << 5, .entryWord = 3u << 8 | 5u << 26});
    }
    OV::Test::RoomFileSpec spec;
    spec.sections[1] = OV::Test::BuildTileHeightGrid(8, 8, kBase, heights);
    spec.sections[2] = OV::Test::BuildTileWords(words);
    spec.sections[3].assign(reinterpret_cast<const char*>(exits.data()), exits.size() * sizeof(TransitionRecord));
    spec.sections[10] = std::string(88, '\0');
    return OV::Test::BuildRoomFile(spec);
}

// Room 0 of zone 1: 8 x 8 tiles at height 0 and a ledge 96 high on rows z >= 5. West of
// x = 4 the ledge and the row before it carry the shared-step bit (tile-word bit 5);
// east of it the same rise is unmarked.
std::string LedgeRoom() {
    std::vector<uint8_t> heights(64, HeightByte(0));
    std::vector<uint32_t> words(64, 0);
    for (int z = 5; z < 8; ++z)
        for (int x = 0; x < 8; ++x) heights[static_cast<size_t>(x + z * 8)] = HeightByte(-96);
    for (int z = 4; z < 8; ++z)
        for (int x = 0; x < 4; ++x) words[static_cast<size_t>(x + z * 8)] = 0x20;
    OV::Test::RoomFileSpec spec;
    spec.sections[1] = OV::Test::BuildTileHeightGrid(8, 8, kBase, heights);
    spec.sections[2] = OV::Test::BuildTileWords(words);
    spec.sections[10] = std::string(88, '\0');
    return OV::Test::BuildRoomFile(spec);
}

// Runs the game until the player is free to move and gives it the walker's radius and
// speeds (the player's block as a spawn leaves it: no model file is on these discs).
ActorModel* FreeWalkingPlayer(const std::function<void()>& frame) {
    for (int i = 0; i < 400 && !(g_InGameMode == kModeFreeMovement && g_ScreenTransition.state == kTransitionNone); ++i)
        frame();
    EXPECT_EQ(g_InGameMode, kModeFreeMovement);
    if (GetActorModel(0) == nullptr) g_PlayerActor = OV::Test::PlaceTestActor(0).actor;
    ActorModel* player = GetActorModel(0);
    if (player == nullptr) return nullptr;
    player->radius = 32;
    player->speedMultiplier = 4;
    SetObjectSpeedLimits(0, 9 * 4096, 18 * 4096);
    if (ActorStats* stats = GetActorStats(0)) stats->baseSpeeds = {9, 18};
    return player;
}

class WalkScenarioTest : public OV::Test::NewGameHostTest {
protected:
    void SetUp() override {
        NewGameHostTest::SetUp();
        OV::Test::RoomDataFolder data;
        data.AddZone(1, {}, {ScenarioRoom(true), ScenarioRoom(false)});
        Install(data);
    }
};

TEST_F(WalkScenarioTest, ThePlayerStopsAtAWallClimbsAStepAndLeavesThroughAnExit) {
    ActorModel* player = FreeWalkingPlayer([this] { Frame(0); });
    ASSERT_NE(player, nullptr);
    // Start at tile (5, 4), facing the wall (+z is "up" for the camera's yaw 2048).
    player->x = 5 * 128 + 64, player->y = 0, player->z = 4 * 128 + 64;
    ASSERT_EQ(g_FieldCamera.yaw, 2048);
    ResetFieldCamera(-1, 1);  // the view on the player where it was put

    auto checkCamera = [&](const Render::LongVector& before) {
        const Render::LongVector& t = g_ViewContext.target;
        EXPECT_LE(std::hypot(double(t.x - before.x), double(t.z - before.z)), 18.0 * 4096 + 1);
        EXPECT_LE(t.y, 0);
        const int32_t margin = g_FieldCamera.distance * 4096 / kFarDistance * 360;
        EXPECT_GE(t.x, (g_RoomCameraBounds[0] << 19) + margin - 4096);
        EXPECT_LE(t.x, (g_RoomCameraBounds[2] << 19) - margin + 4096);
    };
    // Run into the wall: 18 a frame until it stops, the centre never in the wall's tile.
    int32_t lastZ = player->z;
    for (int frame = 0; frame < 40; ++frame) {
        const Render::LongVector before = g_ViewContext.target;
        Frame(0x1000);
        checkCamera(before);
        ASSERT_LT(player->z, 6 * 128) << "frame " << frame;
        if (player->z - lastZ > 0) {
            EXPECT_EQ(player->z - lastZ, 18) << "running, frame " << frame;
        }
        lastZ = player->z;
        EXPECT_EQ(player->y, 0);
    }
    EXPECT_GT(player->z, 6 * 128 - 64) << "it reached the wall";

    // Walk (R2) west then onto the step from the south: up 48 with no fall, then the exit.
    player->x = 2 * 128 + 64, player->z = 3 * 128 + 64;
    bool left = false;
    for (int frame = 0; frame < 40 && !left; ++frame) {
        const int32_t z = player->z;
        Frame(0x1000 | 0x0002);
        if (g_ScreenTransition.state != kTransitionNone) {
            left = true;
            break;
        }
        EXPECT_EQ(player->motion & 7, 0) << "no fall, frame " << frame;
        EXPECT_LE(player->z - z, 9) << "walking, frame " << frame;
    }
    ASSERT_TRUE(left) << "the exit tile started the room change";
    EXPECT_EQ(player->y, -48) << "climbed the step";
    EXPECT_EQ(player->climbClass, 1);
    EXPECT_EQ(g_ScreenTransition.state, kTransitionRoomChange);
    EXPECT_EQ(g_RoomDestination.room, 1);
    for (int i = 0; i < 400 && !(GetCurrentRoomId() == 1 && g_ScreenTransition.state == kTransitionNone); ++i) Frame(0);
    EXPECT_EQ(GetCurrentRoomId(), 1);
    player = GetActorModel(0);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->x / 128, 3) << "on its entry tile";
    EXPECT_EQ(player->z / 128, 5);
}

class LedgeWalkTest : public OV::Test::NewGameHostTest {
protected:
    void SetUp() override {
        NewGameHostTest::SetUp();
        OV::Test::RoomDataFolder data;
        data.AddZone(1, {}, {LedgeRoom()});
        Install(data);
    }
};

// A rise of 64 or more is a wall at the walker's radius unless the tile it stands on and
// the tile it probes both carry the shared-step bit: then the player (radius 32) walks
// on until its centre meets the rise and climbs the ledge (class 2).
TEST_F(LedgeWalkTest, ThePlayerClimbsAMarkedLedgeAndAnUnmarkedRiseStaysAWall) {
    ActorModel* player = FreeWalkingPlayer([this] { Frame(0); });
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(g_FieldCamera.yaw, 2048);  // up is +z
    struct Case {
        int32_t tileX;
        bool climbs;
    };
    for (const Case c : {Case{1, true}, Case{5, false}}) {
        player->x = static_cast<int16_t>(c.tileX * 128 + 64), player->y = 0, player->z = 3 * 128 + 64;
        ResetFieldCamera(-1, 1);
        int32_t nearest = 0;
        for (int frame = 0; frame < 40 && player->y == 0; ++frame) {
            Frame(0x1000);
            EXPECT_EQ(player->motion & 7, 0) << "no fall, tile " << c.tileX << ", frame " << frame;
            if (player->y == 0) nearest = std::max<int32_t>(nearest, player->z);
        }
        if (c.climbs) {
            EXPECT_EQ(player->y, -96) << "on the ledge";
            EXPECT_GE(player->z, 5 * 128);
        } else {
            EXPECT_EQ(player->y, 0) << "still below the rise";
            EXPECT_LT(nearest, 5 * 128 - 8) << "held off by the wall its radius meets";
            EXPECT_GT(player->z, 5 * 128 - 64) << "it ran up to the rise";
        }
    }
}

}  // namespace
}  // namespace OV::Game
