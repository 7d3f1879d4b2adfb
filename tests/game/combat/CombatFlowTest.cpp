/*
 * Tests the timed button presses that chain the player's attacks or answer an enemy's hit with a
 * defense ability. A hit opens a window, StepCombatFlow rates a press against it, and a press on
 * time commits an action, which the same step places in the next ring slot. Helpers build the
 * current slot and put the timer just before the wanted tick. The last test runs the follow-up in
 * a room with AI actors, to see their reaction to it.
 */
#include "game/combat/CombatFlow.h"

#include "game/ai/AiThinkRecords.h"

#include "game/base/ActionTable.h"
#include "game/base/InGameState.h"
#include "game/base/OptionSettings.h"
#include "game/base/Pads.h"
#include "game/base/ScriptFlags.h"
#include "game/base/ViewContext.h"
#include "game/combat/ActionResolution.h"
#include "game/combat/BattlePopups.h"
#include "game/session/GameServices.h"
#include "support/AiFixture.h"
#include "support/CombatBuilder.h"

#include <gtest/gtest.h>

namespace OV::Game {
namespace {

class CombatFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        build.AddActor(0);
        build.AddActor(1);
        build.Action(1);
        build.Action(10);
        build.Action(11);
        // The binding index is the button number less one: pad bit 0x20 is button 1 and takes
        // entry 0, 0x10 is button 2 and takes entry 1. A 0 is an empty binding.
        g_OptionSettings.chainBindings = {10, 11, 12, 0};
        g_OptionSettings.defenseBindings = {20, 21, 0, 0};
        g_FramePacing = 2;
        g_InGameMode = kModeAction;
        g_InGameSubMode = 7;
    }
    // The current ring slot: attacker against one target.
    ActionSlot& Attack(int attacker, int target, int action = 1) {
        ActionSlot& s = CurrentRingSlot(*g_ActionState);
        ClearActionSlot(s);
        s.action = static_cast<uint16_t>(action);
        s.attacker.actorSlot = static_cast<uint8_t>(attacker);
        s.targetCount = 1;
        s.targets[0].actorSlot = static_cast<uint8_t>(target);
        return s;
    }
    // A press of the pad bits when the timer reaches t (the step adds the pacing first).
    static void PressAt(int32_t t, uint32_t pad) {
        // With a pacing of 2, a press at 105 is stored as 103 and judged at 105.
        g_ActionState->actionTimer = static_cast<uint16_t>(t - g_FramePacing);
        g_Pads.pressed = pad;
        StepCombatFlow();
        // Cleared so that the press lasts for one step only and cannot count again in a later one.
        g_Pads.pressed = 0;
    }
    // Returns -1 when no rating popup is queued, which keeps "no rating" apart from rating 0.
    static int32_t LastRating() {
        for (int i = 0; i < g_BattlePopups.count; ++i)
            if (g_BattlePopups.entries[i].kind == kPopupRating) return g_BattlePopups.entries[i].value;
        return -1;
    }
    OV::Test::CombatBuilder build;
};

TEST_F(CombatFlowTest, WindowsNarrowAsTheChainGrows) {
    struct Case {
        uint32_t ring;
        int attacker, action, firstRoundFlag;
        int32_t width;
    };
    // For the player the width shrinks from 10 to 4 at 18 chain steps and stays at 2 for 27 and
    // 60. The script flag takes 2 off the starting width. An enemy's action 60 gets 14, but its
    // action 53 only 10.
    const Case cases[] = {
        {0, 0, 1, 0, 10}, {18, 0, 1, 0, 4}, {27, 0, 1, 0, 2}, {60, 0, 1, 0, 2},
        {0, 0, 1, 1, 8},  {0, 1, 60, 0, 14}, {0, 1, 53, 0, 10},
    };
    for (const Case& c : cases) {
        g_ActionState->chainSteps = c.ring;
        Attack(c.attacker, 0, c.action);
        SetScriptFlag(1, c.firstRoundFlag);
        EXPECT_EQ(ChainWindowWidth(), c.width) << c.ring << " " << c.attacker << " " << c.action;
    }
}

