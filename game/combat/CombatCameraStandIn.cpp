/*
 * Provides an action camera step that ignores its argument and returns.
 */
#include "game/combat/CombatCameraStandIn.h"

namespace OV::Game {

void ActionCameraStep(int32_t) {}

}  // namespace OV::Game
