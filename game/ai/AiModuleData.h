#pragma once
// The AI's module data: the frame budget, the direction offsets and the hesitation
// lengths of the battle module, and the console addresses of the AI operations its data
// can point to.

#include "content/ModuleData.h"

namespace OV::Game {

Content::ModuleDataSection AiModuleData();

}  // namespace OV::Game
