/*
 * Satisfies the periphery interface without reading game state, so a frame record can be built
 * with neutral values in its place. CaptureReactionDetails and ObserveReactions have the same
 * signatures as in ReactionObservation.cpp, so a program links one definition or the other.
 */
#include "game/observe/PeripheryStandIn.h"

namespace OV::Game::Observe {

void CaptureReactionDetails(ObservationDetails&) {}
void CaptureLearnedAbilities(ObservationDetails&) {}
void CaptureMenuDetails(ObservationDetails&) {}
void CaptureDoorDetails(ObservationDetails&) {}
void CaptureContainerDetails(ObservationDetails&) {}

nlohmann::json ObserveReactions(const ReactionDetails&) { return nlohmann::json::object(); }
nlohmann::json ObserveAbilityCatalog(const ObservationDetails&) { return nlohmann::json::array(); }
nlohmann::json ObserveMenus(const MenuDetails&) { return nlohmann::json::object(); }
nlohmann::json ObserveDoors(const ObservationDetails&) { return nlohmann::json::array(); }
nlohmann::json ObserveContainers(const ObservationDetails&) { return nlohmann::json::array(); }
nlohmann::json ObserveObjects() { return nlohmann::json::array(); }

}  // namespace OV::Game::Observe
