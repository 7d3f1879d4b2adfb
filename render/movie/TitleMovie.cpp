#include "render/movie/TitleMovie.h"

#include "render/gpu/Packets.h"
#include "render/movie/MoviePlayer.h"

namespace OV::Render {

namespace {

TitleMovieState g_state;
StreamFrameFormat g_streamFormat;
int32_t g_fallbackVBlanks = 0;

int32_t WaitVBlank(int32_t n) {
    const MovieHost& host = InstalledMovieHost();
    if (host.waitVBlank) return host.waitVBlank(n);
    if (n < 0) return g_fallbackVBlanks;
    ++g_fallbackVBlanks;
    return 0;
}

uint32_t ReadNewlyPressed() {
    const MovieHost& host = InstalledMovieHost();
    if (host.readPads) host.readPads();
    return host.newlyPressed ? host.newlyPressed() : 0;
}

// Vertical blanks since the movie started (the counter may wrap).
int64_t TicksSinceStart(int32_t now) { return int64_t(int32_t(uint32_t(now) - uint32_t(g_state.startTick))); }

}  // namespace

TitleMovieState& GetTitleMovieState() { return g_state; }
StreamFrameFormat& GetStreamFrameFormat() { return g_streamFormat; }
void ResetStreamFrameFormat() { g_streamFormat = StreamFrameFormat{}; }

void ResetTitleMovie() {
    StopMovie();
    g_state = TitleMovieState{};
    g_streamFormat = StreamFrameFormat{};
    g_fallbackVBlanks = 0;
}

void StartTitleMovie() {
    ClearVramRect(ScreenRect{0, 0, 480, 448}, 0, 0, 0);
    g_state.bufferFlag = 0;
    OpenMovie(kTitleMoviePath);
    g_state.playing = true;
    g_state.startTick = WaitVBlank(-1);
}

void StopTitleMovie() {
    g_state.playing = false;
    StopMovie();
}

void CheckTitleMovieTimeout() {
    if (g_state.playing && TicksSinceStart(WaitVBlank(-1)) > kTitleMovieCloseLimit) {
        g_state.playing = false;
        StopMovie();
    }
}

int32_t PlayTitleMovie() {
    for (bool first = true;; first = false) {
        const int32_t y = g_state.bufferFlag ? 224 : 0;
        const int64_t elapsed = TicksSinceStart(WaitVBlank(-1));
        DecodeMovieUntil(elapsed, 0, y);
        g_state.bufferFlag ^= 1;
        WaitVBlank(0);
        const uint32_t pressed = ReadNewlyPressed();
        if (elapsed > kTitleMoviePlayLimit) return 0;

        // The picture spans 480 VRAM units of 24-bit pixels: 320 displayed pixels.
        DisplayEnvironment display;
        InitDisplayEnvironment(&display, 0, y, 320, 224);
        display.screen.y = 8;
        display.screen.height = 224;
        display.colour24 = 1;
        ApplyDisplayEnvironment(&display);
        if (!first) SetDisplayEnabled(1);
        if (pressed & kTitleMovieSkipButtons) return 1;
    }
}

}  // namespace OV::Render
