#pragma once
// Stand-in for the status screens' inventory list (the status summary and the
// inventory pages) until it lands: it ends at once as after Cross (-1), on page 0.

#include <cstdint>

namespace OV::Game {

struct StatusScreensStandIn {
    int32_t answer = -1;  // what the list answers
    int32_t starts = 0;   // calls with a nonzero mode
    uint8_t page = 0;     // the list's current page byte
};
extern StatusScreensStandIn g_StatusScreensStandIn;

int32_t RunInventoryListScreenVariant(int32_t mode);

void ResetStatusScreensStandInState();

}  // namespace OV::Game
