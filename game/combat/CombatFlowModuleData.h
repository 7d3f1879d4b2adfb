#pragma once
// The combat flow's module data: the targeting category tables, the targeting
// display's mesh and marker tables, and the console addresses of the flow, battle-mode,
// camera and effect-launch operations.

#include "content/ModuleData.h"

namespace OV::Game {

Content::ModuleDataSection CombatFlowModuleData();

}  // namespace OV::Game
