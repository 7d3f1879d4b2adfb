#include "game/screens/ScreensStandIn.h"

#include "game/script/ScriptFlags.h"
#include "game/field/ViewContext.h"

namespace OV::Game {

ScreensStandIn g_ScreensStandIn;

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

void DrawBattleHud() { ++g_ScreensStandIn.hudDraws; }
void UpdateMessageWindows() { ++g_ScreensStandIn.messageSteps; }
void SetHudRefresh() {}
void SetHudHidden(int32_t hidden) { g_ScreensStandIn.hudHidden = hidden; }
void ShowBattleInfoMessage(int32_t kind, int32_t, int32_t) {
    ++g_ScreensStandIn.infoMessages;
    g_ScreensStandIn.lastInfoMessage = kind;
}
int32_t IsBattleInfoMessageShown() { return g_ScreensStandIn.infoShown; }
void CloseBattleInfoMessage() { g_ScreensStandIn.infoShown = 0; }

int32_t CloseMessageWindow(int32_t window) {
    if (window < 0 || window >= 8 || g_ScreensStandIn.windowCloseFrames[window] <= 0) return 0;
    --g_ScreensStandIn.windowCloseFrames[window];
    return 1;
}
void StartScriptTimer(int32_t mode, int32_t value, uint32_t time) {
    ++g_ScreensStandIn.timerStarts;
    g_ScreensStandIn.timerMode = mode;
    g_ScreensStandIn.timerValue = value;
    g_ScreensStandIn.timerTime = time;
}
void ResetScriptTimer() { ++g_ScreensStandIn.timerResets; }
void PauseScriptTimer(int32_t) { ++g_ScreensStandIn.timerPauses; }

void ResetScreensStandInState() { g_ScreensStandIn = ScreensStandIn{}; }

}  // namespace OV::Game
