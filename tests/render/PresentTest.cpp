// Letterbox geometry and the presenter on SDL's dummy video driver.
#include "render/gpu/GpuPresenter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace OV::Render;

// Checks the letterbox arithmetic and the image size limit as plain functions, then drives a real
// presenter on a window of SDL's dummy driver. The presenter tests pass in pixels and judge the
// result by reading the window's renderer back and by two counters, one for textures created and
// one for frames drawn. The fixture makes the window before the presenter and takes them down in
// the opposite order. Where SDL cannot provide a window or renderer, these tests are skipped, not
// failed.
TEST(Present, LetterboxKeepsFourToThree) {
    // The picture takes the full height or the full width, whichever limits it, and is centred
    // along the other. For 1920 x 1080 the width is 1080 * 4 / 3 = 1440, and (1920 - 1440) / 2 =
    // 240 is left on each side; 1000 x 1000 gives a height of 750 and bars of 125.
    struct Case {
        float w, h;
        LetterboxRect expected;
    } cases[] = {
        {1280, 960, {0, 0, 1280, 960}},
        {1920, 1080, {240, 0, 1440, 1080}},
        {1000, 1000, {0, 125, 1000, 750}},
        {640, 480, {0, 0, 640, 480}},
        {800, 300, {200, 0, 400, 300}},
    };
    for (const Case& c : cases) {
        const LetterboxRect r = ComputeLetterbox(c.w, c.h, kDisplayAspect);
        // Compared without tolerance, so the results must be exact.
        EXPECT_EQ((std::array{r.x, r.y, r.width, r.height}),
                  (std::array{c.expected.x, c.expected.y, c.expected.width, c.expected.height}))
            << c.w << "x" << c.h;
    }
}

TEST(Present, ImageSizeLimits) {
    EXPECT_TRUE(IsValidImageSize(1, 1));
    // At four bytes a pixel this is 0xFFFFFFFC bytes, which still fits 32 bits; the 0x40000000
    // pixels below would need 2^32.
    EXPECT_TRUE(IsValidImageSize(0x3FFFFFFF, 1));
    EXPECT_FALSE(IsValidImageSize(0, 240));
    EXPECT_FALSE(IsValidImageSize(320, 0));
    EXPECT_FALSE(IsValidImageSize(0x40000000, 1));
    // Each side is modest, but the product is 2^32, which would wrap to 0 in 32 bits and look
    // small.
    EXPECT_FALSE(IsValidImageSize(0x10000, 0x10000));
}

class PresenterOnDummyVideo : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL chooses its video driver during initialisation, so this has to come first.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
        // Wider than 4:3 on purpose, so that pictures get bars at the left and right.
        window_ = SDL_CreateWindow("present", 0, 0, 800, 300, SDL_WINDOW_SHOWN);
        if (window_ == nullptr) GTEST_SKIP() << "no window: " << SDL_GetError();
        const auto created = presenter_.Create(window_, true);
        if (!created.Ok()) GTEST_SKIP() << created.ErrorText();
    }
    // Runs after a skipped SetUp too, so it has to cope with a null window and a presenter that
    // was never created. The presenter goes first because its renderer belongs to the window.
    void TearDown() override {
        presenter_.Release();
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SDL_Window* window_ = nullptr;
    GpuPresenter presenter_;
};

TEST_F(PresenterOnDummyVideo, PresentsLetterboxedAndReusesTheTexture) {
    std::vector<uint32_t> image(320 * 240, 0xFF0000FFu);  // opaque red
    EXPECT_TRUE(presenter_.PresentImage(image.data(), 320, 240, kDisplayAspect));
    EXPECT_TRUE(presenter_.PresentImage(image.data(), 320, 240, kDisplayAspect));
    // Two presents of the same size share one texture.
    EXPECT_EQ(presenter_.FrameTextureCreations(), 1u);

    // What reached the window: black bars left and right of a 400 x 300 picture at x 200.
    SDL_Renderer* renderer = SDL_GetRenderer(window_);
    ASSERT_NE(renderer, nullptr);
    uint32_t pixel[1] = {};
    // The picture covers x 200 to 599, so 100 and 700 fall in the bars and 400 in the picture.
    const SDL_Rect left{100, 150, 1, 1}, middle{400, 150, 1, 1}, right{700, 150, 1, 1};
    // The software renderer of the dummy driver can read back; other renderers may not.
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    const bool canRead = SDL_RenderReadPixels(renderer, &middle, SDL_PIXELFORMAT_RGBA32, pixel, 4) == 0;
    if (std::string(info.name) == "software") {
        EXPECT_TRUE(canRead);
    }
    if (canRead) {
        EXPECT_EQ(pixel[0], 0xFF0000FFu);
        ASSERT_EQ(SDL_RenderReadPixels(renderer, &left, SDL_PIXELFORMAT_RGBA32, pixel, 4), 0);
        // The mask drops alpha, which does not matter for black.
        EXPECT_EQ(pixel[0] & 0xFFFFFFu, 0u);
        ASSERT_EQ(SDL_RenderReadPixels(renderer, &right, SDL_PIXELFORMAT_RGBA32, pixel, 4), 0);
        EXPECT_EQ(pixel[0] & 0xFFFFFFu, 0u);
    }

    std::vector<uint32_t> interlaced(640 * 480, 0xFFFFFFFFu);
    EXPECT_TRUE(presenter_.PresentImage(interlaced.data(), 640, 480, kDisplayAspect));
    // The new image size does not fit the old texture, so a second one is made.
    EXPECT_EQ(presenter_.FrameTextureCreations(), 2u);

    const float black[4] = {0, 0, 0, 1};
    EXPECT_TRUE(presenter_.PresentBlank(black));
    if (SDL_RenderReadPixels(renderer, &middle, SDL_PIXELFORMAT_RGBA32, pixel, 4) == 0) {
        EXPECT_EQ(pixel[0] & 0xFFFFFFu, 0u);
    }
}

