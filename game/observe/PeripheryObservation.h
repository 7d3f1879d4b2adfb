#pragma once
// The periphery of the player observations: the capture steps that fill the
// reaction state, learned abilities, menu, doors and containers of the details
// record, and the observers that turn them (and the room's movable objects) into
// the detail blocks of a frame record.

#include "game/observe/DetailsRecords.h"

#include <nlohmann/json.hpp>

namespace OV::Game::Observe {

// Capture steps of CaptureObservationDetails. Each throws std::runtime_error with a
// fixed message when the state it reads is inconsistent.
void CaptureReactionDetails(ObservationDetails& details);
void CaptureLearnedAbilities(ObservationDetails& details);
void CaptureMenuDetails(ObservationDetails& details);
void CaptureDoorDetails(ObservationDetails& details);
void CaptureContainerDetails(ObservationDetails& details);

nlohmann::json ObserveReactions(const ReactionDetails& reaction);
nlohmann::json ObserveAbilityCatalog(const ObservationDetails& details);
nlohmann::json ObserveMenus(const MenuDetails& menu);
// Throws std::runtime_error when the doors and their flag values differ in number.
nlohmann::json ObserveDoors(const ObservationDetails& details);
nlohmann::json ObserveContainers(const ObservationDetails& details);
// Reads the live object table and the player's model.
nlohmann::json ObserveObjects();

// The room set-up whose out-of-range container flag was last logged.
struct ContainerFlagLog {
    uint32_t lastRoomSetUp = 0;
};
extern ContainerFlagLog g_ContainerFlagLog;

}  // namespace OV::Game::Observe
