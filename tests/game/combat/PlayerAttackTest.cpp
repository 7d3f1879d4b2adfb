// The player's attack over action-mode frames: targeting through the window, the
// commit and resolution, the camera, the hit with its chain window, an on-time chain
// press and its follow-up, the end of the action and the camera back to the field.
// The effect manager stands in: the test marks the frame its effect is ready.
#include "content/ContentSeams.h"
#include "content/DiscDrive.h"
#include "game/base/PadBits.h"
#include "game/base/ActionTable.h"
#include "game/base/FileLoad.h"
#include "game/base/OptionSettings.h"
#include "game/base/Pads.h"
#include "game/base/ViewContext.h"
#include "game/combat/BattlePopups.h"
#include "game/combat/CombatFlow.h"
#include "game/combat/ActionResolution.h"
#include "game/combat/CombatResults.h"
#include "game/combat/TargetSphere.h"
#include "game/combat/Targeting.h"
#include "game/effects/EffectManager.h"
#include "game/field/Actors.h"
#include "game/field/FieldCamera.h"
#include "game/session/GameServices.h"
#include "game/session/InGameModes.h"
#include "game/ui/MessageWindows.h"
#include "support/CombatBuilder.h"
#include "support/RoomFileBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace OV::Game {
namespace {

class PlayerAttackTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        InitRandomShuffle();
        OV::Test::CombatBuilder::FillTables({
            .hit = {{0, "AgilityChance"}},
            .condition = {{10, "Always"}},
            .amount = {{0, "PhysicalDamage"}},
            .effect = {{0, "HpDamageEffect"}},
        });
        for (int slot = 0; slot < 2; ++slot) {
            const int16_t x = static_cast<int16_t>(1000 + 100 * slot);
            ActorStats& s = build.AddActor(slot, 200, x, 1000);
            s.strength.current = 60;
            s.agility.current = 200;
            OV::Test::GiveTestActorJoints(*g_ActorModelTable[slot], {{x, -50, 1000, 1, -1}, {x, -60, 1000, 2, 0}});
            build.ActorAt(slot).kind = slot == 0 ? kActorKindPlayer : kActorKindHostile;
        }
        build.ActorAt(0).stance = 1;
        for (int action : {1, 10}) {
            ActionRecord& r = build.Action(action, 0, 0, 1);
            r.rangeShape = {8, 8, 8, 1};
            r.effectWords[0] = OV::Test::EffectWord({.callback = 0, .kind = 10, .hit = 0, .amount = 0, .power = 5});
        }
        g_TargetCategoryTables.chooseInRange[1] = 1;
        g_TargetCategoryTables.sideMask[1] = kActorKindHostile;  // the attack takes hostile actors
        g_OptionSettings.chainBindings = {10, 0, 0, 0};
        g_FramePacing = 2;
        SetFieldCameraDefaults();  // as the in-game start leaves the camera
        SetViewProjectionDistance(512);
    }
    static void Frame(uint32_t pressed = 0) {
        g_Pads.pressed = pressed;
        g_Pads.repeat = pressed;
        RunActionPhase();
        if (g_InGameSubMode >= 1 && g_InGameSubMode <= 3) UpdateTargetingSphere();
        UpdateBattlePopups();
        g_Pads.pressed = g_Pads.repeat = 0;
    }
    static bool RunUntil(int32_t subMode, int frames = 40) {
        for (int i = 0; i < frames && g_InGameSubMode != subMode; ++i) Frame();
        return g_InGameSubMode == subMode;
    }
    // Takes the only target, then runs frames with the effect manager and the loads until
    // the flow reaches its results; false when it never does.
    static bool CommitAndRunToResults() {
        BeginCombatAction(0, 1);
        for (int i = 0; i < 6; ++i) Frame();
        Frame(kPadCircle);
        for (int i = 0; i < 4 && g_InGameSubMode != 4; ++i) Frame();
        if (g_InGameSubMode != 4) return false;  // never committed
        for (int i = 0; i < 60 && g_InGameSubMode != 7; ++i) {
            Frame();
            StepEffectManager();
            ServiceFileLoadSlots();
            Content::StepCdRequests();
        }
        return g_InGameSubMode == 7;
    }
    // The effect manager reports the action's effect loaded; its phase plays.
    static void EffectReady() {
        ASSERT_EQ(g_InGameSubMode, 5);
        SetActionSubMode6();
        Frame();
        ASSERT_EQ(g_InGameSubMode, 7) << "the effect's phase runs and the flow steps";
    }
    OV::Test::CombatBuilder build;
};

