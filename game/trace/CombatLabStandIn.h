#pragma once
// Stand-in for the combat lab's session flags until the lab lands: no lab runs, so
// the lab's form of the observation capture writes the defaults.

namespace OV::Game {

// Whether a lab session runs.
bool CombatLabActive();
// Whether the lab has the player in the field.
bool CombatLabPlayerInField();

}  // namespace OV::Game
