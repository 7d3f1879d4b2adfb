#include "game/observe/PeripheryObservation.h"

namespace OV::Game::Observe {

void CaptureReactionDetails(ObservationDetails&) {}
void CaptureMenuDetails(ObservationDetails&) {}

nlohmann::json ObserveReactions(const ReactionDetails&) { return nlohmann::json::object(); }
nlohmann::json ObserveMenus(const MenuDetails&) { return nlohmann::json::object(); }

}  // namespace OV::Game::Observe
