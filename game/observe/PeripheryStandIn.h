#pragma once
// Stand-in for the periphery of the player observations (reactions, learned
// abilities, menus, doors, containers and movable objects) until it lands: the
// capture steps keep the record's defaults and the observers give the default
// object or an empty array.

#include "game/observe/DetailsRecords.h"

#include <nlohmann/json.hpp>

namespace OV::Game::Observe {

void CaptureReactionDetails(ObservationDetails& details);
void CaptureLearnedAbilities(ObservationDetails& details);
void CaptureMenuDetails(ObservationDetails& details);
void CaptureDoorDetails(ObservationDetails& details);
void CaptureContainerDetails(ObservationDetails& details);

nlohmann::json ObserveReactions(const ReactionDetails& reaction);
nlohmann::json ObserveAbilityCatalog(const ObservationDetails& details);
nlohmann::json ObserveMenus(const MenuDetails& menu);
nlohmann::json ObserveDoors(const ObservationDetails& details);
nlohmann::json ObserveContainers(const ObservationDetails& details);
nlohmann::json ObserveObjects();

}  // namespace OV::Game::Observe
