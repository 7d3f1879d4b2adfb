// Presentation through an SDL2 renderer: one streaming-texture upload and one
// scaled copy per frame.
#include "render/gpu/GpuPresenter.h"

#include "core/Log.h"

#include <SDL.h>

#include <algorithm>
#include <string>

namespace OV::Render {

using Core::LogLevel;

LetterboxRect ComputeLetterbox(float windowWidth, float windowHeight, float aspect) {
    float w = windowWidth, h = windowHeight;
    if (aspect < windowWidth / windowHeight) {
        h = windowHeight;
        w = aspect * windowHeight;
    } else {
        w = windowWidth;
        h = windowWidth / aspect;
    }
    const float x = (windowWidth - w) * 0.5f;
    const float y = (windowHeight - h) * 0.5f;
    return LetterboxRect{uint32_t(x), uint32_t(y), uint32_t(w), uint32_t(h)};
}

bool IsValidImageSize(uint32_t width, uint32_t height) {
    return width >= 1 && height >= 1 && uint64_t(width) * height <= 0x3FFFFFFFull;
}

Core::Status GpuPresenter::Create(SDL_Window* window, bool /*debug*/) {
    window_ = window;
    if (window == nullptr) return Core::MakeError("SDL_CreateRenderer failed: no window");
    renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window, -1, 0);
    if (renderer_ == nullptr) {
        Core::LogFormat(LogLevel::Info, "render", "GPU backend: none");
        return Core::MakeError(std::string("SDL_CreateRenderer failed: ") + SDL_GetError());
    }
    SDL_RendererInfo info{};
    const char* name = SDL_GetRendererInfo(renderer_, &info) == 0 && info.name != nullptr ? info.name : "none";
    Core::LogFormat(LogLevel::Info, "render", "GPU backend: {}", name);
    const Uint32 windowFormat = SDL_GetWindowPixelFormat(window);
    textureFormat_ = windowFormat == SDL_PIXELFORMAT_RGB888 || windowFormat == SDL_PIXELFORMAT_ARGB8888
                         ? windowFormat
                         : Uint32(SDL_PIXELFORMAT_RGBA32);
    shownValid_ = false;
    SDL_AddEventWatch(&GpuPresenter::WatchWindowEvents, this);
    return {};
}

int GpuPresenter::WatchWindowEvents(void* presenter, SDL_Event* event) {
    auto* self = static_cast<GpuPresenter*>(presenter);
    if (event->type != SDL_WINDOWEVENT || self->window_ == nullptr ||
        event->window.windowID != SDL_GetWindowID(self->window_))
        return 0;
    switch (event->window.event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED: self->shownValid_ = false; break;
        default: break;
    }
    return 0;
}

bool GpuPresenter::AlreadyShown(int outputWidth, int outputHeight) const {
    return shownValid_ && outputWidth == shownOutputWidth_ && outputHeight == shownOutputHeight_;
}

void GpuPresenter::NoteShown(int outputWidth, int outputHeight) {
    shownOutputWidth_ = outputWidth;
    shownOutputHeight_ = outputHeight;
    shownValid_ = true;
    ++framesDrawn_;
}

void GpuPresenter::Release() {
    if (renderer_ != nullptr) SDL_DelEventWatch(&GpuPresenter::WatchWindowEvents, this);
    shownValid_ = false;
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    textureWidth_ = textureHeight_ = 0;
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
}

