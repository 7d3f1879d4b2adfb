/*
 * Tests stance changes, command dispatch and the dimmed pause, with the global game state as both
 * input and result. Each test starts from a full reset with actor 0, the player, in place. The
 * dispatch tests hand a MenuStatusBlock to the dispatcher in command-menu mode, then read back the
 * globals it changed.
 */
#include "game/combat/BattleModes.h"

#include "game/base/ActionTable.h"
#include "game/base/InGameState.h"
#include "game/base/RoomScene.h"
#include "game/base/ScriptFlags.h"
#include "game/base/TestSeams.h"
#include "game/base/ViewContext.h"
#include "game/combat/CombatFlow.h"
#include "game/combat/EffectLaunches.h"
#include "game/field/MapProgress.h"
#include "game/field/Mechanisms.h"
#include "game/menu/FieldMenuTexts.h"
#include "game/menu/MenuDrive.h"
#include "game/menu/SpellList.h"
#include "game/session/GameServices.h"
#include "game/ui/MessageWindows.h"
#include "support/CombatBuilder.h"

#include <gtest/gtest.h>

namespace OV::Game {
namespace {

class BattleModesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        build.AddActor(0);
    }
    OV::Test::CombatBuilder build;
};

TEST_F(BattleModesTest, EnemyStancesChangeOnlyFromTheirTwoStyles) {
    build.AddActor(3);
    // An enemy's movement style is its kind: hostile with the weapon drawn, non-hostile
    // with it sheathed.
    for (const auto& [before, how, after] : std::vector<std::array<uint16_t, 3>>{{8, 1, 4}, {4, 0, 8}, {2, 1, 2}}) {
        // A how of 1 draws the weapon (kind 8 becomes 4) and 0 sheathes it (4 becomes 8). Kind 2
        // is neither style, so it must come back unchanged.
        GetActor(3)->kind = before;
        SetActorBattleStance(3, how);
        EXPECT_EQ(GetActor(3)->kind, after) << before;
    }
    // The stance bit is 0 after the reset, so a how of 2 turns it to 1; a how of 0 then clears it.
    SetActorBattleStance(0, 2);
    EXPECT_EQ(GetActorStanceBit(0), 1) << "toggled";
    SetActorBattleStance(0, 0);
    EXPECT_EQ(GetActorStanceBit(0), 0);
}

TEST_F(BattleModesTest, AnExitCostIsPaidOnlyWhenItCanBe) {
    ActorStats& player = *GetActorStats(0);
    for (const auto& [mp, after] : std::vector<std::pair<int16_t, int16_t>>{{10, 5}, {3, 3}}) {
        player.mp = mp;
        // The cost of 5 sits from bit 19 up. With 10 points 5 remain, while 3 points cannot cover
        // it and stay 3.
        MenuStatusBlock command{2, 10, (5u << 19) | 3};
        // Set again in each round, because the dispatch leaves the mode at free movement.
        g_InGameMode = kModeCommandMenu;
        DispatchPlayerCommand(&command);
        EXPECT_EQ(player.mp, after) << mp;
        EXPECT_EQ(GetScriptFlag(183), 1) << "leaves through the exit either way";
        EXPECT_EQ(g_InGameMode, kModeFreeMovement);
        EXPECT_EQ(command.status, 0);
    }
}

// A travel place chosen in the spell list leads to its room list entry and arrives on its tile.
TEST_F(BattleModesTest, ATravelChoiceLeadsToItsRoomAndTile) {
    g_FieldMenuTables.travelPlaces[4] = 5u | (3u << 16) | (7u << 24);  // list entry 5, tile (3, 7)
    g_RoomList[5] = {static_cast<uint8_t>(GetCurrentZoneId()), static_cast<uint8_t>(GetCurrentRoomId())};
    // Entry 7 names another room, so a lookup that took the tile's 7 for the list index would fail
    // the room check.
    g_RoomList[7] = {static_cast<uint8_t>(GetCurrentZoneId()), static_cast<uint8_t>(GetCurrentRoomId() + 1)};
    MenuStatusBlock command{2, 10, static_cast<uint32_t>(PackTravelChoice(4, 23) - 1)};
    g_InGameMode = kModeCommandMenu;
    DispatchPlayerCommand(&command);
    EXPECT_EQ(g_RoomDestination.room, GetCurrentRoomId()) << "room list entry 5";
    EXPECT_EQ((g_RoomDestination.entryWord >> 8) & 0x1F, 3u) << "tile x";
    EXPECT_EQ((g_RoomDestination.entryWord >> 26) & 0x1F, 7u) << "tile z";
}

TEST_F(BattleModesTest, DimAndRestoreAreNotCounted) {
    // Two dims are followed by a single leave, which must undo both; a nesting count would keep
    // the room frozen here.
    EnterDimmedPause();
    DimFieldShort();
    EXPECT_EQ(g_RoomMotionFrozen, 1);
    EXPECT_EQ(g_FieldOverlayShown, 0);
    LeaveDimmedPause();
    EXPECT_EQ(g_RoomMotionFrozen, 0);
    EXPECT_EQ(g_FieldOverlayShown, 1);
    DimFieldShort();
    RestoreFieldShort();
    EXPECT_EQ(g_FieldOverlayShown, 0) << "the short restore leaves the overlay";
}

}  // namespace
}  // namespace OV::Game
