/*
 * Answers combat queries from g_CombatStandIn, whose fields a caller can set beforehand; the
 * restore counter reset and the stat recompute only count their calls, and the services with empty
 * bodies accept calls without effect.
 */
#include "game/combat/CombatStandIn.h"

#include "game/field/Actors.h"
#include "game/field/InGameModes.h"

namespace OV::Game {

CombatStandIn g_CombatStandIn;

void ResetBattleGlobals() {}
int32_t GetPlayerMenuBlockWord() { return g_CombatStandIn.menuBlockWord; }
uint32_t GetPlayerActionBanBits() { return g_CombatStandIn.actionBanBits; }
void RunContainerRefusalStep() {}
void EnterDoorDimmedStep() {}
void QueueDamagePopup(int32_t, int32_t) {}
void QueuePositionPopup(uint32_t) {}
void ClearActionStateFlags() {}

void ResetCombatRestoreCounter() { ++g_CombatStandIn.restoreCounterResets; }
void RecomputeActorStats(ActorStats*) { ++g_CombatStandIn.statRecomputes; }
int32_t GetCurrentActionRecordKind() { return g_CombatStandIn.actionRecordKind; }
// Writes zeros through out without a check, so out must point at a record.
void GetPlayerEquipmentModels(PlayerEquipmentModels* out) { *out = {}; }
void BuildPlayerEquippedBlocks(ActorStats*) {}

void ResetCombatStandInState() { g_CombatStandIn = CombatStandIn{}; }

}  // namespace OV::Game
