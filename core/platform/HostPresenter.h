#pragma once
// The host's own presenter until the graphics subsystem's takes its place: the
// image is uploaded into a streaming texture and drawn into the largest centred
// rectangle of the requested aspect, with black bars. Main thread only.

#include "core/Result.h"

#include <cstdint>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace OV::Core {

struct HostPresenter {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    uint32_t textureWidth = 0;
    uint32_t textureHeight = 0;
};

Status CreateHostPresenter(HostPresenter& presenter, SDL_Window* window);
// Pixels are RGBA bytes in memory order; false when nothing reached the window.
bool PresentHostImage(HostPresenter& presenter, const uint32_t* pixels, uint32_t width, uint32_t height, float aspect);
bool PresentHostBlank(HostPresenter& presenter, const float colour[4]);
void ReleaseHostPresenter(HostPresenter& presenter);

}  // namespace OV::Core
