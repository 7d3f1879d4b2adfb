#pragma once
// The game's own files on the road disc: modules, program parts, the zone and its
// rooms, the player model, the event and the sounds the game start reaches.
#include "support/SparseDisc.h"

#include <vector>

namespace OV::Test {

// Stand-in until the game content is built: only the boot executable, as zeros, which
// the launcher looks for before it prepares anything.
inline std::vector<PlacedFile> RoadGameFiles() { return {{"SLUS_077.13", 0, std::string(0x800 + 335872, '\0'), {}}}; }

}  // namespace OV::Test
