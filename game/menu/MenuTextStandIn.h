#pragma once
// Stand-in for the menu drive's availability flags until it lands: the HUD reads
// them for its icons.

#include <cstdint>

namespace OV::Game {

struct MenuTextStandIn {
    uint32_t availabilityFlags = 0;  // what ComputeMenuAvailabilityFlags answers
};
extern MenuTextStandIn g_MenuTextStandIn;

uint32_t ComputeMenuAvailabilityFlags(int32_t which);

void ResetMenuTextStandInState();

}  // namespace OV::Game