TEST_F(CombatFlowTest, PressesAreRatedAgainstTheWindow) {
    // W = 10 with the window opened at 100.
    struct Case {
        int32_t t;
        int32_t rating;
    };
    // Each rating covers one width, with the upper end included: 91 to 100 is early by up to a
    // width, 101 to 110 is on time, 111 to 120 is late. Beyond these lie ratings 0 and 4.
    const Case cases[] = {{89, 0}, {90, 0}, {91, 1}, {100, 1}, {101, 2}, {110, 2}, {111, 3}, {120, 3}, {121, 4}};
    for (const Case& c : cases) {
        // What the previous press left must go: an old rating popup would be found first, and a
        // locked input or the same last button would stop this press.
        ResetBattlePopups();
        Attack(0, 1);
        g_ActionState->windowStart = 100;
        g_ActionState->inputLock = 0;
        g_ActionState->commitCode = 0;
        g_ActionState->lastButton = 0;
        PressAt(c.t, 0x20);
        EXPECT_EQ(LastRating(), c.rating) << c.t;
    }
}

TEST_F(CombatFlowTest, AnOnTimeChainCommitsOnceAndFollowsUp) {
    Attack(0, 1);
    g_ActionState->windowStart = 100;
    PressAt(105, 0x10 | 0x20);  // two at once: 0x10 (button 2) wins
    // The same frame went on to the follow-up: button 2's chain action in the next slot.
    EXPECT_EQ(g_ActionState->chainSteps, 1u);
    EXPECT_EQ(CurrentRingSlot(*g_ActionState).action, 11);
    EXPECT_EQ(g_ActionState->lastButton, 2);
    EXPECT_EQ(g_InGameSubMode, 4);
    EXPECT_EQ(g_ChainCounters.maximumChain, 1u);
    // The same button again in the next window commits nothing.
    Attack(0, 1);
    g_ActionState->windowStart = 100;
    // Restores the button of the first commit, so that the second press repeats it. Its timing is
    // as good as before, which leaves the repetition as the reason for the refusal.
    g_ActionState->lastButton = 2;
    PressAt(105, 0x10);
    EXPECT_EQ(g_ActionState->commitCode, 0);
    EXPECT_EQ(g_ActionState->inputLock, 1);
    EXPECT_EQ(g_InGameSubMode, 9) << "nothing committed: the action ends";
}

TEST_F(CombatFlowTest, AnEnemysHitOnThePlayerTakesADefenseAbility) {
    // The fixture builds only actions 1, 10 and 11, and the defense ability needs a record too.
    build.Action(20);
    Attack(1, 0, 60);
    g_ActionState->windowStart = 100;
    // Enemy action 60 has a window of 14, so a press 10 ticks after the opening is on time.
    PressAt(110, 0x20);
    EXPECT_EQ(LastRating(), 2);
    EXPECT_EQ(g_ChainCounters.defenseUses, 1);
    EXPECT_EQ(CurrentRingSlot(*g_ActionState).action, 20) << "button 1's defense ability";
    EXPECT_EQ(CurrentRingSlot(*g_ActionState).attacker.actorSlot, 0) << "the player defends";
    EXPECT_EQ(g_ActionState->chainSteps, 1u);
    // The counter is already at its 16-bit limit; one more would wrap it to 0.
    g_ChainCounters.defenseUses = 0xFFFF;
    Attack(1, 0, 60);
    g_ActionState->windowStart = 100;
    // The first defense used the same button, and a repeated button would commit nothing, which
    // would hide whether the counter stops.
    g_ActionState->lastButton = 0;
    PressAt(110, 0x20);
    EXPECT_EQ(g_ChainCounters.defenseUses, 0xFFFF) << "no longer counted";
}

