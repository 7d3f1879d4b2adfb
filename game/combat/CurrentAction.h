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

}  // namespace OV::Game
