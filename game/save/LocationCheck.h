#pragma once
// The saved location against the room it names: scene, position on the collision
// grid and the static-layer placement history.

#include "core/Result.h"
#include "game/base/FieldState.h"

namespace OV::Game::Save {

struct RoomContent;

Core::Status CheckLocationAgainstRoom(const SavedLocation& location, const RoomContent& room);

}  // namespace OV::Game::Save
