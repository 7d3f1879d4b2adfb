#pragma once
// The event scripts' test reset and their module-data section: the opcode length
// table, the dispatch table of the battle module, the built-in script and the
// skip-end pattern, and the console address of every handler and helper.

#include "content/ModuleData.h"

namespace OV::Game {

inline constexpr const char* kScriptModulePath = "BATTLE/BATTLE.PRG";

Content::ModuleDataSection EventScriptModuleData();

// Every record of the event scripts back to its start-up state (the dispatch and
// length tables to those of a build without a disc).
void ResetScriptState();

}  // namespace OV::Game
