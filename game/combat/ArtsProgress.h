#pragma once
// The player's progress towards the weapon arts: per weapon class the art level
// reached and the kills counted towards the next one (saved with the game).

#include "game/combat/ArtsRecord.h"

#include <cstdint>

namespace OV::Game {

extern SavedArts g_Arts;

// One kill with weapon class c (taken modulo 10): counted while the class's art level
// is at most 3 and its counter is below that level's threshold.
void CountWeaponClassKill(int32_t weaponClass);

void ResetArtsProgressState();

}  // namespace OV::Game
