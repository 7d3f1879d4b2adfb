#pragma once
// TIM images in memory: the flags word, an optional CLUT block and the image block,
// each a length word, a VRAM rectangle and 16-bit data. Images come from the disc:
// every block is bounded by the image's length before its pointers are handed out.

#include <cstdint>

namespace OV::Game {

struct TimRect {
    int16_t x, y, width, height;  // width in 16-bit VRAM units
};

struct TimImage {
    uint32_t flags;
    TimRect clutRect;
    const uint16_t* clut;  // null without a CLUT
    TimRect imageRect;
    const uint16_t* pixels;  // null without image data
};

// Splits the image of `length` bytes (the image itself 2-aligned in memory); false
// (logged, naming `source`) when a block's length word is odd or its rectangle's data
// runs past the image or past its own block.
bool ReadTimImage(const uint8_t* tim, uint32_t length, TimImage* out, const char* source = "image");

}  // namespace OV::Game
