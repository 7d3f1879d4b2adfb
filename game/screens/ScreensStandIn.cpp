/*
 * Starts a new game at once: RunTitleMenu shows nothing, applies start kind 0 and returns it.
 * ApplyStartKind turns a kind into script flags and g_StartLocation; an unlisted kind clears flags
 * 12 and 13 and leaves the location unchanged.
 */
#include "game/screens/ScreensStandIn.h"

#include "game/script/ScriptFlags.h"
#include "game/field/ViewContext.h"

namespace OV::Game {

uint32_t RunTitleMenu() {
    ApplyStartKind(0);
    return 0;
}

void ApplyStartKind(int32_t kind) {
    SetScriptFlag(12, 0);
    switch (kind) {
        case 0:
            SetScriptFlag(13, 0);
            g_StartLocation = {1, 0, 0, 0, 0, 0};
            break;
        case 3:
            SetScriptFlag(13, 1);
            SetScriptFlag(14, 1);
            g_StartLocation = {20, 0, 0, 0, 0, 0};
            break;
        case 4:
            SetScriptFlag(13, 1);
            SetScriptFlag(14, 1);
            g_StartLocation = {2, 1, 0, 0, 0, 0};
            break;
        default: SetScriptFlag(13, 0); break;
    }
}

}  // namespace OV::Game
