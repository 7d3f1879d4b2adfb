#pragma once
// The effect runtime's module data: the built-in package, the instance opcode table,
// the battle module's two programs, the variant and colour tables, the octant sines
// of the boot executable, and the console addresses of the runtime's operations.

#include "content/ModuleData.h"

namespace OV::Game {

Content::ModuleDataSection EffectsModuleData();

}  // namespace OV::Game
