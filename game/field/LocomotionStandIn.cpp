/*
 * Answers kind 0 for any tile material, ignoring the argument.
 */
#include "game/field/LocomotionStandIn.h"

namespace OV::Game {

int32_t TerrainMaterialKind(int32_t) { return 0; }

}  // namespace OV::Game
