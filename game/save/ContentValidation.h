#pragma once
// Whether a saved state is one this copy of the game can take over: bounds of the
// location, clocks and player, the item categories of the battle module, the item
// rules, the equipment models, the saved room and the room cache. Also the clear-game
// restart state made after the ending.

#include "core/Result.h"
#include "game/save/SaveState.h"

namespace OV::Game::Save {

struct SaveStateBody;

// entry: the restart point of a clear-game state, or null.
Core::Status ValidateStateAgainstContent(const SaveStateBody& body, const NewGameEntry* entry = nullptr);
// The content check of a whole state: the restart rules first when it carries a
// restart point.
Core::Status ValidateClearGameRestart(const SaveState& state);
// The clear-game save made from the live game right after the ending.
Core::Result<SaveState> BuildEndingClearState();

}  // namespace OV::Game::Save
