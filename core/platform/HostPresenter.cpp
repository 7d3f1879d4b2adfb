#include "core/platform/HostPresenter.h"

#include "core/Log.h"

#include <SDL.h>

#include <cmath>

namespace OV::Core {
namespace {

Uint8 ColourByte(float value) {
    const float clamped = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    return static_cast<Uint8>(std::lround(clamped * 255.0f));
}

bool EnsureTexture(HostPresenter& presenter, uint32_t width, uint32_t height) {
    if (presenter.texture != nullptr && presenter.textureWidth == width && presenter.textureHeight == height)
        return true;
    if (presenter.texture != nullptr) SDL_DestroyTexture(presenter.texture);
    presenter.texture = SDL_CreateTexture(presenter.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                          static_cast<int>(width), static_cast<int>(height));
    if (presenter.texture == nullptr) {
        presenter.textureWidth = presenter.textureHeight = 0;
        LogFormat(LogLevel::Error, "render", "frame texture {}x{}: {}", width, height, SDL_GetError());
        return false;
    }
    presenter.textureWidth = width;
    presenter.textureHeight = height;
    return true;
}

}  // namespace

Status CreateHostPresenter(HostPresenter& presenter, SDL_Window* window) {
    presenter.window = window;
    presenter.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (presenter.renderer == nullptr) presenter.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (presenter.renderer == nullptr) return MakeError(std::string("SDL_CreateRenderer failed: ") + SDL_GetError());
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    return {};
}

bool PresentHostImage(HostPresenter& presenter, const uint32_t* pixels, uint32_t width, uint32_t height, float aspect) {
    if (presenter.renderer == nullptr || pixels == nullptr || width == 0 || height == 0) return false;
    if (width > 4096 || height > 4096 || !EnsureTexture(presenter, width, height)) return false;
    if (SDL_UpdateTexture(presenter.texture, nullptr, pixels, static_cast<int>(width * 4)) != 0) return false;
    int windowWidth = 0, windowHeight = 0;
    if (SDL_GetRendererOutputSize(presenter.renderer, &windowWidth, &windowHeight) != 0 || windowWidth <= 0 ||
        windowHeight <= 0)
        return false;
    // The largest rectangle of the aspect that fits, centred.
    SDL_Rect target{0, 0, windowWidth, windowHeight};
    if (static_cast<float>(windowWidth) > static_cast<float>(windowHeight) * aspect) {
        target.w = static_cast<int>(std::lround(static_cast<float>(windowHeight) * aspect));
        target.x = (windowWidth - target.w) / 2;
    } else {
        target.h = static_cast<int>(std::lround(static_cast<float>(windowWidth) / aspect));
        target.y = (windowHeight - target.h) / 2;
    }
    SDL_SetRenderDrawColor(presenter.renderer, 0, 0, 0, 255);
    SDL_RenderClear(presenter.renderer);
    SDL_RenderCopy(presenter.renderer, presenter.texture, nullptr, &target);
    SDL_RenderPresent(presenter.renderer);
    return true;
}

bool PresentHostBlank(HostPresenter& presenter, const float colour[4]) {
    if (presenter.renderer == nullptr) return false;
    SDL_SetRenderDrawColor(presenter.renderer, ColourByte(colour[0]), ColourByte(colour[1]), ColourByte(colour[2]),
                           ColourByte(colour[3]));
    SDL_RenderClear(presenter.renderer);
    SDL_RenderPresent(presenter.renderer);
    return true;
}

void ReleaseHostPresenter(HostPresenter& presenter) {
    if (presenter.texture != nullptr) SDL_DestroyTexture(presenter.texture);
    if (presenter.renderer != nullptr) SDL_DestroyRenderer(presenter.renderer);
    presenter = HostPresenter{};
}

}  // namespace OV::Core
