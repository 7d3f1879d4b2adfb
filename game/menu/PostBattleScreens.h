#pragma once
// The screens after a battle and after an action: the result, loot and ability-learned
// menus and the learned-action announcements, opened and waited on in turn while the
// field is dimmed; and the learning-threshold check that opens the ability-learned menu.

#include <cstdint>

namespace OV::Game {

struct BattleTransitionFlags {
    int32_t resumePlayer;
    int32_t lootQueued;
};
extern BattleTransitionFlags g_BattleTransition;

// The battle-mode transition after an event's battle or loot.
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

// After an action: the room objects settle, the loot queue's menu opens, or the
// learning thresholds are checked.
void ContinueAfterAction();
// The ability-learned menu opens when the weapon's kill count or the chain count reached
// its threshold (sub-mode 13), else the action mode goes on to its replanning (9).
void CheckActionLearnThresholds();

// Closing steps of an action.
void StepArtAnnouncement();
void FinishActionMenuStep();
void FinishArtAnnouncementStep();

void ResetPostBattleScreensState();

}  // namespace OV::Game
