/*
 * The reset has an empty body, so calling it changes no state.
 */
#include "game/save/SaveControllerStandIn.h"

namespace OV::Game::Save {

void ResetNativeSaveController() {}

}  // namespace OV::Game::Save
