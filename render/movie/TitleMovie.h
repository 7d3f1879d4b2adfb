#pragma once
// The title screen's movie: started on the title screen, shown double-buffered in
// VRAM (y 0 and y 224) as a 24-bit display until a skip press or a time limit, and
// stopped. Game fiber only.

#include <cstdint>

namespace OV::Render {

inline constexpr const char* kTitleMoviePath = "MOV/TITLE.STR";
// Vertical blanks after which PlayTitleMovie gives up, and after which
// CheckTitleMovieTimeout closes the movie.
inline constexpr int64_t kTitleMoviePlayLimit = 2292;
inline constexpr int64_t kTitleMovieCloseLimit = 4400;
// Circle or Start skips the movie.
inline constexpr uint32_t kTitleMovieSkipButtons = 0x820;

// The title movie paces itself with the timing and pad services of the installed
// MovieHost (render/movie/MoviePlayer.h).

struct TitleMovieState {
    bool playing = false;
    int32_t startTick = 0;
    int32_t bufferFlag = 0;  // 1: the next picture goes to y 224
};
TitleMovieState& GetTitleMovieState();

void StartTitleMovie();
void StopTitleMovie();
void CheckTitleMovieTimeout();
// 1 when the player skipped the movie, 0 when its time ran out.
int32_t PlayTitleMovie();

// The picture type and size remembered by the console's streaming path (unused here).
struct StreamFrameFormat {
    int32_t pictureType = 0;
    int32_t pictureSize = 0;
};
StreamFrameFormat& GetStreamFrameFormat();
void ResetStreamFrameFormat();

// Back to the start-up state: no movie, cleared flags (part of ResetRenderState).
void ResetTitleMovie();

}  // namespace OV::Render