bool GpuPresenter::EnsureFrameTexture(uint32_t width, uint32_t height) {
    if (!IsValidImageSize(width, height) || renderer_ == nullptr) return false;
    if (texture_ != nullptr && width == textureWidth_ && height == textureHeight_) return true;
    SDL_Texture* texture = SDL_CreateTexture(renderer_, textureFormat_, SDL_TEXTUREACCESS_STREAMING,
                                             int(width), int(height));
    if (texture == nullptr && textureFormat_ != SDL_PIXELFORMAT_RGBA32) {
        // A renderer without the window's format takes the image's own.
        textureFormat_ = SDL_PIXELFORMAT_RGBA32;
        texture = SDL_CreateTexture(renderer_, textureFormat_, SDL_TEXTUREACCESS_STREAMING, int(width), int(height));
    }
    if (texture == nullptr) {
        Core::LogFormat(LogLevel::Error, "render", "frame texture {}x{}: {}", width, height, SDL_GetError());
        return false;  // the old texture stays
    }
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = texture;
    textureWidth_ = width;
    textureHeight_ = height;
    ++textureCreations_;
    return true;
}

bool GpuPresenter::WindowCanShow() const {
    if (window_ == nullptr || (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0)
        return false;
    int w = 0, h = 0;
    return SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && w > 0 && h > 0;
}

bool GpuPresenter::PresentImage(const uint32_t* pixels, uint32_t width, uint32_t height, float aspect) {
    if (!IsValidImageSize(width, height) || pixels == nullptr) return false;
    if (renderer_ == nullptr) return false;
    const size_t count = size_t(width) * height;
    if (WindowCanShow()) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        // A static picture (a menu, a pause, a virtual or dummy display) costs no
        // upload and no scaled copy; the window keeps it until an exposure.
        if (AlreadyShown(w, h) && !shownBlank_ && width == shownWidth_ && height == shownHeight_ &&
            aspect == shownAspect_ && std::equal(pixels, pixels + count, shownPixels_.begin()))
            return true;
    }
    if (!EnsureFrameTexture(width, height)) return false;
    // The texture keeps its own copy: the caller's image may change right after.
    void* destination = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &destination, &pitch) != 0) return false;
    for (uint32_t row = 0; row < height; ++row) {
        uint8_t* const line = static_cast<uint8_t*>(destination) + size_t(row) * size_t(pitch);
        const uint32_t* const from = pixels + size_t(row) * width;
        if (textureFormat_ == SDL_PIXELFORMAT_RGBA32) {
            SDL_memcpy(line, from, size_t(width) * 4);
        } else {
            // RGBA bytes (0xAABBGGRR) to the window's 0xAARRGGBB or 0xXXRRGGBB words.
            uint32_t* const out = reinterpret_cast<uint32_t*>(line);
            for (uint32_t i = 0; i < width; ++i) {
                const uint32_t p = from[i];
                out[i] = (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
            }
        }
    }
    SDL_UnlockTexture(texture_);
    if (!WindowCanShow()) return false;  // minimised: nothing reaches the window

    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
    const LetterboxRect box = ComputeLetterbox(float(outputWidth), float(outputHeight), aspect);
    const SDL_Rect target{int(box.x), int(box.y), int(box.width), int(box.height)};
    // The bars are cleared to black; a picture that fills the window covers every pixel.
    if (target.x != 0 || target.y != 0 || target.w != outputWidth || target.h != outputHeight) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
    shownPixels_.assign(pixels, pixels + count);
    shownWidth_ = width;
    shownHeight_ = height;
    shownAspect_ = aspect;
    shownBlank_ = false;
    NoteShown(outputWidth, outputHeight);
    return true;
}

bool GpuPresenter::PresentBlank(const float colour[4]) {
    if (renderer_ == nullptr || !WindowCanShow()) return false;
    auto channel = [](float c) { return Uint8(c <= 0.0f ? 0 : (c >= 1.0f ? 255 : int(c * 255.0f + 0.5f))); };
    const Uint8 r = channel(colour[0]), g = channel(colour[1]), b = channel(colour[2]), a = channel(colour[3]);
    const uint32_t packed = uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (AlreadyShown(w, h) && shownBlank_ && shownColour_ == packed) return true;
    SDL_SetRenderDrawColor(renderer_, r, g, b, a);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
    shownBlank_ = true;
    shownColour_ = packed;
    NoteShown(w, h);
    return true;
}

}  // namespace OV::Render
