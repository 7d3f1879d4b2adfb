// Cross-checks against ffmpeg: its adpcm_psx decoder on the same ADPCM blocks wrapped in
// a VAG header, and its psxstr demuxer on XA sectors that pass our track checks.
#include "audio/formats/Adpcm.h"
#include "audio/formats/XaTrack.h"
#include "core/Process.h"

#include "../AudioFormatFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace OV::Audio {
namespace {

namespace fs = std::filesystem;
using namespace OV::Test;

bool HaveFfmpeg() {
    auto run = Core::RunProcess({"ffmpeg", "-hide_banner", "-version"}, fs::temp_directory_path() / "ov-ffmpeg-probe.log");
    return run && *run == 0;
}

// A VAG file: "VAGp", version, reserved, data size, sample rate (big-endian), name, data.
Bytes VagFile(const Bytes& blocks) {
    Bytes file(48, 0);
    std::memcpy(file.data(), "VAGp", 4);
    const auto putBe = [&](size_t offset, uint32_t value) {
        for (int i = 0; i < 4; ++i) file[offset + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
    };
    putBe(4, 0x20);
    putBe(12, static_cast<uint32_t>(blocks.size()));
    putBe(16, 44100);
    std::memcpy(&file[32], "oracle", 6);
    Append(file, blocks);
    return file;
}

std::vector<int16_t> FfmpegDecode(const TempDir& dir, const Bytes& blocks) {
    WriteFile(dir / "in.vag", AsString(VagFile(blocks)));
    auto run = Core::RunProcess({"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "vag", "-i",
                                 (dir / "in.vag").string(), "-f", "s16le", "-acodec", "pcm_s16le",
                                 (dir / "out.raw").string()},
                                dir / "ffmpeg.log");
    EXPECT_TRUE(run && *run == 0) << ReadFile(dir / "ffmpeg.log");
    const std::string raw = ReadFile(dir / "out.raw");
    std::vector<int16_t> samples(raw.size() / 2);
    std::memcpy(samples.data(), raw.data(), samples.size() * 2);
    return samples;
}

std::vector<int16_t> OurDecode(const Bytes& blocks) {
    std::vector<int16_t> samples(blocks.size() / 16 * 28);
    AdpcmHistory history;
    for (size_t b = 0; b < blocks.size() / 16; ++b) {
        EXPECT_TRUE(DecodeAdpcmBlock(history, blocks.data() + 16 * b, samples.data() + 28 * b));
    }
    return samples;
}

TEST(FfmpegAdpcmOracle, FilterZeroMatchesExactly) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    TempDir dir;
    uint32_t seed = 1234;
    Bytes blocks;
    for (int b = 0; b < 13 * 8; ++b) Append(blocks, NoiseBlock(static_cast<uint8_t>(b % 13), 0, seed));
    const std::vector<int16_t> ours = OurDecode(blocks);
    EXPECT_EQ(FfmpegDecode(dir, blocks), ours);
    EXPECT_EQ(*std::min_element(ours.begin(), ours.end()), -32768);  // shift 0 reaches the extremes
}

// ffmpeg predicts with a floor where the sound processor rounds to nearest, so filters 1..4
// differ by up to one LSB per step, and the filter carries earlier differences on. Every
// filter-k block follows a filter-0 block, which depends on no history and puts both
// decoders back in step. Within a block the difference after i steps is bounded by
// b_i = 1.5 + (|K0| b_{i-1} + |K1| b_{i-2}) / 64 (floors of values that differ by the
// carried difference and the rounding half).
TEST(FfmpegAdpcmOracle, FiltersOneToFourAgreeWithinTheRoundingBound) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    constexpr double kK0[5] = {0, 60, 115, 98, 122};
    constexpr double kK1[5] = {0, 0, -52, -55, -60};
    TempDir dir;
    uint32_t seed = 77;
    for (int filter = 1; filter <= 4; ++filter) {
        double bound[28];
        for (int i = 0; i < 28; ++i) {
            const double b1 = i >= 1 ? bound[i - 1] : 0, b2 = i >= 2 ? bound[i - 2] : 0;
            bound[i] = 1.5 + (std::fabs(kK0[filter]) * b1 + std::fabs(kK1[filter]) * b2) / 64;
        }
        for (const uint8_t shift : {12, 10, 8}) {
            Bytes blocks;
            for (int b = 0; b < 40; ++b) {
                Append(blocks, NoiseBlock(shift, 0, seed));
                Append(blocks, NoiseBlock(static_cast<uint8_t>(filter << 4 | shift), 0, seed));
            }
            const std::vector<int16_t> ours = OurDecode(blocks);
            const std::vector<int16_t> theirs = FfmpegDecode(dir, blocks);
            ASSERT_EQ(theirs.size(), ours.size());
            int maxFirst = 0;
            for (size_t i = 0; i < ours.size(); ++i) {
                ASSERT_LT(std::abs(ours[i]), 32000) << "fixture clips";
                const int diff = std::abs(ours[i] - theirs[i]);
                const size_t block = i / 28, step = i % 28;
                if (block % 2 == 0) {
                    ASSERT_EQ(diff, 0) << "filter 0 at " << i;
                } else {
                    ASSERT_LE(diff, bound[step]) << "filter " << filter << " shift " << int(shift) << " at " << i;
                    if (step == 0) maxFirst = std::max(maxFirst, diff);
                }
            }
            // On a shared history one step differs by at most one LSB.
            EXPECT_LE(maxFirst, 1) << "filter " << filter;
        }
    }
}

