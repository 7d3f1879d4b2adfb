#include "game/menu/MenuTextStandIn.h"

namespace OV::Game {

MenuTextStandIn g_MenuTextStandIn;

uint32_t ComputeMenuAvailabilityFlags(int32_t) { return g_MenuTextStandIn.availabilityFlags; }

void ResetMenuTextStandInState() { g_MenuTextStandIn = MenuTextStandIn{}; }

}  // namespace OV::Game
