#include "game/trace/TraceReset.h"

#include "game/trace/CombatLabRecords.h"

namespace OV::Game {

void ResetTraceState() { ResetCombatLabState(); }

}  // namespace OV::Game
