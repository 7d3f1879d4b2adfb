#pragma once
// Conversion of an 8-bit 4:2:0 picture to rows of R, G, B bytes with the BT.601
// matrix in single precision, for full-range and limited-range pictures.

#include <cstddef>
#include <cstdint>

namespace OV::Render {

struct PicturePlanes {
    const uint8_t* luma = nullptr;
    const uint8_t* chromaU = nullptr;
    const uint8_t* chromaV = nullptr;
    ptrdiff_t lumaStride = 0;
    ptrdiff_t chromaStride = 0;
    int32_t width = 0, height = 0;
    bool fullRange = true;
};

struct Rgb {
    uint8_t red, green, blue;
};

// One pixel: Y from the luma plane, U and V from the chroma planes.
Rgb ConvertYuvPixel(uint8_t y, uint8_t u, uint8_t v, bool fullRange);

// Converts the rows and columns inside both the picture and the destination
// (width x height pixels, rowBytes apart); the rest of the destination is left as it is.
void ConvertPictureToRgb(const PicturePlanes& picture, uint8_t* rgb, size_t rowBytes, int32_t width, int32_t height);

}  // namespace OV::Render
