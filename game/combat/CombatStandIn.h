#pragma once
// Stand-in for the combat flow until it lands: the field's calls into the action
// phases, targeting, the command menu's mode changes and the battle modes, and the
// actor services no combat Part gives. Each phase step does nothing; mode changes go
// where the real ones lead.

#include "game/combat/EquipPart.h"
#include "game/combat/InventoryRecords.h"

#include <cstdint>

namespace OV::Game {

struct CombatStandIn {
    int32_t menuBlockWord = 0;
    uint32_t actionBanBits = 0;  // bit 0x20: attacks banned
    int32_t effectBusyBits = 0;
    // Calls seen (tests).
    int32_t combatActions = 0, popupUpdates = 0, phaseSteps[15] = {};
    int32_t effectsStarted = 0;
    int32_t commandMenus = 0, shortcutChoices = 0, learnChecks = 0;
    int32_t battleTransitionSteps = 0;  // StepBattleModeTransition answers 1 this many times
    int32_t battleTransitionResets = 0;
    int32_t stanceToggles = 0;
    int32_t actionRecordKind = 0;  // the current action record's kind
    int32_t markerCalls = 0, restoreCounterResets = 0, statRecomputes = 0;
};
extern CombatStandIn g_CombatStandIn;

void UpdateTargetingSphere();
void UpdateBattlePopups();
void BeginCombatAction(int32_t actor, int32_t commandEntry);
void SetActorBattleStance(int32_t actor, int32_t value);
void ResetBattleGlobals();
void DispatchPlayerCommand(const void* status);
void OpenCommandMenuDimmed();
void OpenShortcutChoice();
void LeaveDimmedMode();
void EnterDimmedPause();
void LeaveDimmedPause();
void CheckActionLearnThresholds();
// The battle-mode transition a script starts: reset, then stepped until it answers 0.
void ResetBattleModeTransition();
int32_t StepBattleModeTransition();
int32_t GetEffectBusyBits();
void ReturnToFreeMovement();
void ReturnToFreeMovementAfterAction();
int32_t GetPlayerMenuBlockWord();
uint32_t GetPlayerActionBanBits();
void SpawnTileEffect(int32_t x, int32_t z);
void RunContainerRefusalStep();
void EnterDoorDimmedStep();
void EndLimbTrails(int32_t actor, int32_t joint);
void QueueDamagePopup(int32_t actor, int32_t amount);
void QueuePositionPopup(uint32_t positionWord);
void ClearActionStateFlags();
void StartCurrentActionEffect();
void SetActorMarkersSuppressed(int32_t flag);
void ClearAmbientFreeze();

// The action phases of the action mode, by sub-mode (8 is the field's own).
void StepCommandTargeting();
void StepAreaTargeting();
void StepCursorTargeting();
void StepActionCamera();
void WaitActionReady();
void StartActionEffects();
void StepCombatFlow();
void ReplanForCurrentAction();
void WaitActorsIdleAfterAction();
void EaseCameraScaleToDefault();
void CloseResultsMenu();
void WaitEffectsThenFinish();
void CloseResultsMessage();

// The actor markers' per-frame step (the room scene).
void UpdateActorMarkers();
// Status popups of an actor by status bits (the player's at room entry).
void QueueStatusPopups(int32_t actor, uint32_t bits);
// Actor stats services: HUD markers, the restore counter, the totals after equipment
// changes and the current action record's kind.
struct ActorStats;
void SetActorMarkerFlags(int32_t actor, int32_t value);
void ResetCombatRestoreCounter();
void RecomputeActorStats(ActorStats* stats);
int32_t GetCurrentActionRecordKind();
// The player's equipment records: the weapon and shield models with their palette
// variants, and the equipped blocks built from them.
struct PlayerEquipmentModels {
    int32_t weapon, shield, weaponVariant, shieldVariant;
};
void GetPlayerEquipmentModels(PlayerEquipmentModels* out);
void BuildPlayerEquippedBlocks(ActorStats* stats);
// Saved player numbers waiting to be applied (a loaded game): HP, MP, stat pairs,
// part values, statuses and stance.
struct Actor;
void ApplyPlayerSavedStats(Actor* player);

void ResetCombatStandInState();

}  // namespace OV::Game
