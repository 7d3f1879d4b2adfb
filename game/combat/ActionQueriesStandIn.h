#pragma once
// Stand-in for the combat flow's fixed-list query until it lands: the two fixed lists
// of 14 action ids have no known place in the boot data, so the answer is what a
// test sets.

#include <cstdint>

namespace OV::Game {

struct ActionQueriesStandIn {
    uint32_t knownLists = 0;  // bit l: an action of fixed list l is known
};
extern ActionQueriesStandIn g_ActionQueriesStandIn;

bool IsAnyActionKnownInList(int32_t list);

void ResetActionQueriesStandInState();

}  // namespace OV::Game