// A window of the picture's own aspect has no bars: the picture reaches every corner,
// in its own colours, whatever pixel format the window has.
TEST_F(PresenterOnDummyVideo, APictureThatFillsTheWindowCoversItWhole) {
    // Exactly twice the picture in both directions, so its first pixel lands in the window's
    // corner.
    SDL_SetWindowSize(window_, 640, 480);
    std::vector<uint32_t> image(320 * 240, 0xFF204080u);  // red 0x80, green 0x40, blue 0x20
    image[0] = 0xFF0000FFu;                                // the top-left pixel red
    ASSERT_TRUE(presenter_.PresentImage(image.data(), 320, 240, kDisplayAspect));
    SDL_Renderer* renderer = SDL_GetRenderer(window_);
    int w = 0, h = 0;
    // The far corner is taken from the renderer's own output size instead of assuming that the
    // resize gave 640 x 480.
    SDL_GetRendererOutputSize(renderer, &w, &h);
    uint32_t pixel[1] = {};
    const SDL_Rect corner{0, 0, 1, 1}, far{w - 1, h - 1, 1, 1};
    if (SDL_RenderReadPixels(renderer, &corner, SDL_PIXELFORMAT_RGBA32, pixel, 4) != 0)
        GTEST_SKIP() << "this renderer cannot read back";
    EXPECT_EQ(pixel[0] & 0xFFFFFFu, 0x0000FFu);
    ASSERT_EQ(SDL_RenderReadPixels(renderer, &far, SDL_PIXELFORMAT_RGBA32, pixel, 4), 0);
    // The three channels differ, so a swap of any two would show.
    EXPECT_EQ(pixel[0] & 0xFFFFFFu, 0x204080u);
}

TEST_F(PresenterOnDummyVideo, BadImagesShowNothing) {
    uint32_t one = 0;
    EXPECT_FALSE(presenter_.PresentImage(&one, 0, 240, kDisplayAspect));
    EXPECT_FALSE(presenter_.PresentImage(nullptr, 1, 1, kDisplayAspect));
    // The size has to be refused before any pixel is read, since the buffer holds a single one.
    EXPECT_FALSE(presenter_.PresentImage(&one, 0x40000000, 1, kDisplayAspect));
    EXPECT_EQ(presenter_.FrameTextureCreations(), 0u);
    presenter_.Release();
    presenter_.Release();  // twice is harmless
    // The image is valid this time; it is refused because the presenter has been released.
    EXPECT_FALSE(presenter_.PresentImage(&one, 1, 1, kDisplayAspect));
}

TEST_F(PresenterOnDummyVideo, WindowShowingTheFrameIsNotDrawnAgainUntilExposed) {
    std::vector<uint32_t> image(320 * 240, 0xFF00FF00u);
    const float black[4] = {0, 0, 0, 1}, grey[4] = {0.5f, 0.5f, 0.5f, 1};
    struct Step {
        const char* what;
        int action;  // 0 present the image, 1 change a pixel and present, 2 expose then present, 3 black, 4 grey
        // The running total of frames drawn after the step, not the number drawn by it.
        uint32_t drawn;
    };
    // The count rises only when the window would change or has been exposed. The last step shows
    // that the comparison is with what the window shows now: the image is the same as when it was
    // last drawn, but grey has replaced it, so the total goes from 5 to 6.
    const Step steps[] = {
        {"first frame", 0, 1},        {"same frame", 0, 1},         {"one pixel changed", 1, 2},
        {"same again", 0, 2},         {"after an exposure", 2, 3},  {"black", 3, 4},
        {"black again", 3, 4},        {"grey", 4, 5},               {"the image after grey", 0, 6},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Inverts the colour and keeps alpha, so the pixel is certain to differ.
        if (step.action == 1) image[1000] ^= 0x00FFFFFFu;
        if (step.action == 2) {
            SDL_Event event{};
            event.type = SDL_WINDOWEVENT;
            event.window.event = SDL_WINDOWEVENT_EXPOSED;
            // The event names this window, as a real exposure would.
            event.window.windowID = SDL_GetWindowID(window_);
            SDL_PushEvent(&event);
            SDL_PumpEvents();
        }
        if (step.action == 3) {
            EXPECT_TRUE(presenter_.PresentBlank(black));
        } else if (step.action == 4) {
            EXPECT_TRUE(presenter_.PresentBlank(grey));
        } else {
            EXPECT_TRUE(presenter_.PresentImage(image.data(), 320, 240, kDisplayAspect));
        }
        // Presenting returns true even when nothing had to be drawn, so only the counter tells the
        // two apart.
        EXPECT_EQ(presenter_.FramesDrawn(), step.drawn);
    }
    // The event queue belongs to the whole process, so leftovers would reach the next test.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}
