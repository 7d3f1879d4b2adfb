#include "game/combat/ActionReachStandIn.h"

#include "game/combat/ActionTable.h"

namespace OV::Game {

int32_t GetActionReachSquared(int32_t, int32_t action) {
    if (action < 0 || action >= kActionCount) return 0;
    const int32_t d = GetActionRecord(action).rangeShape[1] * 32;
    return d * d;
}

}  // namespace OV::Game
