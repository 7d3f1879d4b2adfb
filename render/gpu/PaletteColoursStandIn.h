#pragma once
// Stand-in for the palette slots of the palette fades until they land: a slot's colours
// go straight to its VRAM row (row 224 + slot at x = 768 + first), without the fade.

#include <cstdint>

namespace OV::Render {

// Writes count colours (16-bit) of palette slot 0..31 from colour `first`; colours that
// would leave the 256-colour row are dropped. Returns 0.
int32_t SetPaletteColours(int32_t slot, int32_t first, int32_t count, const uint16_t* colours);

}  // namespace OV::Render
