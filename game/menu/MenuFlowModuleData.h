#pragma once
// The console addresses of the menu's own steps after an action and after a battle.

#include "content/ModuleData.h"

namespace OV::Game {

Content::ModuleDataSection MenuFlowModuleData();

}  // namespace OV::Game
