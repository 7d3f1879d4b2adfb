#pragma once
// The combat rules' module data: the action table and status rules of the boot
// executable, the battle module's small tables, the four formula callback tables and
// the console addresses of every operation they can hold.

#include "content/ModuleData.h"

namespace OV::Game {

inline constexpr const char* kBattleModulePath = "BATTLE/BATTLE.PRG";

Content::ModuleDataSection CombatModuleData();

}  // namespace OV::Game
