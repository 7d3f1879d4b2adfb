#include "game/combat/ActionCycle.h"
#include "game/combat/Defeat.h"
#include "game/combat/TileEvents.h"
#include "game/session/InGameModes.h"

#include "content/ContentSeams.h"
#include "game/base/ActionTable.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/OptionSettings.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/base/RoomData.h"
#include "game/base/RoomScene.h"
#include "game/base/ScriptFlags.h"
#include "game/base/ViewContext.h"
#include "game/combat/BattleModes.h"
#include "game/combat/BattlePopups.h"
#include "game/combat/CombatFlow.h"
#include "game/combat/Inventory.h"
#include "game/effects/EffectManager.h"
#include "game/effects/EffectPackage.h"
#include "game/field/ActorAnimation.h"
#include "game/field/DefeatLoot.h"
#include "game/field/FieldCamera.h"
#include "game/field/Mechanisms.h"
#include "game/field/RoomExits.h"
#include "game/field/ScreenTransition.h"
#include "game/menu/MenuDrive.h"
#include "game/save/SaveScreens.h"
#include "game/screens/BattleHud.h"
#include "game/screens/ScoreRecords.h"
#include "game/script/EventScript.h"
#include "game/script/RoomTriggers.h"
#include "game/session/GameServices.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/MessageWindows.h"
#include "support/ActorFixture.h"
#include "support/AiFixture.h"
#include "support/CombatBuilder.h"
#include "support/EffectPackageFixture.h"
#include "support/HostTestSupport.h"
#include "support/InGameModesFixture.h"
#include "support/RoomFileBuilder.h"
#include "support/SoundCommandRecorder.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace OV::Game {
namespace {

class InGameModesTest : public OV::Test::InGameModesFixture {
protected:
    // One frame of the mode handler with these buttons newly pressed (and held).
    void Frame(uint32_t pressed, uint32_t held = 0) {
        g_Pads.pressed = pressed;
        g_Pads.held = pressed | held;
        RunInGameModeHandler();
    }
};

TEST_F(InGameModesTest, CircleWithTheWeaponDrawn) {
    struct Case {
        const char* name;
        bool drawn;
        uint32_t pressed;
        std::vector<int32_t> sounds;
        int32_t mode, combatActions, stanceToggles;
    };
    const Case cases[] = {
        {"attack", true, kPadCircle, {9}, kModeAction, 1, 0},
        {"Cross alone sheathes", true, kPadCross, {}, kModeStanceChange, 0, 1},
        {"sheathed draws the weapon", false, kPadCircle, {}, kModeStanceChange, 0, 1},
    };
    for (const Case& c : cases) {
        OV::Test::ResetGameForModes();
        g_InGameMode = kModeFreeMovement;
        OV::Test::PlaceTestActor(0).actor->stance = c.drawn ? 1 : 0;
        Frame(c.pressed);
        EXPECT_EQ(OV::Test::g_RecordedSfx, c.sounds) << c.name;
        EXPECT_EQ(g_InGameMode, c.mode) << c.name;
        EXPECT_EQ(g_ActionState->slots[0].action, c.combatActions) << c.name << ": the attack is action 1";
        EXPECT_EQ(g_ActionBegun, c.combatActions) << c.name;
        EXPECT_EQ(GetActor(0)->stance & 1, (c.drawn ? 1u : 0u) ^ static_cast<uint32_t>(c.stanceToggles)) << c.name;
    }
}

TEST_F(InGameModesTest, TriangleWhileMovingOpensTheMenuInTheFirstStillFrame) {
    g_PlayerStateFlags = 0x4000;  // motion in progress
    Frame(kPadTriangle);
    EXPECT_EQ(g_MenuOpenPending, 1);
    Frame(0);
    EXPECT_EQ(g_InGameMode, kModeFreeMovement);
    g_PlayerStateFlags = 0;
    Frame(0);
    EXPECT_EQ(g_InGameMode, kModeCommandMenu);
    EXPECT_EQ(g_MenuOpenPending, 0);
}

TEST_F(InGameModesTest, TriangleAtRestAsksTheMenuAndARefusalLeavesNothingPending) {
    g_MenuDrive.state = 0;  // a menu is open: the next open is refused
    Frame(kPadTriangle);
    EXPECT_EQ(OV::Test::g_RecordedSfx.back(), 7);
    EXPECT_EQ(g_MenuOpenPending, 0);
    EXPECT_EQ(g_InGameMode, kModeFreeMovement);
    g_MenuDrive.state = kMenuClosed;
    Frame(kPadTriangle);
    EXPECT_EQ(g_InGameMode, kModeCommandMenu);
}

TEST_F(InGameModesTest, HoldingL2ChoosesShortcuts) {
    Frame(0, kPadL2);
    EXPECT_EQ(g_InGameMode, kModeShortcutChoice);
    // Circle 1, Triangle 2, Square 3, Cross 4, Up 5, Down 6, Right 7, Left 8; the first in that order wins.
    // Nothing learned: the spell and ability shortcuts are refused.
    Frame(kPadSquare | kPadLeft, kPadL2);
    EXPECT_EQ(g_MenuStatusBlock.status, 2);
    EXPECT_EQ(g_InGameMode, kModeShortcutChoice);
    Frame(kPadLeft, kPadL2);
    EXPECT_EQ(g_InGameMode, kModeShortcutChoice);
    // Up opens the item menu, which needs nothing.
    Frame(kPadUp, kPadL2);
    EXPECT_EQ(g_MenuDrive.kind, 5);
    EXPECT_EQ(g_InGameMode, kModeCommandMenu);
    g_InGameMode = kModeShortcutChoice;
    Frame(0);  // released
    EXPECT_EQ(g_InGameMode, kModeFreeMovement);
}

TEST_F(InGameModesTest, ImpactSoundsFollowTheImpactKindAndTheWeaponClass) {
    struct Case {
        int32_t weaponClass;
        std::vector<int32_t> kinds;
        std::vector<int32_t> sounds;
    };
    const Case cases[] = {
        {1, {0}, {71, 72}},         {5, {0, 3}, {82, 83, 51}}, {6, {0}, {77}},
        {9, {1, 1}, {105, 106, 105, 106}}, {10, {0}, {91, 92}}, {0, {0, 3}, {51}},
        {11, {0}, {}},
    };
    Actor* player = OV::Test::PlaceTestActor(0).actor;
    for (const Case& c : cases) {
        OV::Test::g_RecordedSfx.clear();
        player->weaponClass = static_cast<uint8_t>(c.weaponClass);
        ActionSlot& ring = CurrentRingSlot(*g_ActionState);
        ring.targetCount = static_cast<uint16_t>(c.kinds.size());
        for (size_t i = 0; i < c.kinds.size(); ++i) ring.targets[i].impactKind = static_cast<uint8_t>(c.kinds[i]);
        PlayActionImpactSounds(0);
        EXPECT_EQ(OV::Test::g_RecordedSfx, c.sounds) << "class " << c.weaponClass;
    }
}

TEST_F(InGameModesTest, AnActionEffectStartsWithTheHitSoundOfItsId) {
    for (const auto& [id, sound] : std::vector<std::pair<int32_t, int32_t>>{
             {1, 4}, {140, 4}, {141, 6}, {183, 6}, {184, 4}, {223, 4}, {224, 5}, {400, 5}})
        EXPECT_EQ(ActionHitSound(id), sound) << id;
    ActionSlot& ring = CurrentRingSlot(*g_ActionState);
    ring.action = 150;
    g_ActionTable.records[150].flags = 1;  // plays its effect
    ring.attacker.actorSlot = 1;
    StartActionEffect();
    EXPECT_EQ(GetScriptFlag(kPlayerActionStartedFlagA) | GetScriptFlag(kPlayerActionStartedFlagB), 0)
        << "another actor's action leaves the player's flags alone";
    OV::Test::g_RecordedSfx.clear();
    ring.attacker.actorSlot = 0;
    StartActionEffect();
    EXPECT_EQ(GetScriptFlag(kPlayerActionStartedFlagA), 1);
    EXPECT_EQ(GetScriptFlag(kPlayerActionStartedFlagB), 1);
    EXPECT_EQ(OV::Test::g_RecordedSfx, (std::vector<int32_t>{6}));
    EXPECT_NE(GetEffectManagerState(), 0u) << "the action's effect is begun in the effect manager";
    EXPECT_EQ(g_HudState.hidden, 1);
    EXPECT_EQ(g_InGameSubMode, 5);
    // Without an effect the results apply at once, at four blanks a frame.
    OV::Test::g_RecordedSfx.clear();
    g_ActionTable.records[150].flags = 0;
    ring.targetCount = 1;  // one result for the player: a miss
    OV::Test::GiveTestActorJoints(*OV::Test::PlaceTestActor(0).model, {{0, 0, 0, 1, -1}, {0, -40, 0, 2, 0}});
    ring.targets[0].impactKind = kImpactNothing;
    StartActionEffect();
    EXPECT_TRUE(OV::Test::g_RecordedSfx.empty());
    EXPECT_EQ(g_BattlePopups.count, 1) << "its result was applied";
    EXPECT_EQ(g_FramePacing, 4);
    EndAction(3);
    EXPECT_EQ(g_FramePacing, 2);
    EXPECT_EQ(g_PendingResultCount, 3);
    EXPECT_EQ(g_InGameSubMode, 11);
}

// An action's effect that has no package (effect 26), or one whose package gives no phase
// (effect 25's, all zeros here), ends its request without a phase, and the action must
// still go on to its results.
TEST_F(InGameModesTest, AnActionWhoseEffectHasNoPhaseGoesOnToItsResults) {
    const auto previous = std::exchange(Content::g_ContentSeams.discSectorReader, [](int32_t, uint32_t bytes, void* out) {
        std::memset(out, 0, bytes);
        return int32_t{1};
    });
    for (const uint16_t effect : {26, 25}) {
        SCOPED_TRACE(effect);
        g_InGameMode = kModeAction;
        g_OptionSettings.information = 0;  // no action name on screen to wait for
        ResetEffectManager();
        g_BattlePopups.count = 0;
        const OV::Test::TestActor player = OV::Test::PlaceTestActor(0);
        OV::Test::GiveTestActorJoints(*player.model, {{0, 0, 0, 1, -1}, {0, -40, 0, 2, 0}});
        player.model->targetPose.flags = 3;  // in its action pose and ready to play
        ActionSlot& ring = CurrentRingSlot(*g_ActionState);
        ring.action = 150;
        g_ActionTable.records[150].flags = 1;
        g_ActionTable.records[150].effectId = effect;
        ring.targetCount = 1;
        ring.targets[0].impactKind = kImpactNothing;
        StartActionEffect();
        ASSERT_EQ(g_InGameSubMode, 5);
        ASSERT_NE(GetEffectManagerState(), 0u);
        int frames = 0;
        for (; frames < 30 && g_InGameSubMode == 5; ++frames) {
            ServiceFileLoadSlots();
            g_EffectBusyFlags = StepEffectManager();
            RunActionPhase();
        }
        EXPECT_LT(frames, 30) << "the action waits for a phase that never comes";
        for (int i = 0; i < 2 && g_InGameSubMode == 6; ++i) RunActionPhase();
        EXPECT_EQ(g_InGameSubMode, 7) << "the action plays on";
        EXPECT_EQ(g_BattlePopups.count, 1) << "its result was applied";
    }
    Content::g_ContentSeams.discSectorReader = previous;
}

// A chosen event takes the field over only once no actor is still moving or in its action.
TEST_F(InGameModesTest, AnEventWaitsForEveryActorBeforeItTakesTheField) {
    SetFieldCameraDefaults();
    OV::Test::PlaceTestActor(0);
    const OV::Test::TestActor other = OV::Test::PlaceTestActor(3);
    other.model->motion = 0x08;  // on a path
    g_InGameMode = kModeEvent;
    g_InGameSubMode = 1;
    Frame(0);
    EXPECT_EQ(g_InGameSubMode, 1) << "actor 3 is still on its path";
    other.model->motion = 0;
    Frame(0);
    EXPECT_EQ(g_InGameSubMode, 2);
}

// The game-over event ended and the defeated player is still down: the game-over screen
// opens, where the player loads a game or goes back to the title. A player with HP goes
// back to the field.
TEST_F(InGameModesTest, AnEventThatLeavesThePlayerDownEndsInTheGameOverScreen) {
    const OV::Test::TestActor player = OV::Test::PlaceTestActor(0, {.hp = 0});
    player.actor->defeated = kActorDefeatedBit;  // the defeat that asked for the event
    g_InGameMode = kModeEvent;
    g_InGameSubMode = 2;
    Frame(0);  // no event runs: the end-of-event step
    EXPECT_EQ(g_InGameMode, kModeCommandMenu);
    EXPECT_EQ(GetScriptFlag(kFlagGameOver), 1);
    EXPECT_EQ(g_MenuDrive.state, 7);
    EXPECT_EQ(GetDirectMenuScreen(g_MenuDrive.state), &Save::RunGameOverScreen);
    FreeMenuWindows();
    ResetMenuDriveState();
    SetScriptFlag(kFlagGameOver, 0);
    player.stats->hp = 10;
    g_InGameMode = kModeEvent;
    g_InGameSubMode = 2;
    Frame(0);
    EXPECT_EQ(g_InGameMode, kModeFreeMovement);
    EXPECT_EQ(GetScriptFlag(kFlagGameOver), 0);
}

// Out of HP: the player reports, a kept actor only reports, an unkept one is paused
// and reports once; actors with HP and empty slots do not.
TEST_F(InGameModesTest, ZeroHpActorsLeavePlayAndReportANewDefeatOnce) {
    const OV::Test::TestActor player = OV::Test::PlaceTestActor(0);
    const OV::Test::TestActor kept = OV::Test::PlaceTestActor(1, {.kind = kActorKindHostile});
    const OV::Test::TestActor gone = OV::Test::PlaceTestActor(2, {.kind = kActorKindHostile});
    const OV::Test::TestActor alive = OV::Test::PlaceTestActor(3, {.kind = kActorKindHostile});
    player.stats->hp = kept.stats->hp = gone.stats->hp = 0;
    kept.actor->retain = 1;
    gone.actor->retain = 0;
    alive.actor->retain = 0;
    EXPECT_EQ(HandleZeroHpActor(0), 1);
    EXPECT_EQ(player.actor->state, 0);
    EXPECT_EQ(HandleZeroHpActor(1), 1);
    EXPECT_EQ(kept.actor->state, 0) << "a kept actor stays as it is";
    EXPECT_EQ(HandleZeroHpActor(2), 1);
    EXPECT_EQ(gone.actor->state, kActorStatePaused);
    EXPECT_EQ(HandleZeroHpActor(3), 0);
    EXPECT_EQ(alive.actor->state, 0) << "HP left: still in play";
    EXPECT_EQ(HandleZeroHpActor(9), 0) << "an empty slot";
    EXPECT_EQ(HandleZeroHpActor(-1), 0);
    DefeatActor(0, 2, 0);
    EXPECT_EQ(HandleZeroHpActor(2), 0) << "already defeated";
}

TEST_F(InGameModesTest, ADefeatIsCountedOnceAndNeverForScriptActors) {
    const OV::Test::TestActor enemy = OV::Test::PlaceTestActor(1, {.kind = kActorKindHostile, .maximumHp = 40});
    const OV::Test::TestActor scripted = OV::Test::PlaceTestActor(2, {.kind = kActorKindHostile});
    enemy.actor->recordId = 12;
    scripted.actor->recordId = 13;
    scripted.actor->placementIndex = kScriptActorPlacement;
    // A new class and a new weapon kind: no streaks, the score grows by max HP.
    g_ScoreRecord.killStreakClass = 5;
    g_ScoreRecord.weaponStreakCategory = 9;
    const uint32_t score = g_ScoreRecord.streakScore;
    DefeatActor(0, 1, 0);
    EXPECT_EQ(enemy.actor->defeated, kActorDefeatedBit);
    EXPECT_TRUE(IsRecordDefeated(12));
    EXPECT_EQ(g_ScoreRecord.streakScore, score + 40);
    DefeatActor(0, 1, 0);
    EXPECT_EQ(g_ScoreRecord.streakScore, score + 40) << "a second report adds nothing";
    DefeatActor(0, 2, 0);
    EXPECT_EQ(scripted.actor->defeated, 0);
    EXPECT_FALSE(IsRecordDefeated(13));
    DefeatActor(0, 16, 0);  // outside the table: nothing
}

// The weapon streak counts defeats by attacks (action kinds below 40); a spell, ability
// or item that defeats an enemy leaves it as it was.
TEST_F(InGameModesTest, OnlyAttacksMoveTheWeaponStreak) {
    const OV::Test::TestActor player = OV::Test::PlaceTestActor(0);
    player.stats->weapon.blade.category = 4;
    g_ScoreRecord.weaponStreakCategory = 4;
    g_ScoreRecord.weaponStreakCount = 6;
    ActionSlot& ring = CurrentRingSlot(*g_ActionState);
    g_ActionTable.records[150].number = 40;
    g_ActionTable.records[151].number = 39;
    struct Case {
        int32_t slot;
        uint16_t action;
        uint8_t category;
        uint8_t streak;
    };
    const Case cases[] = {
        {1, 150, 4, 6},  // kind 40: not an attack
        {2, 150, 7, 6},  // nor does it see the weapon change
        {3, 151, 4, 7},  // an attack with the same weapon kind
        {4, 151, 7, 0},  // an attack with another kind starts over
    };
    for (const Case& c : cases) {
        OV::Test::PlaceTestActor(c.slot, {.kind = kActorKindHostile});
        player.stats->weapon.blade.category = c.category;
        ring.action = c.action;
        DefeatActor(0, c.slot, 0);
        EXPECT_EQ(g_ScoreRecord.weaponStreakCount, c.streak) << "slot " << c.slot;
    }
}

TEST_F(InGameModesTest, TheActingActorsOwnResultLandsWhenTheEffectReachesIt) {
    const OV::Test::TestActor attacker = OV::Test::PlaceTestActor(1, {.kind = kActorKindHostile});
    ActionSlot& ring = CurrentRingSlot(*g_ActionState);
    ring.attacker.actorSlot = 1;
    ring.attacker.targetKind = 0;
    ring.attacker.impactKind = kImpactNothing;  // its result: a "miss" popup
    OV::Test::GiveTestActorJoints(*attacker.model, {{0, 0, 0, 1, -1}, {0, -40, 0, 2, 0}});
    ApplyActorResultOnEffectHit(2, nullptr);
    ApplyActorResultOnEffectHit(0x85, nullptr);
    EXPECT_EQ(g_BattlePopups.count, 0) << "not the acting actor";
    ApplyActorResultOnEffectHit(1, nullptr);
    EXPECT_EQ(g_BattlePopups.count, 1);
}

TEST_F(InGameModesTest, HeldActorsGoBackToIdle) {
    const OV::Test::TestActor held = OV::Test::PlaceTestActor(1);
    const OV::Test::TestActor paused = OV::Test::PlaceTestActor(2);
    held.actor->state = kActorStateAwaitingAction;
    paused.actor->state = kActorStatePaused;
    ReleaseHeldActorStates();
    EXPECT_EQ(held.actor->state, 0);
    EXPECT_EQ(paused.actor->state, kActorStatePaused);
}

// After a trap the actors plan again with the trap's action: the actor it struck reacts.
TEST_F(InGameModesTest, TheActorATrapStruckReactsToItsAction) {
    OV::Test::AiThinkRoom room;
    room.AddActor(0, 3 * 128 + 64, 4 * 128 + 64);
    AiActorState& victim = room.AddActor(3, 3 * 128 + 64, 4 * 128 + 64);
    OV::Test::AiThinkRoom::Action(11, 0);  // trap kind 5
    g_PlayerPosition = {3 * 128 + 64, 0, 4 * 128 + 64};
    TileEventRecord trap{3, 4, 0, 5, {}, 0, 0};
    EnterTileEventMode(&trap, g_PlayerPosition, 3);
    g_RoomCameraBounds = {0, 0, 5, 5};
    ResetFieldCamera(-1, 1);
    BuildViewMatrix();
    for (int frame = 0; frame < 8 && g_InGameMode == kModeTileEvent; ++frame) RunInGameModeHandler();
    ASSERT_EQ(g_InGameMode, kModeAction);
    const uint32_t attacker = CurrentRingSlot(*g_ActionState).attacker.actorSlot;
    ASSERT_NE(attacker, 3u);
    EXPECT_EQ((victim.relations[attacker] & kRelationAlertMask) >> kRelationAlertShift, 28u);
}

}  // namespace
}  // namespace OV::Game
