#include "game/observe/PeripheryObservation.h"

namespace OV::Game::Observe {

void CaptureMenuDetails(ObservationDetails&) {}

nlohmann::json ObserveMenus(const MenuDetails&) { return nlohmann::json::object(); }

}  // namespace OV::Game::Observe
