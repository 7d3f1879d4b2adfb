/*
 * Answers a step call with the preset answer; a call with a nonzero mode is counted and returns 0.
 */
#include "game/menu/StatusScreensStandIn.h"

namespace OV::Game {

StatusScreensStandIn g_StatusScreensStandIn{};

int32_t RunInventoryListScreenVariant(int32_t mode) {
    if (mode != 0) {
        ++g_StatusScreensStandIn.starts;
        return 0;
    }
    return g_StatusScreensStandIn.answer;
}

void ResetStatusScreensStandInState() { g_StatusScreensStandIn = {}; }

}  // namespace OV::Game
