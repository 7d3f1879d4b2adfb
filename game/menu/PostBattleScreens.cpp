/*
 * Sequences the screens that follow a fight or an action: result, loot, then announcements of
 * learned actions and arts. The battle transition runs on g_InGameSubMode values 3 to 6, where
 * each wait step keeps the menu updated until it closes, then picks the next stage or ends in
 * sub-mode 2. The action flow uses sub-modes 12 to 14 in the same way and finishes in 9. Both
 * flows share the loot queue, the learnable-art test and the announcement helper.
 */
#include "game/menu/PostBattleScreens.h"

#include "game/base/InGameState.h"
#include "game/base/MenuStatus.h"
#include "game/base/ScriptFlags.h"
#include "game/combat/BattleModes.h"
#include "game/combat/CombatFlow.h"
#include "game/combat/EffectLaunches.h"
#include "game/field/ActorAnimation.h"
#include "game/field/ActorJoints.h"
#include "game/field/Actors.h"
#include "game/field/Mechanisms.h"
#include "game/menu/MenuDrive.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/MessageWindows.h"

namespace OV::Game {

BattleTransitionFlags g_BattleTransition{};

namespace {

inline constexpr int32_t kResultThresholdFlag = 171;
inline constexpr int32_t kAnnouncementFlag = 182;

// Common exit of the battle transition. Actor 0 is halted only if resumePlayer is set.
void EndTransition() {
    g_InGameSubMode = 2;
    RestoreFieldShort();
    if (g_BattleTransition.resumePlayer != 0) HaltActorMotion(0);
}

// A null status block counts as no menu, so the wait steps move on instead of stalling.
bool MenuActive() {
    const MenuStatusBlock* s = GetMenuStatusBlock();
    return s != nullptr && s->status == 1;
}

// True for an action numbered 1 to 255 that has not been announced, and only while every announce
// mark is zero.
bool NewlyLearnedPending() {
    const int32_t a = g_CombatFlow.newlyLearnedAction;
    if (a <= 0 || a > 255 || IsActionAnnounced(a)) return false;
    for (uint8_t m : g_CombatFlow.announceMarks)
        if (m != 0) return false;
    return true;
}

// The newly learned action's message when one waits, else the ability-learned menu.
void AnnounceActionOrOpenLearnedMenu() {
    if (NewlyLearnedPending()) {
        ShowBattleInfoMessage(12, g_CombatFlow.newlyLearnedAction, 1);
        // Marked as soon as it is shown, because the flow tests for a pending action again after
        // the message and would otherwise repeat it.
        MarkActionAnnounced(g_CombatFlow.newlyLearnedAction);
        return;
    }
    const LearnableArt t = TestLearnableArt();
    OpenAbilityLearnedMenu(t.art ? 1 : 0, t.chain ? 1 : 0);
}

}  // namespace

void StepAnnouncementWhenIdle() {
    // Holds sub-mode 5 until both low effect busy bits are clear.
    if ((GetEffectBusyBits() & 3) == 0) AnnounceLearnedActionOrArts();
}

void StepAnnouncementWait() {
    UpdateInGameMenu();
    // The announcement is either a menu or a message, so both must be gone before moving on.
    if (MenuActive() || IsBattleInfoMessageShown() != 0) return;
    RestoreFieldShort();
    FreeMenuWindows();
    CloseBattleInfoMessage();
    // Goes round again rather than ending: a learned action's message can be followed by the menu
    // for arts.
    ChooseAnnouncementOrEnd();
}

void StepResultScreenWait() {
    UpdateInGameMenu();
    if (MenuActive()) return;
    RestoreFieldShort();
    FreeMenuWindows();
    BeginLootOrEnd();
}

void StepLootScreenWait() {
    UpdateInGameMenu();
    if (MenuActive()) return;
    if (g_BattleTransition.resumePlayer != 0) RestoreFieldShort();
    FreeMenuWindows();
    // With lootQueued set, the announcements are skipped and the transition ends here.
    if (g_BattleTransition.lootQueued == 0)
        ChooseAnnouncementOrEnd();
    else
        EndTransition();
}

void ContinueAfterAction() {
    // Room objects come first: below stage 3 neither loot nor arts are looked at in this call.
    if (GetScriptFlag(kFlagRoomObjectsStage) < 3) {
        EnterGimmickSettleMode();
    } else if (const void* loot = GetLootQueueHead()) {
        OpenLootMenu(loot);
        g_InGameMode = kModeAction;
        g_InGameSubMode = 12;
        EnterDimmedPause();
    } else {
        CheckActionLearnThresholds();
    }
}

void ResetBattleModeTransition() {
    g_BattleTransition = {};
    BeginResultOrLoot();
}

void StartBattleModeTransition() {
    g_BattleTransition.lootQueued = 0;
    g_BattleTransition.resumePlayer = 1;
    BeginLootOrEnd();
}

void BeginResultOrLoot() {
    // Below 3 the result screen is skipped, and BeginLootOrEnd tests the same flag, so a value of
    // 2 ends the transition at once.
    if (GetScriptFlag(kResultThresholdFlag) < 3) {
        BeginLootOrEnd();
        return;
    }
    OpenResultMenu();
    g_InGameSubMode = 3;
    DimFieldShort();
}

void BeginLootOrEnd() {
    if (GetScriptFlag(kResultThresholdFlag) < 3) {
        EndTransition();
        return;
    }
    const void* loot = GetLootQueueHead();
    // An empty loot queue is not the end; announcements may still be due.
    if (loot == nullptr) {
        ChooseAnnouncementOrEnd();
        return;
    }
    OpenLootMenu(loot);
    g_InGameSubMode = 4;
    DimFieldShort();
}

void ChooseAnnouncementOrEnd() {
    const int32_t flag = GetScriptFlag(kAnnouncementFlag);
    bool due = NewlyLearnedPending();
    // A pending action is announced whatever the flag says. Arts are tested only when it is 0, 2
    // or 3, so a value of 1 holds them back.
    if (!due && (flag == 0 || flag == 2 || flag == 3)) {
        const LearnableArt t = TestLearnableArt();
        due = t.art || t.chain;
    }
    if (!due) {
        EndTransition();
        return;
    }
    g_InGameSubMode = 5;
    if (g_BattleTransition.resumePlayer != 0) {
        PlayActorInteractionPose(0, nullptr, 6);
        SpawnPlayerAuraEffect();
    }
    SetPlatformsPaused(1);
}

void AnnounceLearnedActionOrArts() {
    g_InGameSubMode = 6;
    DimFieldShort();
    AnnounceActionOrOpenLearnedMenu();
}

// Returns 1 when the sub-mode belongs to this transition and 0, with nothing done, for any other
// value.
int32_t StepBattleModeTransition() {
    switch (g_InGameSubMode) {
        case 3: StepResultScreenWait(); return 1;
        case 4: StepLootScreenWait(); return 1;
        case 5: StepAnnouncementWhenIdle(); return 1;
        case 6: StepAnnouncementWait(); return 1;
        default: return 0;
    }
}

void EndBattleModeTransition() { EndTransition(); }

void StepArtAnnouncement() {
    if ((GetEffectBusyBits() & 3) != 0) return;
    g_InGameSubMode = 14;
    EnterDimmedPause();
    AnnounceActionOrOpenLearnedMenu();
}

void FinishActionMenuStep() {
    UpdateInGameMenu();
    if (MenuActive()) return;
    LeaveDimmedPause();
    FreeMenuWindows();
    // Tests again after each menu, so several learnable arts are shown in turn until none is left
    // and sub-mode 9 is set.
    CheckActionLearnThresholds();
}

void FinishArtAnnouncementStep() {
    UpdateInGameMenu();
    if (MenuActive() || IsBattleInfoMessageShown() != 0) return;
    CloseBattleInfoMessage();
    LeaveDimmedPause();
    FreeMenuWindows();
    CheckActionLearnThresholds();
}

// Unlike ChooseAnnouncementOrEnd, this consults neither the announcement flag nor a pending
// action, only the learnable arts.
void CheckActionLearnThresholds() {
    const LearnableArt t = TestLearnableArt();
    if (t.art || t.chain) {
        g_InGameSubMode = 13;
        SpawnPlayerAuraEffect();
        OpenAbilityLearnedMenu(t.art ? 1 : 0, t.chain ? 1 : 0);
        return;
    }
    g_InGameSubMode = 9;
}

void ResetPostBattleScreensState() { g_BattleTransition = {}; }

}  // namespace OV::Game
