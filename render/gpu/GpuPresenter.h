#pragma once
// Shows the composed display image in the game window: uploaded into a
// streaming texture and drawn, nearest-neighbour, into the largest rectangle of
// the requested aspect that fits the window, centred, with black bars. Main
// thread only. Built on an SDL2 renderer with a streaming texture (one upload
// and one scaled copy per frame that changes what the window shows).

#include "core/Result.h"

#include <cstdint>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace OV::Render {

// The display's 4:3 aspect as the frame loop passes it (single precision).
inline constexpr float kDisplayAspect = 4.0f / 3.0f;

struct LetterboxRect {
    uint32_t x = 0, y = 0, width = 0, height = 0;
};

// The largest rectangle of the aspect inside a window of W x H pixels, centred;
// a window of exactly the aspect is filled.
LetterboxRect ComputeLetterbox(float windowWidth, float windowHeight, float aspect);

// An image is at least 1 x 1 and at most 0x3FFFFFFF pixels.
bool IsValidImageSize(uint32_t width, uint32_t height);

class GpuPresenter {
public:
    GpuPresenter() = default;
    ~GpuPresenter() { Release(); }
    GpuPresenter(const GpuPresenter&) = delete;
    GpuPresenter& operator=(const GpuPresenter&) = delete;

    // Borrows the window (it must outlive the presenter or its Release) and
    // creates the renderer. The debug flag is accepted for the caller's sake.
    Core::Status Create(SDL_Window* window, bool debug);
    // Frees the texture and the renderer; harmless when repeated.
    void Release();

    // Makes sure a frame texture of this size exists; false on a bad size or a failure (logged).
    bool EnsureFrameTexture(uint32_t width, uint32_t height);
    // Shows width x height RGBA pixels; true when a frame reached the window.
    bool PresentImage(const uint32_t* pixels, uint32_t width, uint32_t height, float aspect);
    // Shows a plain frame of the colour (R, G, B, A in 0..1); true when a frame reached the window.
    bool PresentBlank(const float colour[4]);

    // How many frame textures were made so far (a new one only when the size changes).
    uint32_t FrameTextureCreations() const { return textureCreations_; }
    // How many frames were drawn into the window: a frame the window already shows
    // (the same image or colour, the same output size, no exposure since) is not
    // drawn again.
    uint32_t FramesDrawn() const { return framesDrawn_; }

private:
    bool WindowCanShow() const;
    // True when the window already shows this content at its present output size.
    bool AlreadyShown(int outputWidth, int outputHeight) const;
    void NoteShown(int outputWidth, int outputHeight);
    static int WatchWindowEvents(void* presenter, SDL_Event* event);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    // The frame texture's SDL pixel format: the window's own where it is a 32-bit RGB
    // one, so that the scaled copy needs no conversion per window pixel.
    uint32_t textureFormat_ = 0;
    uint32_t textureWidth_ = 0;
    uint32_t textureHeight_ = 0;
    uint32_t textureCreations_ = 0;
    uint32_t framesDrawn_ = 0;

    // What the window shows: the image (pixels, size, aspect) or a blank colour, at
    // which output size; cleared by an exposure, a resize or a restore.
    std::vector<uint32_t> shownPixels_;
    uint32_t shownWidth_ = 0, shownHeight_ = 0;
    float shownAspect_ = 0.0f;
    bool shownBlank_ = false;
    uint32_t shownColour_ = 0;
    int shownOutputWidth_ = 0, shownOutputHeight_ = 0;
    bool shownValid_ = false;
};

}  // namespace OV::Render
