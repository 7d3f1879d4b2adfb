#pragma once
// Stand-in for the title screen, the HUD and the message windows until they land.
// The title menu starts a new game at once.

#include <cstdint>

namespace OV::Game {

struct ScreensStandIn {
    int32_t infoShown = 0;
    int32_t hudHidden = 0;
    int32_t windowCloseFrames[8] = {};  // CloseMessageWindow(w) reports "still open" this many calls
    int32_t timerStarts = 0, timerResets = 0, timerPauses = 0;
    int32_t timerMode = 0, timerValue = 0;
    uint32_t timerTime = 0;
    int32_t hudDraws = 0, messageSteps = 0, infoMessages = 0, lastInfoMessage = -1;
};
extern ScreensStandIn g_ScreensStandIn;

// Start kind 0 (new game), with the start entry a new game begins at.
uint32_t RunTitleMenu();
// Sets the start entry for a start kind: 0 zone 1 room 0, 3 zone 20 room 0, 4 zone 2 room 1.
void ApplyStartKind(int32_t kind);
void DrawBattleHud();
void UpdateMessageWindows();
void SetHudRefresh();
void SetHudHidden(int32_t hidden);
void ShowBattleInfoMessage(int32_t kind, int32_t argument, int32_t flag);
int32_t IsBattleInfoMessageShown();
void CloseBattleInfoMessage();

// Message windows 0..7: non-zero while the window is still closing.
int32_t CloseMessageWindow(int32_t window);
// The script timer (its count is mirrored into script flags 160..163).
void StartScriptTimer(int32_t mode, int32_t value, uint32_t time);
void ResetScriptTimer();
void PauseScriptTimer(int32_t on);

void ResetScreensStandInState();

}  // namespace OV::Game