TEST_F(PlayerAttackTest, TheAttackTakesAHostileActorButNotAPausedOne) {
    BeginCombatAction(0, 1);
    ASSERT_EQ(g_InGameSubMode, 1);
    ASSERT_EQ(g_ActionState->targetEntryCount, 1) << "the hostile actor's kind meets the attack's side mask";
    EXPECT_EQ(g_ActionState->entries[0].targetId, 1);

    SetActorPaused(1, 0);  // as an event pauses it: its kind reads 0x8004
    ASSERT_EQ(build.ActorAt(1).kind, kActorKindHostile | kActorKindPausedBit);
    SetUpTargeting(1);
    EXPECT_EQ(g_ActionState->targetEntryCount, 0) << "a paused actor is never a target";
}

TEST_F(PlayerAttackTest, AnOnTimeChainFollowsUpAndTheActionEnds) {
    BeginCombatAction(0, 1);
    ASSERT_EQ(g_InGameSubMode, 1);
    for (int i = 0; i < 6; ++i) Frame();  // the window's rows slide in
    Frame(kPadCircle);                     // the only target
    ASSERT_TRUE(RunUntil(4, 4)) << "committed";
    const int16_t hpBefore = GetActorStats(1)->hp;
    Frame();  // the camera is on the action: its effect starts
    EffectReady();
    EXPECT_LT(GetActorStats(1)->hp, hpBefore) << "the first hit's results were applied";

    // The attack animation plays; its hit opens the window and the press comes on time.
    g_ActorModelTable[0]->state = 1;
    Frame();
    OpenChainWindowOnHit(1);
    Frame();
    Frame();  // the window opens two frames after the hit
    Frame(0x20);
    EXPECT_EQ(g_ActionState->commitCode, 1) << "a chain is committed";
    g_ActorModelTable[0]->state = 0;  // the animation ends: the follow-up starts
    Frame();
    EXPECT_EQ(g_ActionState->chainSteps, 1u) << "the chain followed up";
    EXPECT_EQ(CurrentRingSlot(*g_ActionState).action, 10);
    bool rated = false, counted = false;
    for (int i = 0; i < g_BattlePopups.count; ++i) {
        rated = rated || (g_BattlePopups.entries[i].kind == kPopupRating && g_BattlePopups.entries[i].value == 2);
        counted = counted || g_BattlePopups.entries[i].kind == kPopupChain;
    }
    EXPECT_TRUE(rated) << "on time";
    EXPECT_TRUE(counted) << "the chain counter shows";
    EXPECT_EQ(g_ChainCounters.maximumChain, 1u);

    // The follow-up plays; no further press ends the action.
    ASSERT_EQ(g_InGameSubMode, 4);
    Frame();
    EffectReady();
    Frame();
    EXPECT_EQ(g_InGameSubMode, 9) << "nothing committed: the action ends";
    Frame();
    EXPECT_EQ(g_InGameSubMode, 10) << "re-planned";
    Frame();
    EXPECT_EQ(g_InGameSubMode, 11) << "the outcome checked";
    for (int i = 0; i < 10 && g_InGameMode == kModeAction; ++i) Frame();
    EXPECT_NE(g_InGameMode, kModeAction) << "the camera came back and the field continues";
}

// An action whose effect has no package: the effect request ends after the common
// plug-in without a phase, so nothing plays the attacker's pose; the action must still
// go on to its results and its end.
int32_t ZeroSectors(int32_t, uint32_t bytes, void* destination) {
    std::memset(destination, 0, bytes);
    return 1;
}

