#pragma once
// Screenshots of chosen ticks: the presented picture as "frame_<tick>.bmp" and, on
// request, the whole VRAM as "pages_<tick>.bin" (raw) and "pages_<tick>.bmp".

#include "core/host/RunSettings.h"

#include <cstdint>

namespace OV::Core {

inline constexpr uint32_t kVramWidth = 1024;
inline constexpr uint32_t kVramHeight = 512;

// Writes the files of one tick when the settings select it. vram: 1024 x 512 pixels
// (for the pages), or null when there is none. Only a failure to create the folder
// raises (std::filesystem::filesystem_error); write failures are logged.
void CaptureFrame(const CaptureSettings& settings, uint64_t tick, const uint32_t* image, uint32_t width,
                  uint32_t height, const uint16_t* vram);

// A 15-bit VRAM pixel as RGBA bytes in memory order (bit 15 ignored, alpha 255).
uint32_t VramPixelToRgba(uint16_t pixel);

}  // namespace OV::Core
