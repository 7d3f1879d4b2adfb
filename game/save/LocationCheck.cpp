#include "game/save/LocationCheck.h"

#include "game/save/RoomContent.h"

namespace OV::Game::Save {

Core::Status CheckLocationAgainstRoom(const SavedLocation&, const RoomContent&) { return {}; }

}  // namespace OV::Game::Save
