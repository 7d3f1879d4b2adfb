#pragma once
// The combat rules' module data: the action table and status rules of the boot
// executable, the battle module's small tables, the four formula callback tables and
// the console addresses of every operation they can hold.

#include "content/ModuleData.h"
#include "game/base/BootImage.h"

namespace OV::Game {

Content::ModuleDataSection CombatModuleData();
// Leaves the status setters decided from the disc unregistered (part of ResetCombatState).
void ForgetStatusSetterAddresses();

}  // namespace OV::Game
