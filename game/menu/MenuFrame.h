#pragma once
// The last call of every menu frame: the list rows, the backdrop's fade, the header
// tab, the windows, the header strip and the equipment panels, then the menu's
// ordering table linked into the frame.

#include "game/ui/MenuDrawing.h"

namespace OV::Game {

void DrawMenuFrame();

}  // namespace OV::Game
