#include "game/combat/ActionQueriesStandIn.h"

namespace OV::Game {

ActionQueriesStandIn g_ActionQueriesStandIn;

const uint8_t* GetActionRecordBytes(int32_t action) {
    if (action < 0 || action >= kActionRecordCount) return nullptr;
    return g_ActionQueriesStandIn.records[size_t(action)].data();
}
bool IsAnyActionKnownInGroup(int32_t group) {
    return group >= 0 && group < 32 && (g_ActionQueriesStandIn.knownGroups >> group & 1) != 0;
}
bool IsAnyActionKnownInList(int32_t list) {
    return list >= 0 && list < 32 && (g_ActionQueriesStandIn.knownLists >> list & 1) != 0;
}
bool IsAnyWeaponActionKnown() { return g_ActionQueriesStandIn.weaponActionKnown; }

void ResetActionQueriesStandInState() { g_ActionQueriesStandIn = ActionQueriesStandIn{}; }

}  // namespace OV::Game
