#pragma once
// The action being carried out as the field's action phases see it: the current ring
// slot's action, its hit targets and their impact kinds, applying its results, and
// the action a trap runs.

#include <cstdint>

namespace OV::Game {

int32_t GetActionHitCount();
// The impact kind of hit entry i (0 outside the entries).
int32_t GetActionHitImpactKind(int32_t target);
int32_t GetCurrentActionId();
bool CurrentActionHasEffect();
// Applies the current slot's results to every actor it names, in entry order.
void ApplyResultsOfCurrentAction();
// A trap acts from its tile (attacker kind 3) on the one actor that set it off; the
// action resolves, committed, into the current ring slot.
void LoadTrapAction(int32_t actionId, int32_t actor);

// The player's menu-block word (non-zero: no menu opens and no attack starts) and
// action-ban bits (0x20: attacks banned).
int32_t GetPlayerMenuBlockWord();
uint32_t GetPlayerActionBanBits();
// What a tile event clears of the action state as it starts.
void ClearActionStateFlags();
// The current action record's kind (actions of kind 40 and up leave the weapon streak alone).
int32_t GetCurrentActionRecordKind();
// The counter a full restore clears.
void ResetCombatRestoreCounter();

}  // namespace OV::Game
