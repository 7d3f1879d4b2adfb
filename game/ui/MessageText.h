#pragma once
// The text renderers of the eight message windows: the typing renderer (glyph by
// glyph, page breaks, the wait mark and its arrow, the typing sound and the speaker's
// mouth), the scaled renderer used while a window opens or closes, and the stamp
// that blends the text into the VRAM pixels under the window. Every walk stops at the
// window's text end as well as at its end code.

#include <cstdint>

namespace OV::Game {

void DrawMessageWindowText(int32_t window);
// scale: 16.16, 65536 full size, around the window's centre.
void DrawMessageWindowTextScaled(int32_t window, int32_t scale);
// weight: 16.16, 65536 opaque.
void StampMessageWindowText(int32_t window, int32_t weight);
// Blends the 12 x 12 cell of the game font into a 15-bit image at (x, y) (row stride
// in pixels), toward the colours of the text palette column.
void BlendGlyphIntoImage(uint16_t* image, int32_t stride, int32_t x, int32_t y, int32_t cell, int32_t palette,
                         int32_t weight);

}  // namespace OV::Game
