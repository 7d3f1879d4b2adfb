#pragma once
// Pictures written as BMP files through SDL's writer.

#include "core/Result.h"

#include <cstdint>
#include <filesystem>

namespace OV::Core {

// Writes width x height pixels whose bytes are red, green, blue, alpha in memory order.
Status SaveRgbaBmp(const std::filesystem::path& path, const uint32_t* pixels, uint32_t width, uint32_t height);

}  // namespace OV::Core
