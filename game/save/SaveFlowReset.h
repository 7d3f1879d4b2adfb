#pragma once
// The save flow's globals back to their start-up state (part of ResetSaveState).

namespace OV::Game::Save {

void ResetSaveFlowState();

}  // namespace OV::Game::Save
