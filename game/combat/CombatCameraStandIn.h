#pragma once
// Stand-in for the combat camera until it lands: the action camera step of the
// action mode does nothing.

#include <cstdint>

namespace OV::Game {

void ActionCameraStep(int32_t argument);

}  // namespace OV::Game
