#pragma once
// The game's own files on the road disc: modules, program parts, the zone and its
// rooms, the player model, the event and the sounds the game start reaches.
#include "support/SparseDisc.h"

#include <vector>

namespace OV::Test {

inline std::vector<PlacedFile> RoadGameFiles() { return {}; }

}  // namespace OV::Test
