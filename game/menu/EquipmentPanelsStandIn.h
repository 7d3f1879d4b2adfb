#pragma once
// Stand-in for the equipment screens' three panels until they land: the menu frame
// draws them last, and they draw nothing while no equipment screen enables them.

namespace OV::Game {

void DrawEquipmentPanels();

}  // namespace OV::Game
