#pragma once
// Stand-in for the reach tests of targeting until they land: the squared reach of an
// action's range shape (its second size byte x 32, squared).

#include <cstdint>

namespace OV::Game {

int32_t GetActionReachSquared(int32_t actor, int32_t action);

}  // namespace OV::Game
