/*
 * Checks the steps that follow a battle action: announcing newly learned actions, showing loot and
 * settling the room. StepBattleModeTransition is called repeatedly and returns 1 while there is
 * more to do and 0 at the end, with g_InGameSubMode showing where it stands: 5 for an announcement
 * due, 6 for its message on show, 2 for nothing left.
 */
#include "game/menu/PostBattleScreens.h"

#include "game/base/InGameState.h"
#include "game/base/ScriptFlags.h"
#include "game/combat/CombatFlow.h"
#include "game/field/Mechanisms.h"
#include "game/menu/MenuDrive.h"
#include "game/session/GameServices.h"
#include "game/ui/MessageWindows.h"
#include "support/CombatBuilder.h"

#include <gtest/gtest.h>

namespace OV::Game {
namespace {

class PostBattleScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        build.AddActor(0);
    }
    OV::Test::CombatBuilder build;
};

TEST_F(PostBattleScreensTest, BelowThreeTheTransitionEndsAtOnce) {
    // The queue keeps the pointer and this test never clears it, so the record has to outlive the
    // test body.
    static LootRecord loot{};
    PushLootRecord(&loot);
    SetScriptFlag(171, 2);
    // Starts from a value other than 2, so the check below proves that the reset wrote it.
    g_InGameSubMode = 0;
    ResetBattleModeTransition();
    EXPECT_EQ(g_InGameSubMode, 2);
    EXPECT_EQ(StepBattleModeTransition(), 0);
    EXPECT_EQ(g_MenuDrive.lootSource, nullptr) << "no loot screen";
    EXPECT_EQ(g_RoomMotionFrozen, 0);
}

TEST_F(PostBattleScreensTest, TwoAnnouncementsFollowEachOther) {
    SetScriptFlag(171, 3);
    SetScriptFlag(182, 1);  // no art test
    g_CombatFlow.newlyLearnedAction = 30;
    StartBattleModeTransition();
    EXPECT_EQ(g_InGameSubMode, 5) << "an announcement is due";
    EXPECT_EQ(StepBattleModeTransition(), 1);
    EXPECT_EQ(g_InGameSubMode, 6);
    EXPECT_TRUE(IsActionAnnounced(30));
    EXPECT_EQ(g_BattleInfoMessage.kind, 12);
    // The second: another newly learned action once the first message closed.
    g_CombatFlow.newlyLearnedAction = 31;
    CloseBattleInfoMessage();
    EXPECT_EQ(StepBattleModeTransition(), 1);
    EXPECT_EQ(g_InGameSubMode, 5);
    EXPECT_EQ(StepBattleModeTransition(), 1);
    EXPECT_EQ(g_InGameSubMode, 6);
    EXPECT_TRUE(IsActionAnnounced(31));
    // No new action is set this time, and 31 is already marked as announced, so the next step goes
    // to 2 instead of back to 5.
    CloseBattleInfoMessage();
    EXPECT_EQ(StepBattleModeTransition(), 1);
    EXPECT_EQ(g_InGameSubMode, 2) << "nothing more to announce";
    EXPECT_EQ(StepBattleModeTransition(), 0);
}

TEST_F(PostBattleScreensTest, AfterAnActionSettleLootOrLearn) {
    ContinueAfterAction();  // settle threshold flag 0
    EXPECT_EQ(g_InGameMode, kModeGimmickSettle);
    SetScriptFlag(kFlagRoomObjectsStage, 3);
    LootRecord loot{};
    PushLootRecord(&loot);
    ContinueAfterAction();
    EXPECT_EQ(g_InGameMode, kModeAction);
    EXPECT_EQ(g_InGameSubMode, 12);
    EXPECT_EQ(g_MenuDrive.lootSource, &loot);
    // Loot takes precedence over learning here, so the queue must be empty before the last route
    // can be reached.
    ClearLootQueue();
    ContinueAfterAction();
    EXPECT_EQ(g_InGameSubMode, 9) << "nothing learnable: the action runs to its end";
}

}  // namespace
}  // namespace OV::Game
