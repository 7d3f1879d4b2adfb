#include "core/platform/ImageFile.h"

#include "core/PathText.h"

#include <SDL.h>

namespace OV::Core {

Status SaveRgbaBmp(const std::filesystem::path& path, const uint32_t* pixels, uint32_t width, uint32_t height) {
    if (pixels == nullptr || width == 0 || height == 0 || width > 0x7FFF || height > 0x7FFF)
        return MakeError("invalid image size");
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), static_cast<int>(width),
                                                              static_cast<int>(height), 32,
                                                              static_cast<int>(width * 4), SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return MakeError(SDL_GetError());
    const int result = SDL_SaveBMP(surface, PathToUtf8(path).c_str());
    SDL_FreeSurface(surface);
    if (result != 0) return MakeError(SDL_GetError());
    return {};
}

}  // namespace OV::Core
