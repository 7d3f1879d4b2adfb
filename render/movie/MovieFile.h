#pragma once
// The converted movie file: Matroska with one AV1 video track and an optional FLAC
// sound track. Reading collects the track headers and every compressed frame into
// memory; every size the file declares is checked against the bytes the file really
// has before anything is allocated for it, so a damaged or hostile file is refused
// with an error instead of ending the process.

#include "core/Result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace OV::Render {

// One compressed video frame: its block's time in nanoseconds and where its bytes
// lie in the container's frame store.
struct MovieFrame {
    int64_t timestamp = 0;
    uint64_t offset = 0;
    uint32_t size = 0;
};

struct MovieContainer {
    int32_t width = 0, height = 0;
    std::vector<MovieFrame> frames;    // the video track's frames in file order
    std::vector<uint8_t> frameBytes;   // their bytes, back to back
    bool hasSound = false;
    int32_t sampleRate = 0, channels = 0;
    std::vector<uint8_t> soundtrack;   // FLAC stream header, then every sound frame

    std::span<const uint8_t> FrameData(size_t index) const {
        return {frameBytes.data() + frames[index].offset, frames[index].size};
    }
};

// More video frames than any movie needs (over four hours at 60 per second): a file
// claiming more is refused rather than indexed.
inline constexpr size_t kMaxMovieFrames = 1'000'000;

// Reads a whole Matroska document held in memory; name goes into the error texts.
Core::Result<MovieContainer> ReadMovieContainer(std::span<const uint8_t> bytes, const std::string& name);
// Reads the file at path the same way, without holding the file itself in memory.
Core::Result<MovieContainer> ReadMovieFile(const std::filesystem::path& path);

}  // namespace OV::Render
