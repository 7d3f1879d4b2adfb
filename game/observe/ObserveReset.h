#pragma once
// The player observations' test reset: the room-tile throttle and the container-flag log.

namespace OV::Game::Observe {

void ResetObserveState();

}  // namespace OV::Game::Observe
