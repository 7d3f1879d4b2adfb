/*
 * Checks the per-tile bookkeeping of a room: gimmick counts in the occupancy grid, the AI event
 * mask, and reserved or blocked navigation tiles. Every test first installs the room fixture,
 * which sets up the global grids and tables, then calls the marking functions and reads those
 * globals back. The last test covers input that must stop the game with a specific message instead
 * of writing outside a grid.
 */
#include "game/field/TileOccupancy.h"

#include "game/base/Actor.h"
#include "game/base/AiActorState.h"
#include "game/base/RoomGrids.h"
#include "game/session/GameServices.h"
#include "support/AiRoomFixture.h"

#include <gtest/gtest.h>

namespace OV::Game {
namespace {

class TileOccupancyTest : public ::testing::Test {
protected:
    OV::Test::AiRoomFixture room;
};

TEST_F(TileOccupancyTest, GimmickOccupancyCountsOnTopOfTheHeight) {
    room.Install();
    Gimmick g{};
    g.tilePosition = 7 | 2u << 8 | 9u << 16;  // x 7, layer 2, z 9
    // The grid is indexed by z, then x. The low ten bits of a cell hold the height and the count
    // starts at bit 10, so five additions raise the cell by 5 * 1024 and leave the height alone.
    const uint16_t height = g_GimmickOccupancyGrid->cells[9][7];
    for (int i = 0; i < 5; ++i) AddGimmickOccupancy(&g);
    EXPECT_EQ(g_GimmickOccupancyGrid->cells[9][7] >> 10, 5);
    RemoveGimmickOccupancy(&g);
    EXPECT_EQ(g_GimmickOccupancyGrid->cells[9][7] >> 10, 4);
    EXPECT_EQ(g_GimmickOccupancyGrid->cells[9][7] & 0x3ff, height);
}

TEST_F(TileOccupancyTest, EventBitsReservationsAndBlockedTiles) {
    room.Install();
    SetRoomAiEventBit(3);
    EXPECT_EQ(g_RoomAiState->eventMask, 0x08);
    // Index 31 addresses the whole mask instead of one bit: clearing it fills the mask to 0xff,
    // setting it empties the mask to 0.
    ClearRoomAiEventBit(31);
    EXPECT_EQ(g_RoomAiState->eventMask, 0xff);
    ClearRoomAiEventBit(0);
    EXPECT_EQ(g_RoomAiState->eventMask, 0xfe);
    SetRoomAiEventBit(31);
    EXPECT_EQ(g_RoomAiState->eventMask, 0);
    ReserveNavTile(3, 4);
    MarkNavTileBlocked(3, 4);
    EXPECT_EQ(g_NavTileGrid->cells[4][3] & (kNavReserved | kNavBlocked), kNavReserved | kNavBlocked);
}

TEST_F(TileOccupancyTest, LandingOffAPlatformCommandClearsItsLayersEventBit) {
    struct Case {
        const char* name;
        uint8_t command;
        uint32_t layer;
        uint8_t platform;
        uint8_t mask;
    };
    // Only a release with command 11 or 14, a nonzero layer and no platform clears a bit. Layer 2
    // turns 0xff into 0xfb, the mask without bit 2.
    const Case cases[] = {
        {"platform command 11 off a platform", 11, 2, 0, 0xfb},
        {"platform command 14", 14, 2, 0, 0xfb},
        {"another command", 3, 2, 0, 0xff},
        {"no layer in the reserved tile", 11, 0, 0, 0xff},
        {"standing on a platform", 11, 2, 1, 0xff},
    };
    for (const Case& c : cases) {
        room.Install();
        // Starts from a full mask, so a single cleared bit shows up.
        ClearRoomAiEventBit(31);
        Actor actor{};
        ActorModel model{};
        AiActorState state{};
        actor.command = c.command;
        actor.model = &model;
        model.platform = c.platform;
        state.reservedTile = 4 | c.layer << 8 | 6u << 16;
        g_ActorTable[5] = &actor;
        g_AiStateTable[5] = &state;
        ReleaseActorContact(5);
        // The tables point at locals of this loop pass, so the entries must be emptied before
        // those go out of scope.
        g_ActorTable[5] = nullptr;
        g_AiStateTable[5] = nullptr;
        EXPECT_EQ(g_RoomAiState->eventMask, c.mask) << c.name;
    }
    ReleaseActorContact(6);  // neither an actor nor an AI state: nothing
    EXPECT_EQ(g_RoomAiState->eventMask, 0xff);
}

using TileOccupancyDeathTest = TileOccupancyTest;

TEST_F(TileOccupancyDeathTest, MarksOffTheGridStopTheGame) {
    OV::Test::ExpectEachCaseStopsTheGame({
        {"a gimmick off the grid",
         [](OV::Test::AiRoomFixture& r) {
             r.Install();
             Gimmick g{};
             g.tilePosition = 200 | 0u << 8 | 25u << 16;
             AddGimmickOccupancy(&g);
         },
         "Gimmick occupancy placement \\(200,0,25\\) is invalid"},
        {"a gimmick on layer 4",
         [](OV::Test::AiRoomFixture& r) {
             r.Install();
             Gimmick g{};
             g.tilePosition = 3 | 4u << 8 | 3u << 16;
             AddGimmickOccupancy(&g);
         },
         "Gimmick occupancy placement \\(3,4,3\\) is invalid"},
        {"no gimmick", [](OV::Test::AiRoomFixture& r) { r.Install(); AddGimmickOccupancy(nullptr); },
         "Gimmick occupancy requires an instance"},
        {"a blocked tile off the grid", [](OV::Test::AiRoomFixture& r) { r.Install(); MarkNavTileBlocked(32, 0); },
         "AI navigation tile \\(32,0\\) is out of bounds"},
        {"an actor without its AI state",
         [](OV::Test::AiRoomFixture& r) {
             r.Install();
             // Static because the actor table still holds its address after the lambda's locals
             // would be gone.
             static Actor actor{};
             g_ActorTable[5] = &actor;
             ReleaseActorContact(5);
         },
         "AI contact release requires matching actor and AI state"},
    });
}

}  // namespace
}  // namespace OV::Game
