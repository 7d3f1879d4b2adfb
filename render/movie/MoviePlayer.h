#pragma once
// The movie player: opens a converted movie of the data folder, decodes its AV1
// pictures with dav1d as the game's clock advances, converts each to 24-bit RGB and
// writes it into VRAM as a 24-bit display image; the FLAC soundtrack is decoded at
// open and handed whole to a sound stream of the audio output. Game fiber only; at
// most one movie is open. No call throws.

#include "render/movie/MovieFile.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

struct Dav1dContext;
struct Dav1dData;

namespace OV::Render {

// A playing soundtrack; destroying it silences it.
class MovieSoundStream {
public:
    virtual ~MovieSoundStream() = default;
};

// Where soundtracks play (the sound library, which render cannot call directly).
class MovieSoundOutput {
public:
    virtual ~MovieSoundOutput() = default;
    virtual bool HasDevice() const = 0;
    // Starts a stream at the rate and channel count with all samples put at once; null
    // when no stream can be made (the output says why).
    virtual std::unique_ptr<MovieSoundStream> Play(int32_t sampleRate, int32_t channels,
                                                   std::span<const int16_t> samples) = 0;
};
// What movies need from outside the render library, installed once at start-up by the
// program that hosts the game (OV.Desktop): where soundtracks play, and the host's
// timing and pad services the title movie paces itself with. Without a sound output
// every movie plays silently; without the timing and pads a counter stands in for the
// vertical blanks and no button is ever pressed.
struct MovieHost {
    MovieSoundOutput* soundOutput = nullptr;     // not owned
    int32_t (*waitVBlank)(int32_t n) = nullptr;  // n < 0: the count; 0: waits one
    int32_t (*readPads)() = nullptr;
    uint32_t (*newlyPressed)() = nullptr;        // buttons pressed since the last read
};
void InstallMovieHost(const MovieHost& host);
const MovieHost& InstalledMovieHost();

// The largest picture VRAM holds as a 24-bit image: 682 pixels (1,023 units) by 512 rows.
inline constexpr int32_t kMaxMovieWidth = 682;
inline constexpr int32_t kMaxMovieHeight = 512;
// Presumed length of the last frame of a one-frame movie (one frame at 15 per second).
inline constexpr int64_t kSingleFrameDurationNs = 66'666'667;

class MoviePlayer {
public:
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;
    ~MoviePlayer();

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    size_t FrameCount() const { return movie_.frames.size(); }
    const std::vector<MovieFrame>& Frames() const { return movie_.frames; }
    int64_t LastFrameShown() const { return lastShown_; }
    bool SoundPlaying() const { return sound_ != nullptr; }
    int32_t SoundRate() const { return movie_.sampleRate; }
    int32_t SoundChannels() const { return movie_.channels; }
    // VRAM units a picture row spans: three bytes a pixel, an odd last byte padded.
    int32_t RowUnits() const { return rowUnits_; }
    // The picture as VRAM units, RowUnits() per row (bytes R, G, B, R, ...).
    const std::vector<uint16_t>& Picture() const { return rgb_; }

private:
    friend int32_t OpenMovie(std::string_view);
    friend int32_t DecodeMovieUntil(int64_t, int32_t, int32_t);
    MoviePlayer() = default;
    static int32_t Open(std::string_view discPath);
    // One picture into the RGB buffer: 1 done, 0 failed or nothing left.
    int32_t DecodeNext();
    void StartSoundtrack();

    MovieContainer movie_;
    std::string name_;
    std::vector<uint16_t> rgb_;
    Dav1dContext* decoder_ = nullptr;
    std::unique_ptr<Dav1dData> pending_;
    size_t nextToSend_ = 0;
    int64_t lastShown_ = -1;
    int32_t width_ = 0, height_ = 0;
    int32_t rowUnits_ = 0;
    std::unique_ptr<MovieSoundStream> sound_;
};

// 1 when the movie at the disc path is open, 0 otherwise (the cause is logged on
// "movie"). Any open movie is stopped first.
int32_t OpenMovie(std::string_view discPath);
// Shows the picture due at ticks (60 Hz ticks since the movie started) at VRAM (x, y)
// in 16-bit units; 1 while the movie runs, 0 when it has ended, failed or none is open.
int32_t DecodeMovieUntil(int64_t ticks, int32_t x, int32_t y);
void StopMovie();
// The open movie, or null.
const MoviePlayer* GetMoviePlayer();

}  // namespace OV::Render
