#include "game/observe/ObserveReset.h"

#include "game/observe/WorldDetails.h"

namespace OV::Game::Observe {

void ResetObserveState() { g_RoomTileThrottle = RoomTileThrottle{}; }

}  // namespace OV::Game::Observe
