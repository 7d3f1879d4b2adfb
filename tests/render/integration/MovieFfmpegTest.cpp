// Movies made here with ffmpeg (testsrc and a sine, AV1 through libaom and FLAC in
// Matroska), played by the movie player and compared with ffmpeg's own decode: the
// pictures in VRAM against ffmpeg's planes converted by the player's formula, the
// soundtrack against ffmpeg's 16-bit decode.
#include "core/Process.h"
#include "render/RenderState.h"
#include "render/gpu/SoftwareGpu.h"
#include "render/movie/MoviePlayer.h"
#include "render/movie/TitleMovie.h"

#include "support/LogCapture.h"
#include "../MovieTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace OV::Render {
namespace {

namespace fs = std::filesystem;
using namespace OV::Test;

// Encodes small movies with the ffmpeg program, has ffmpeg decode them again as the reference, and
// plays the same bytes through the movie player. The reference pictures stay in YUV and are
// converted here, so the player's decoding and its colour conversion are both checked, down to
// single VRAM units. The sound is compared sample by sample with what a recording output received.
// A second test feeds the player cut and damaged files, which it has to refuse. Each test first
// probes for ffmpeg and is skipped where it cannot be run.
bool HaveFfmpeg() {
    auto run = Core::RunProcess({"ffmpeg", "-hide_banner", "-version"}, fs::temp_directory_path() / "ov-ffmpeg-probe.log");
    return run && *run == 0;
}

// Returns void because ASSERT_TRUE needs that. A failure ends only this helper: the caller goes
// on, in a test already marked as failed.
void Ffmpeg(const TempDir& dir, std::vector<std::string> arguments) {
    // Put in front of the caller's arguments; -y overwrites existing output without asking, as
    // nobody is there to answer.
    arguments.insert(arguments.begin(), {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y"});
    auto run = Core::RunProcess(arguments, dir / "ffmpeg.log");
    ASSERT_TRUE(run && *run == 0) << ReadFile(dir / "ffmpeg.log");
}

struct MovieRecipe {
    // Becomes part of the test's name, so it has to be unique and hold only letters, digits and
    // underscores.
    const char* name;
    int width, height;
    // At 15 frames a second the video is made half a frame short of this count, so rounding cannot
    // add or drop one. For 6 frames it lasts 5.5 / 15 = 0.367 s: the sixth frame starts at 0.333 s
    // and is in, a seventh at 0.4 s would be out.
    int frames;
    bool fullRange;
    int soundRate;  // 0: no sound track
    int soundChannels;
};

// Encodes the movie into the data folder's disc/MOV/TEST.STR.mkv.
std::string MakeMovie(const TempDir& dir, const MovieRecipe& m) {
    const std::string out = (dir / "movie.mkv").string();
    // Durations rather than a frame limit, which would stop the muxer before the sound.
    std::vector<std::string> args{"-f", "lavfi", "-i", fmt::format("testsrc=size={}x{}:rate=15:duration={:.4f}", m.width,
                                                                   m.height, (m.frames - 0.5) / 15.0)};
    if (m.soundRate)
        args.insert(args.end(), {"-f", "lavfi", "-i",
                                 fmt::format("sine=frequency=330:sample_rate={}:duration={:.4f}", m.soundRate,
                                             m.frames / 15.0)});
    // ffmpeg applies options to the next file named, so the encoding options have to follow both
    // inputs and precede the output.
    args.insert(args.end(), {"-c:v", "libaom-av1", "-cpu-used", "8", "-pix_fmt", "yuv420p", "-color_range",
                             m.fullRange ? "pc" : "tv"});
    if (m.soundRate) args.insert(args.end(), {"-c:a", "flac", "-ac", std::to_string(m.soundChannels)});
    args.push_back(out);
    Ffmpeg(dir, args);
    return out;
}

struct Planes {
    int width, height;
    std::vector<std::string> frames;  // packed Y, U, V of each frame
};

Planes FfmpegPictures(const TempDir& dir, const std::string& movie, int width, int height) {
    // Passthrough writes each decoded frame once; otherwise ffmpeg might repeat or drop frames to
    // even out the rate.
    Ffmpeg(dir, {"-i", movie, "-fps_mode", "passthrough", "-pix_fmt", "yuv420p", "-f", "rawvideo",
                 (dir / "planes.yuv").string()});
    const std::string raw = ReadFile(dir / "planes.yuv");
    // Chroma planes have half the size, rounded up: 63 x 47 gives 32 x 24, and a frame takes 2961
    // + 2 * 768 = 4497 bytes.
    const size_t cw = size_t(width + 1) / 2, ch = size_t(height + 1) / 2;
    const size_t frameBytes = size_t(width) * height + 2 * cw * ch;
    Planes p{width, height, {}};
    for (size_t at = 0; at + frameBytes <= raw.size(); at += frameBytes) p.frames.push_back(raw.substr(at, frameBytes));
    // The loop takes whole frames only, so a wrong frame size would show up as a remainder here.
    EXPECT_EQ(raw.size() % frameBytes, 0u);
    return p;
}

std::vector<int16_t> FfmpegSound(const TempDir& dir, const std::string& movie) {
    Ffmpeg(dir, {"-i", movie, "-map", "0:a", "-f", "s16le", "-acodec", "pcm_s16le", (dir / "sound.raw").string()});
    const std::string raw = ReadFile(dir / "sound.raw");
    std::vector<int16_t> samples(raw.size() / 2);
    // The samples are little-endian and copied as they are, so this counts on a little-endian
    // host.
    std::memcpy(samples.data(), raw.data(), samples.size() * 2);
    return samples;
}

// The VRAM units a frame must produce: ffmpeg's planes through the conversion
// formula, pixel by pixel.
std::vector<uint16_t> ExpectedUnits(const Planes& p, size_t frame, bool fullRange, int32_t rowUnits) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(p.frames[frame].data());
    const size_t cw = size_t(p.width + 1) / 2, ch = size_t(p.height + 1) / 2;
    const uint8_t* luma = bytes;
    const uint8_t* cu = bytes + size_t(p.width) * p.height;
    const uint8_t* cv = cu + cw * ch;
    // Rows are whole 16-bit units. At width 63 a row has 189 bytes in 95 units, and the byte left
    // over stays 0.
    std::vector<uint16_t> units(size_t(rowUnits) * p.height, 0);
    auto* out = reinterpret_cast<uint8_t*>(units.data());
    for (int r = 0; r < p.height; ++r)
        for (int c = 0; c < p.width; ++c) {
            // One chroma sample serves a block of 2 x 2 pixels; in a row of 63, the last pixel,
            // 62, uses sample 31 of 32.
            const size_t chroma = size_t(r / 2) * cw + size_t(c / 2);
            const Rgb rgb = ReferenceYuvToRgb(luma[size_t(r) * p.width + c], cu[chroma], cv[chroma], fullRange);
            uint8_t* px = out + size_t(r) * rowUnits * 2 + size_t(c) * 3;
            px[0] = rgb.red;
            px[1] = rgb.green;
            px[2] = rgb.blue;
        }
    return units;
}

class MovieFfmpegTest : public ::testing::TestWithParam<MovieRecipe> {
protected:
    void SetUp() override {
        if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
        // The reset also removes the movie host, so it has to come before the host is installed.
        ResetRenderState();
        InstallMovieHost({&sound_});
    }
    // Runs before sound_ is destroyed, so the host lets go of it in time.
    void TearDown() override { ResetRenderState(); }
    RecordingSoundOutput sound_;
    TempDir dir_;
};

TEST_P(MovieFfmpegTest, PicturesAndSoundMatchFfmpeg) {
    const MovieRecipe& m = GetParam();
    LogCapture log;
    const std::string movie = MakeMovie(dir_, m);
    const Planes planes = FfmpegPictures(dir_, movie, m.width, m.height);
    // Settles that the movie itself has the intended frames before the player is judged by it.
    ASSERT_EQ(planes.frames.size(), size_t(m.frames));

    MovieDataFolder folder("MOV/TEST.STR", "mkv", ReadFile(movie));
    ASSERT_EQ(OpenMovie("MOV/TEST.STR"), 1);
    const MoviePlayer* player = GetMoviePlayer();
    ASSERT_EQ(player->FrameCount(), size_t(m.frames));
    EXPECT_EQ(player->Width(), m.width);
    EXPECT_EQ(player->Height(), m.height);
    const int32_t units = player->RowUnits();
    // Three bytes a pixel, packed into units of two bytes and rounded up: 64 pixels take 96 units,
    // 63 take 95.
    EXPECT_EQ(units, (m.width * 3 + 1) / 2);

    for (size_t i = 0; i < player->FrameCount(); ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i);
        // The first tick at which the frame is due.
        const int64_t ticks = (player->Frames()[i].timestamp * 60 + 999'999'999) / 1'000'000'000;
        // Alternating between two places keeps a frame from passing because its predecessor is
        // still in VRAM.
        const int32_t y = i % 2 ? 224 : 0;
        // The tick was rounded up: a timestamp of 67,000,000 ns is 4.02 ticks, so tick 4 would be
        // too early and 5 is the first that shows the frame.
        EXPECT_EQ(DecodeMovieUntil(ticks, 0, y), 1);
        ASSERT_EQ(player->LastFrameShown(), int64_t(i));
        const std::vector<uint16_t> want = ExpectedUnits(planes, i, m.fullRange, units);
        EXPECT_EQ(player->Picture(), want);
        const SoftwareGpu& gpu = GetSoftwareGpu();
        for (int32_t r = 0; r < m.height; ++r)
            for (int32_t c = 0; c < units; ++c)
                ASSERT_EQ(gpu.VramAt(c, y + r), want[size_t(r) * units + c]) << r << "," << c;
    }
    // The other range's formula gives other colours: the range was really read from the stream.
    EXPECT_NE(player->Picture(), ExpectedUnits(planes, size_t(m.frames - 1), !m.fullRange, units));

    // The last frame stays for as long as the first one did. A movie of one frame has no such
    // distance to measure, hence the constant.
    const int64_t end = player->Frames().back().timestamp +
                        (m.frames > 1 ? player->Frames()[1].timestamp - player->Frames()[0].timestamp
                                      : kSingleFrameDurationNs);
    // The last tick whose time is before the end still runs.
    int64_t last = end * 60 / 1'000'000'000 + 1;
    while (last * 1'000'000'000 / 60 >= end) --last;
    // With an end at 267,000,000 ns, tick 16 (266,666,666 ns) still answers 1 and tick 17
    // (283,333,333 ns) answers 0.
    EXPECT_EQ(DecodeMovieUntil(last, 0, 0), 1);
    EXPECT_EQ(DecodeMovieUntil(last + 1, 0, 0), 0);

    if (m.soundRate) {
        // The whole soundtrack is handed over once, however many times the pictures were advanced.
        ASSERT_EQ(sound_.played.size(), 1u);
        EXPECT_EQ(sound_.played[0].rate, m.soundRate);
        EXPECT_EQ(sound_.played[0].channels, m.soundChannels);
        const std::vector<int16_t> want = FfmpegSound(dir_, movie);
        // Without this, two empty soundtracks would count as equal.
        ASSERT_FALSE(want.empty());
        // FLAC is lossless, so the samples have to match exactly.
        EXPECT_EQ(sound_.played[0].samples, want);
    } else {
        EXPECT_TRUE(sound_.played.empty());
        // A movie without sound still plays; the log only notes that there was nothing to hand to
        // the device.
        EXPECT_TRUE(std::any_of(log.records.begin(), log.records.end(), [](const CapturedRecord& r) {
            return r.message == "soundtrack not played (device true, 0 bytes of FLAC, 0 Hz)";
        }));
        EXPECT_FALSE(std::any_of(log.records.begin(), log.records.end(), [](const CapturedRecord& r) {
            return r.message.find("tracks") != std::string::npos;
        }));
    }
}

// The cases cover both colour ranges, mono, stereo and no sound, a single frame, and odd sides
// that need rounding in the chroma planes and the rows.
INSTANTIATE_TEST_SUITE_P(Movies, MovieFfmpegTest,
                         ::testing::Values(MovieRecipe{"limited_mono", 64, 48, 6, false, 22050, 1},
                                           MovieRecipe{"full_stereo", 64, 48, 4, true, 44100, 2},
                                           MovieRecipe{"silent_160x120", 160, 120, 3, false, 0, 0},
                                           MovieRecipe{"one_frame", 64, 48, 1, false, 0, 0},
                                           MovieRecipe{"odd_size", 63, 47, 3, true, 8000, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MovieFfmpegDamage, TruncatedAndCorruptedMoviesAreRefused) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    LogCapture log;
    ResetRenderState();
    TempDir dir;
    const std::string movie = MakeMovie(dir, MovieRecipe{"x", 64, 48, 4, false, 22050, 1});
    const std::string bytes = ReadFile(movie);
    // From an empty file to one that lacks only its last byte; even that one has to be refused.
    for (size_t keep : {size_t(0), size_t(20), bytes.size() / 3, bytes.size() / 2, bytes.size() - 1}) {
        SCOPED_TRACE(keep);
        MovieDataFolder folder("MOV/TEST.STR", "mkv", bytes.substr(0, keep));
        EXPECT_EQ(OpenMovie("MOV/TEST.STR"), 0);
        // A refused movie leaves no player behind.
        EXPECT_EQ(GetMoviePlayer(), nullptr);
    }
    // The EBML header's magic damaged: not a Matroska file.
    std::string damaged = bytes;
    damaged[0] = 'X';
    MovieDataFolder folder("MOV/TEST.STR", "mkv", damaged);
    EXPECT_EQ(OpenMovie("MOV/TEST.STR"), 0);
    EXPECT_EQ(log.records.back().message, folder.File("MOV/TEST.STR", "mkv").string() + ": not a Matroska file");
}

}  // namespace
}  // namespace OV::Render
