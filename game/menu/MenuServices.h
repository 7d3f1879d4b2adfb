#pragma once
// Services the menu screens share that sit between the framework and the screens:
// the status row raise, the status screen's slide flags and page tabs, the player
// model display of the status pages, the close-all step and the screen finish, and
// the names other code knows these routines by.

#include "game/ui/MenuDrawing.h"
#include "game/ui/MenuText.h"
#include "game/ui/MessageText.h"
#include "render/gte/GeometryTypes.h"

#include <cstdint>

namespace OV::Game {

struct StatusScreenFlags {
    uint8_t pageTitle = 0, panel = 0, label = 0;
    bool equipmentDisplay = false;
};
extern StatusScreenFlags g_StatusScreenFlags;

// Slides out windows 0..31, moves window 31 up to y 18 and slides window n to x 155,
// selected, its label cleared.
void RaiseStatusRow(int32_t n);
void SetStatusSlideFlags(uint8_t flag);
// The status pages' row of tabs, slid in by level 0..4 (the page hint at 4).
void DrawStatusPageTabs(int32_t level, int32_t tabMode);
void StartEquipmentDisplay(int32_t mode);
void EndEquipmentDisplay();
// The five-frame slide-out of the closing state: 1 on its fifth call.
int32_t StepMenuCloseAll();
// bit 6: back to the main menu (0); else the menu closes (1).
int32_t FinishMenuScreen(uint32_t flags);
// The header goes with the windows: shown (1) or hidden (0).
void SetMenuHeaderShown(int32_t shown);

inline void DrawMenuButtonIcon(int32_t kind, int32_t x, int32_t y, Render::PacketTag* entry) {
    DrawMenuMarker(kind, x, y, entry);
}
inline int32_t DrawMenuGlyph(int32_t glyph, int32_t x, int32_t y, Render::PacketTag* entry) {
    return DrawGameTextGlyph(glyph, x, y, entry);
}
inline void CaptureMessageWindowBackdrop(int32_t window, int32_t weight) { StampMessageWindowText(window, weight); }
inline void SetMenuBackdropFade(int32_t depthOffset, int32_t level) { SetMenuBackdropLayer(depthOffset, level); }

// The status pages' camera zoom onto the player: mode 1 starts (saving the view),
// 0 steps, 2 ends (restoring it). The screens pick the phase: 0 in, 1 out, 2 the
// opening swing, 3 the far pull.
struct MenuCameraZoom {
    bool active = false;
    int32_t counter = 0, phase = 0, frames = 0, distance = 0;
    int32_t savedProjection = 0, savedViewScale = 0;
    Render::LongVector savedEye{}, savedTarget{};
    int32_t savedRoll = 0;
};
extern MenuCameraZoom g_MenuCameraZoom;
void RunMenuCameraZoom(int32_t mode);
void ResetMenuCameraZoom();

void ResetMenuServicesState();

}  // namespace OV::Game
