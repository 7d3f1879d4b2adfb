#include "game/combat/CombatStandIn.h"

#include "game/field/Actors.h"
#include "game/field/InGameModes.h"

namespace OV::Game {

CombatStandIn g_CombatStandIn;

void UpdateTargetingSphere() {}
void UpdateBattlePopups() { ++g_CombatStandIn.popupUpdates; }
void BeginCombatAction(int32_t, int32_t) {
    ++g_CombatStandIn.combatActions;
    g_InGameMode = kModeAction;
    g_InGameSubMode = 1;
}
void SetActorBattleStance(int32_t actor, int32_t) {
    if (Actor* a = GetActor(actor)) a->stance ^= 1;
    ++g_CombatStandIn.stanceToggles;
}
void ResetBattleGlobals() {}
void DispatchPlayerCommand(const void*) { ReturnToFreeMovement(); }
void OpenCommandMenuDimmed() {
    ++g_CombatStandIn.commandMenus;
    g_InGameMode = kModeCommandMenu;
    g_InGameSubMode = 1;
}
void OpenShortcutChoice() {
    ++g_CombatStandIn.shortcutChoices;
    g_InGameMode = kModeShortcutChoice;
}
void LeaveDimmedMode() { ReturnToFreeMovement(); }
void EnterDimmedPause() {}
void LeaveDimmedPause() {}
void CheckActionLearnThresholds() { ++g_CombatStandIn.learnChecks; }
int32_t GetEffectBusyBits() { return g_CombatStandIn.effectBusyBits; }
void ReturnToFreeMovement() {
    g_InGameMode = kModeFreeMovement;
    g_InGameSubMode = 0;
}
void ReturnToFreeMovementAfterAction() { ReturnToFreeMovement(); }
int32_t GetPlayerMenuBlockWord() { return g_CombatStandIn.menuBlockWord; }
uint32_t GetPlayerActionBanBits() { return g_CombatStandIn.actionBanBits; }
void SpawnTileEffect(int32_t, int32_t) {}
void RunContainerRefusalStep() {}
void EnterDoorDimmedStep() {}
void EndLimbTrails(int32_t, int32_t) {}
void QueueDamagePopup(int32_t, int32_t) {}
void QueuePositionPopup(uint32_t) {}
void ClearActionStateFlags() {}
void StartCurrentActionEffect() { ++g_CombatStandIn.effectsStarted; }
void SetActorMarkersSuppressed(int32_t) {}
void ClearAmbientFreeze() {}

void StepCommandTargeting() { ++g_CombatStandIn.phaseSteps[1]; }
void StepAreaTargeting() { ++g_CombatStandIn.phaseSteps[2]; }
void StepCursorTargeting() { ++g_CombatStandIn.phaseSteps[3]; }
void StepActionCamera() { ++g_CombatStandIn.phaseSteps[4]; }
void WaitActionReady() { ++g_CombatStandIn.phaseSteps[5]; }
void StartActionEffects() { ++g_CombatStandIn.phaseSteps[6]; }
void StepCombatFlow() { ++g_CombatStandIn.phaseSteps[7]; }
void ReplanForCurrentAction() { ++g_CombatStandIn.phaseSteps[9]; }
void WaitActorsIdleAfterAction() { ++g_CombatStandIn.phaseSteps[10]; }
void EaseCameraScaleToDefault() { ++g_CombatStandIn.phaseSteps[11]; }
void CloseResultsMenu() { ++g_CombatStandIn.phaseSteps[12]; }
void WaitEffectsThenFinish() { ++g_CombatStandIn.phaseSteps[13]; }
void CloseResultsMessage() { ++g_CombatStandIn.phaseSteps[14]; }

void UpdateActorMarkers() {}
void QueueStatusPopups(int32_t, uint32_t) {}
void SetActorMarkerFlags(int32_t, int32_t) { ++g_CombatStandIn.markerCalls; }
void ResetCombatRestoreCounter() { ++g_CombatStandIn.restoreCounterResets; }
void RecomputeActorStats(ActorStats*) { ++g_CombatStandIn.statRecomputes; }
int32_t GetCurrentActionRecordKind() { return g_CombatStandIn.actionRecordKind; }
void GetPlayerEquipmentModels(PlayerEquipmentModels* out) { *out = {}; }
void BuildPlayerEquippedBlocks(ActorStats*) {}
void ApplyPlayerSavedStats(Actor*) {}

void ResetBattleModeTransition() { ++g_CombatStandIn.battleTransitionResets; }
int32_t StepBattleModeTransition() {
    if (g_CombatStandIn.battleTransitionSteps <= 0) return 0;
    --g_CombatStandIn.battleTransitionSteps;
    return 1;
}

void ResetCombatStandInState() { g_CombatStandIn = CombatStandIn{}; }

}  // namespace OV::Game
