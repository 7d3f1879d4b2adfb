#pragma once
// Stand-in for the title screen, the HUD and the message windows until they land.
// The title menu starts a new game at once.

#include <cstdint>

namespace OV::Game {

struct ScreensStandIn {
    int32_t infoShown = 0;
    int32_t hudHidden = 0;
    int32_t hudDraws = 0, messageSteps = 0, infoMessages = 0, lastInfoMessage = -1;
    int32_t scriptTimerResets = 0;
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
// Stops the script timer (room and zone entries, by the room's reset mode).
void ResetScriptTimer();

void ResetScreensStandInState();

}  // namespace OV::Game
