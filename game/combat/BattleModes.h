#pragma once
// Switching the field between free play and the frozen, dimmed state of menus,
// targeting and result screens; the battle-mode transition after an event's battle or
// loot; the battle stance; and the dispatch of command-menu choices.

#include <cstdint>

namespace OV::Game {

struct MenuStatusBlock;

struct BattleTransitionFlags {
    int32_t resumePlayer;
    int32_t lootQueued;
};
extern BattleTransitionFlags g_BattleTransition;
extern int32_t g_FieldOverlayShown;

void EnterDimmedPause();
void LeaveDimmedPause();
void DimFieldShort();
void RestoreFieldShort();
void OpenShortcutChoice();
void LeaveDimmedMode();
void OpenCommandMenuDimmed();
void CloseMenuAndRestoreField(MenuStatusBlock* command);
void ReturnToFreeMovement();
void FreezeFieldForContainer();
void FreezeFieldForDoor();
int32_t SetFieldOverlayShown(int32_t on);
// The battle HUD's hidden flag, with the field overlay fading out while it is hidden.
void SetHudHiddenWithOverlay(int32_t hidden);
int32_t GetActorStanceBit(int32_t slot);
void SetActorBattleStance(int32_t slot, int32_t how);
void DispatchPlayerCommand(const MenuStatusBlock* command);

void ResetBattleModeTransition();
void StartBattleModeTransition();
int32_t StepBattleModeTransition();
void EndBattleModeTransition();
void ChooseAnnouncementOrEnd();
void AnnounceLearnedActionOrArts();
void BeginLootOrEnd();
void BeginResultOrLoot();
// The transition's waiting steps (steps 3 to 6).
void StepResultScreenWait();
void StepLootScreenWait();
void StepAnnouncementWhenIdle();
void StepAnnouncementWait();

// Closing steps of an action.
void StepArtAnnouncement();
void FinishActionMenuStep();
void FinishArtAnnouncementStep();

void PlayFieldEffect(int32_t effect);
void ReturnToFreeMovementAfterAction();

void ResetBattleModesState();

}  // namespace OV::Game
