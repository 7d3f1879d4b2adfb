#pragma once
// Stand-in for the save controller until it lands: its reset does nothing.

namespace OV::Game::Save {

void ResetNativeSaveController();

}  // namespace OV::Game::Save
