#pragma once
// The player observations' test reset: the room-tile throttle.

namespace OV::Game::Observe {

void ResetObserveState();

}  // namespace OV::Game::Observe
