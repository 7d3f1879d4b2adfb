#pragma once
// Applying an action's results when its hit lands: the pending result entries of the
// current ring slot for one target are logged, applied to its stats with popups, and
// its reaction starts; actors that reach 0 HP are resolved.

#include "game/base/ActionRecords.h"

#include <cstdint>

namespace OV::Game {

// target 0..15: an actor slot; 0x80..0x8F: a position popup from data (three s16).
void ApplyCombatResults(int32_t target, const int16_t* data);
void ApplyCombatResultEntry(const CombatResult& result);
int32_t QueueDamagePopupUnlessDefeated(int32_t actor, int32_t limb, int32_t value, int32_t style);
// 1 when the player fell (the game-over event starts); 0 otherwise.
int32_t ResolveActorDefeat(int32_t mode, int32_t actor, int32_t flags);
void SetBattleAmbience(int32_t flag);

}  // namespace OV::Game
