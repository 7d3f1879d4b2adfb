#include "game/observe/WorldDetails.h"

namespace OV::Game::Observe {

RoomTileThrottle g_RoomTileThrottle;

void ObserveWorldDetails(nlohmann::json&, const ObservationSnapshot&) {}

}  // namespace OV::Game::Observe
