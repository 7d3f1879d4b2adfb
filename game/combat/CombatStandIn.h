#pragma once
// Stand-in for the combat services no combat code gives yet: the player's menu and
// action bans, the container and door dimmed steps, the limb trails, the field's own
// popup calls and the actor stats services.

#include "game/combat/EquipPart.h"
#include "game/combat/InventoryRecords.h"

#include <cstdint>

namespace OV::Game {

struct CombatStandIn {
    int32_t menuBlockWord = 0;
    uint32_t actionBanBits = 0;  // bit 0x20: attacks banned
    // Calls seen (tests).
    int32_t actionRecordKind = 0;  // the current action record's kind
    int32_t restoreCounterResets = 0, statRecomputes = 0;
};
extern CombatStandIn g_CombatStandIn;

void ResetBattleGlobals();
int32_t GetPlayerMenuBlockWord();
uint32_t GetPlayerActionBanBits();
void RunContainerRefusalStep();
void EnterDoorDimmedStep();
void QueueDamagePopup(int32_t actor, int32_t amount);
void QueuePositionPopup(uint32_t positionWord);
void ClearActionStateFlags();

// Actor stats services: the restore counter, the totals after equipment
// changes and the current action record's kind.
struct ActorStats;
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

void ResetCombatStandInState();

}  // namespace OV::Game
