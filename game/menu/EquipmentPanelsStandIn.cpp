/*
 * Defines the panels' draw call with an empty body, so calling it changes no state.
 */
#include "game/menu/EquipmentPanelsStandIn.h"

namespace OV::Game {

void DrawEquipmentPanels() {}

}  // namespace OV::Game
