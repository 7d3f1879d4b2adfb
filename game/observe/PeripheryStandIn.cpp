#include "game/observe/PeripheryObservation.h"

namespace OV::Game::Observe {

void CaptureReactionDetails(ObservationDetails&) {}
void CaptureLearnedAbilities(ObservationDetails&) {}
void CaptureMenuDetails(ObservationDetails&) {}

nlohmann::json ObserveReactions(const ReactionDetails&) { return nlohmann::json::object(); }
nlohmann::json ObserveAbilityCatalog(const ObservationDetails&) { return nlohmann::json::array(); }
nlohmann::json ObserveMenus(const MenuDetails&) { return nlohmann::json::object(); }

}  // namespace OV::Game::Observe
