#include "game/trace/TraceReset.h"

#include "game/trace/CombatLabRecords.h"
#include "game/trace/CombatLabSession.h"

#include <algorithm>
#include <iterator>

namespace OV::Game {

void ResetTraceState() {
    ResetCombatLabState();
    std::fill(std::begin(g_EncounterItemListA), std::end(g_EncounterItemListA), uint16_t{0});
    std::fill(std::begin(g_EncounterItemListB), std::end(g_EncounterItemListB), uint16_t{0});
}

}  // namespace OV::Game
