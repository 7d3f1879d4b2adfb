#include "game/save/ContentValidation.h"

#include "game/save/SaveStateBody.h"

namespace OV::Game::Save {

Core::Status ValidateStateAgainstContent(const SaveStateBody&, const NewGameEntry*) { return {}; }
Core::Status ValidateClearGameRestart(const SaveState&) { return {}; }
Core::Result<SaveState> BuildEndingClearState() {
    return Core::MakeError("no original ending clear-save inputs are pending");
}

}  // namespace OV::Game::Save
