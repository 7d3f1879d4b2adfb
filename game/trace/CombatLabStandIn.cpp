/*
 * Both queries answer false, so callers find no lab running.
 */
#include "game/trace/CombatLabStandIn.h"

namespace OV::Game {

bool CombatLabActive() { return false; }
bool CombatLabPlayerInField() { return false; }

}  // namespace OV::Game