TEST_F(PlayerAttackTest, AnActionWhoseEffectHasNoPackageStillHitsAndEnds) {
    const Content::DiscSectorReader previous = std::exchange(Content::g_ContentSeams.discSectorReader, &ZeroSectors);
    g_ActionTable.records[1].effectId = 2;  // no resource table names its package
    g_OptionSettings.information = 0;       // no info message to wait for
    const int16_t hpBefore = GetActorStats(1)->hp;
    EXPECT_TRUE(CommitAndRunToResults()) << "the action waits for its effect for ever";
    EXPECT_LT(GetActorStats(1)->hp, hpBefore) << "its results were applied";
    Content::g_ContentSeams.discSectorReader = previous;
}

// With information messages on, the action shows its category's text and waits until it
// is read; a category without a text (the battle texts' place is not known) shows
// nothing, and the action must not wait for a press to read it.
TEST_F(PlayerAttackTest, AnActionWhoseCategoryHasNoTextWaitsForNoPress) {
    const Content::DiscSectorReader previous = std::exchange(Content::g_ContentSeams.discSectorReader, &ZeroSectors);
    g_ActionTable.records[1].effectId = 2;
    g_OptionSettings.information = 1;
    EXPECT_TRUE(CommitAndRunToResults()) << "the action waits for its info message to be read";
    EXPECT_EQ(IsBattleInfoMessageShown(), 0);
    Content::g_ContentSeams.discSectorReader = previous;
}

// An action whose definition plays no effect applies its results at once, once, and
// goes on to its end like any other: the action camera must not call it again every frame.
TEST_F(PlayerAttackTest, AnActionWithoutAnEffectHitsOnceAndEnds) {
    g_ActionTable.records[1].flags &= ~1;  // no effect
    BeginCombatAction(0, 1);
    for (int i = 0; i < 6; ++i) Frame();
    Frame(kPadCircle);
    ASSERT_TRUE(RunUntil(4, 4)) << "committed";
    const int16_t hpBefore = GetActorStats(1)->hp;
    Frame();  // the camera is on the action: its results land
    const int16_t dealt = CurrentRingSlot(*g_ActionState).targets[0].hp;
    ASSERT_GT(dealt, 0);
    EXPECT_EQ(GetActorStats(1)->hp, hpBefore - dealt);
    for (int i = 0; i < 40 && g_InGameMode == kModeAction; ++i) Frame();
    EXPECT_NE(g_InGameMode, kModeAction) << "the action never ended";
    EXPECT_EQ(GetActorStats(1)->hp, hpBefore - dealt) << "the results landed more than once";
}

// The side a hurt actor staggers to is the side its attacker stood on where the action
// began: from ahead or the left it staggers one way, from the right or behind the other.
TEST_F(PlayerAttackTest, AHurtEnemyStaggersByTheSideTheBlowCameFrom) {
    struct Case {
        const char* side;
        int16_t dx, dz;
        int stagger;
    };
    const Case cases[] = {
        {"ahead", 0, -300, 64},
        {"from the right", 300, 0, 66},
        {"from behind", 0, 300, 66},
        {"from the left", -300, 0, 64},
    };
    ActorModel& enemy = *g_ActorModelTable[1];
    enemy.facing = 0;
    // Its own bank holds every reaction (a sequence of 5 frames each).
    const std::string bank = OV::Test::BuildSequenceBank(
        enemy.jointCount, std::vector<OV::Test::SequenceSpec>(1, OV::Test::SequenceSpec{.length = 5}),
        std::vector<uint8_t>(100, 0));
    enemy.ownBank = reinterpret_cast<const uint8_t*>(bank.data());
    enemy.ownBankBytes = static_cast<uint32_t>(bank.size());
    enemy.ownBankCount = 100;
    for (const Case& c : cases) {
        g_ActorModelTable[0]->x = static_cast<int16_t>(enemy.x + c.dx);
        g_ActorModelTable[0]->z = static_cast<int16_t>(enemy.z + c.dz);
        BeginCombatAction(0, 1);
        ActionSlot& ring = CurrentRingSlot(*g_ActionState);
        ClearActionSlot(ring);
        ring.action = 1;
        ring.targets[0].actorSlot = 1;
        ring.targets[0].impactKind = kImpactHurt;
        ring.targetCount = 1;
        enemy.animationId = 0;
        ApplyCombatResults(1, nullptr);
        EXPECT_EQ(enemy.animationId % 100, c.stagger) << c.side;
    }
}

}  // namespace
}  // namespace OV::Game
