#pragma once
// The console addresses under which the battle module's data reaches the operations
// of the AI's thinking side (engagement, reactions, the actor passes, planning,
// decisions, behaviours, the circling flyer and the alliances).

#include "content/ModuleData.h"

namespace OV::Game {

Content::ModuleDataSection AiThinkModuleData();

}  // namespace OV::Game
