#pragma once
// The screens' rows of module data: the ending program's code and data, copied whole.

#include "content/ModuleData.h"

namespace OV::Game {

inline constexpr const char* kEndingModulePath = "ENDING/ENDING.PRG";

Content::ModuleDataSection ScreensModuleData();

}  // namespace OV::Game