TEST(FfmpegXaOracle, KeptSectorsDemuxAsXaAudio) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    struct Case {
        uint8_t coding;
        uint32_t samplesPerSector;  // per channel
        uint32_t channels;
    };
    const Case cases[] = {{0x00, 4032, 1}, {0x01, 2016, 2}, {0x05, 2016, 2}, {0x44, 4032, 1}};
    for (const Case& c : cases) {
        TempDir dir;
        // Three periods of new audio, with redundant copies and a sector of channel 1 between.
        const uint32_t period = XaPlaybackPeriod(c.coding);
        Bytes track;
        for (uint32_t i = 0; i < 3 * period; ++i) {
            const bool other = i % period == 1;
            Append(track, XaSector(1, other ? 1 : 0, 0x64, c.coding, static_cast<uint8_t>(other ? 0x11 : i / period), i));
        }
        auto kept = ValidateXaTrack(View(track));
        ASSERT_TRUE(kept) << kept.ErrorText();
        ASSERT_EQ(kept->size(), 3u * kRawSectorBytes);
        const fs::path raw = dir / "track.raw";
        WriteFile(raw, AsString(*kept));
        const fs::path flac = XaFlacPath(dir.Path(), "XA/TRACK.XA");
        fs::create_directories(flac.parent_path());
        auto run = Core::RunProcess({"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "psxstr", "-i",
                                     raw.string(), "-map", "0:a:0", "-c:a", "flac", flac.string()},
                                    dir / "ffmpeg.log");
        ASSERT_TRUE(run && *run == 0) << ReadFile(dir / "ffmpeg.log");
        ASSERT_TRUE(fs::is_regular_file(flac));
        run = Core::RunProcess({"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-i", flac.string(), "-f",
                                "s16le", "-acodec", "pcm_s16le", (dir / "pcm.raw").string()},
                               dir / "ffmpeg.log");
        ASSERT_TRUE(run && *run == 0) << ReadFile(dir / "ffmpeg.log");
        EXPECT_EQ(fs::file_size(dir / "pcm.raw"), 3ull * c.samplesPerSector * c.channels * 2) << int(c.coding);
    }
}

}  // namespace
}  // namespace OV::Audio
