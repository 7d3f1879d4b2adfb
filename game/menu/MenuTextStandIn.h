#pragma once
// Stand-in for the menu framework's message-window text renderers until they land: a typing walk of message-window text that draws no glyphs (it keeps the typing
// position, the shown mark, the wait mark, page ends, the typing sound and the
// speaker's countdown as the renderer does), no captured backdrop, and no equipment or mode bits for the HUD icons.

#include "game/menu/MenuText.h"
#include "render/gpu/Packets.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace OV::Game {

struct MenuTextStandIn {
    uint32_t availabilityFlags = 0;  // what ComputeMenuAvailabilityFlags answers
    int32_t scaledDraws = 0, backdropCaptures = 0;
};
extern MenuTextStandIn g_MenuTextStandIn;

void DrawMessageWindowText(int32_t window);
void DrawMessageWindowTextScaled(int32_t window, int32_t scale);
void CaptureMessageWindowBackdrop(int32_t window, int32_t scale);
uint32_t ComputeMenuAvailabilityFlags(int32_t which);

void ResetMenuTextStandInState();

}  // namespace OV::Game
