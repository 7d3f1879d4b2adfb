// The road disc's preparation files read by their real readers: FFmpeg's console-movie
// demuxer and picture decoder see the title movie's frames at its size and colour.
#include "support/RoadDisc.h"

#include "core/Process.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace OV::Test {
namespace {

namespace fs = std::filesystem;

TEST(RoadDisc, FfmpegDecodesTheTitleMovieAsFlatFrames) {
    if (std::system("command -v ffmpeg > /dev/null 2>&1") != 0) GTEST_SKIP() << "no ffmpeg on PATH";
    TempDir dir;
    const std::vector<std::string> sectors = FlatMovieSectors(kRoadMovieWidth, kRoadMovieHeight, kRoadMovieFrames,
                                                              kRoadMovieY, kRoadMovieCb, kRoadMovieCr);
    WriteFile(dir / "movie.raw", JoinSectors(sectors));
    const Core::Result<int32_t> run =
        Core::RunProcess({"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "psxstr", "-i",
                          (dir / "movie.raw").string(), "-f", "rawvideo", "-pix_fmt", "rgb24", (dir / "rgb").string()},
                         dir / "ffmpeg.log");
    ASSERT_TRUE(run && *run == 0) << ReadFile(dir / "ffmpeg.log");
    const std::string rgb = ReadFile(dir / "rgb");
    const size_t frameBytes = size_t{kRoadMovieWidth} * kRoadMovieHeight * 3;
    ASSERT_EQ(rgb.size(), frameBytes * kRoadMovieFrames);
    // FFmpeg's own full-range conversion against the player's: within rounding.
    const RoadRgb expected = RoadMovieRgb();
    size_t off = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) {
        const int r = uint8_t(rgb[i]), g = uint8_t(rgb[i + 1]), b = uint8_t(rgb[i + 2]);
        if (std::abs(r - expected.r) > 2 || std::abs(g - expected.g) > 2 || std::abs(b - expected.b) > 2) ++off;
    }
    EXPECT_EQ(off, 0u) << "first pixel " << int(uint8_t(rgb[0])) << "," << int(uint8_t(rgb[1])) << ","
                       << int(uint8_t(rgb[2])) << " expected " << int(expected.r) << "," << int(expected.g) << ","
                       << int(expected.b);
}

}  // namespace
}  // namespace OV::Test
