#pragma once
// Stand-in for the menu framework's text services until it lands: text expansion,
// a typing walk of message-window text that draws no glyphs (it keeps the typing
// position, the shown mark, the wait mark, page ends, the typing sound and the
// speaker's countdown as the renderer does), ASCII labels that are only recorded,
// no captured backdrop, and no equipment or mode bits for the HUD icons.

#include "render/gpu/Packets.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace OV::Game {

struct MenuTextStandIn {
    uint32_t availabilityFlags = 0;  // what ComputeMenuAvailabilityFlags answers
    int32_t asciiDraws = 0;
    std::string lastAscii;
    uint32_t lastAsciiPosition = 0;
    int32_t scaledDraws = 0, backdropCaptures = 0;
};
extern MenuTextStandIn g_MenuTextStandIn;

// Copies the text with its inserts resolved (255 n by string slot n, expanded in
// turn up to ten levels; 254 n and 253 n by their digits); operand codes 236-252
// are copied with their operands. Cut at the destination's capacity; always ends
// with the end code. Returns the end code's position.
size_t ExpandGameText(std::span<uint8_t> destination, std::span<const uint8_t> source);

void DrawMessageWindowText(int32_t window);
void DrawMessageWindowTextScaled(int32_t window, int32_t scale);
void CaptureMessageWindowBackdrop(int32_t window, int32_t scale);
void DrawAsciiTextPlain(const char* text, uint32_t position, Render::PacketTag* entry);
uint32_t ComputeMenuAvailabilityFlags(int32_t which);

void ResetMenuTextStandInState();

}  // namespace OV::Game
