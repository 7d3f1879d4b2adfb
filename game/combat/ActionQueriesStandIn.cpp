#include "game/combat/ActionQueriesStandIn.h"

namespace OV::Game {

ActionQueriesStandIn g_ActionQueriesStandIn;

bool IsAnyActionKnownInList(int32_t list) {
    return list >= 0 && list < 32 && (g_ActionQueriesStandIn.knownLists >> list & 1) != 0;
}

void ResetActionQueriesStandInState() { g_ActionQueriesStandIn = ActionQueriesStandIn{}; }

}  // namespace OV::Game