TEST_F(CombatFlowTest, APressWithoutAWindowRatesEarlyAndEnds) {
    Attack(0, 1);
    // No window has been opened since the reset. The press is still rated as early and uses up the
    // chance, so the action ends.
    PressAt(50, 0x20);
    EXPECT_EQ(LastRating(), 1);
    EXPECT_EQ(g_InGameSubMode, 9);
}

TEST_F(CombatFlowTest, ThePlayersHitsOpenTheWindowAndEnemiesOnlyOnThePlayer) {
    Attack(0, 1);
    g_ActionState->actionTimer = 40;
    OpenChainWindowOnHit(1);
    // The window opens a little after the hit: the timer stands at 40 and the start becomes 44. A
    // start of 0 means that no window is open.
    EXPECT_EQ(g_ActionState->windowStart, 44) << "the player's chain";
    g_ActionState->windowStart = 0;
    Attack(1, 0, 60);
    // The current slot still targets actor 0, so it is the actor passed as hit that decides here.
    OpenChainWindowOnHit(3);
    EXPECT_EQ(g_ActionState->windowStart, 0) << "an enemy's hit elsewhere";
    OpenChainWindowOnHit(0);
    EXPECT_EQ(g_ActionState->windowStart, 44) << "an enemy's hit on the player: defense";
    g_ActionState->windowStart = 0;
    // Without a bound defense ability there is nothing a press could do, so the same hit on the
    // player opens no window.
    g_OptionSettings.defenseBindings = {};
    OpenChainWindowOnHit(0);
    EXPECT_EQ(g_ActionState->windowStart, 0) << "nothing bound";
}

TEST_F(CombatFlowTest, AnnouncedActionsAreKeptApartFromTheRecords) {
    g_ActionTable.records[70].rangeShape[0] = 255;  // a weapon range, not an announcement
    EXPECT_FALSE(IsActionAnnounced(70));
    MarkActionAnnounced(70);
    EXPECT_TRUE(IsActionAnnounced(70));
    EXPECT_EQ(g_ActionTable.records[70].rangeShape[0], 255);
    EXPECT_FALSE(IsActionAnnounced(71));
}

// The chained follow-up in a room with AI: the actors react to the chained action at once.
TEST(CombatFollowUpTest, TheChainedActionClearsTheAttackersMarkerAndTheTargetReacts) {
    ResetAllGameState();
    {
        OV::Test::AiThinkRoom room;
        AiActorState& player = room.AddActor(0);
        AiActorState& enemy = room.AddActor(1, 300, 64);
        OV::Test::AiThinkRoom::Action(1, 0);
        OV::Test::AiThinkRoom::Action(11, 0);
        g_OptionSettings.chainBindings = {10, 11, 12, 0};
        g_FramePacing = 2;
        g_InGameMode = kModeAction;
        g_InGameSubMode = 7;
        ActionSlot& s = CurrentRingSlot(*g_ActionState);
        ClearActionSlot(s);
        s.action = 1;
        s.attacker.actorSlot = 0;
        s.targetCount = 1;
        s.targets[0].actorSlot = 1;
        player.markerCountdown = 50;
        // Without an alert beforehand, the value read at the end can only come from the reaction
        // to the follow-up.
        ASSERT_EQ(enemy.relations[0] & kRelationAlertMask, 0u);
        g_ActionState->windowStart = 100;
        // The step adds the pacing first, so the press is judged at 105, on time for a window
        // opened at 100.
        g_ActionState->actionTimer = static_cast<uint16_t>(105 - g_FramePacing);
        g_Pads.pressed = 0x10;
        StepCombatFlow();
        g_Pads.pressed = 0;
        ASSERT_EQ(CurrentRingSlot(*g_ActionState).action, 11) << "button 2's chain action";
        EXPECT_EQ(player.markerCountdown, 0);
        EXPECT_EQ((enemy.relations[0] & kRelationAlertMask) >> kRelationAlertShift, 28u) << "struck by the player";
    }
    ResetAllGameState();
}

}  // namespace
}  // namespace OV::Game
