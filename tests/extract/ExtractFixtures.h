#pragma once
// The files of a small game-like disc for the extractor's tests: Form 1 files, wave
// banks with a one-byte placeholder, an effect package with two sound streams, an
// interleaved movie and two interleaved XA tracks (mono and stereo) whose selected
// channel carries real XA ADPCM; plus the test's own XA decoder and a fake FFmpeg.

#include "audio/formats/AudioFormatFixtures.h"
#include "support/SyntheticDisc.h"
#include "support/TempDir.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace OV::Test {

inline std::string ToText(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// A wave bank of short records whose samples are filter-0 blocks; record 1 points at
// a silent area and has no playable sample when `withUnplayable` is set.
inline std::string WaveBankFile(uint32_t bankId, bool withUnplayable = false) {
    Bytes area;
    for (size_t i = 0; i < 4; ++i)
        Append(area, AdpcmBlock(0x0C, i == 3 ? 0x01 : 0, {static_cast<uint8_t>(i + bankId), 3, 5, 7}));
    std::vector<Bytes> records{ShortRecord(0, 0)};
    if (withUnplayable) records.push_back(ShortRecord(64, 64));
    Bytes bank = WaveBankHeader(bankId, 0x1010, static_cast<uint32_t>(area.size()), 0,
                                static_cast<uint32_t>(records.size()));
    for (const Bytes& record : records) Append(bank, record);
    Append(bank, area);
    return ToText(bank);
}

// A QUAV stream of one or two channels of noise blocks.
inline Bytes QuavStreamBytes(uint32_t channels, uint32_t seed) {
    std::vector<Bytes> data(channels);
    for (Bytes& channel : data)
        for (int b = 0; b < 128; ++b) Append(channel, NoiseBlock(0x0A, 0, seed));
    return InterleavedStream(data, 0, channels == 2 ? 1 : 0);
}

// An effect package: a block of another type, two stream blocks, the terminator.
inline std::string EffectPackageFile() {
    auto block = [](uint16_t type, const Bytes& payload) {
        Bytes out(4, 0);
        PutU16(out, 0, static_cast<uint32_t>(payload.size() + 4));
        PutU16(out, 2, type);
        Append(out, payload);
        return out;
    };
    Bytes package;
    Append(package, block(5, Bytes(12, 0x5A)));
    Append(package, block(13, QuavStreamBytes(1, 11)));
    Append(package, block(13, QuavStreamBytes(2, 22)));
    Append(package, block(0, {}));
    return ToText(package);
}

// One XA audio sector of 18 sound groups of random 4-bit units (filters 0..3).
inline std::string XaAudioSector(uint8_t channel, uint8_t coding, uint32_t& seed) {
    std::string payload(2304, '\0');
    for (size_t g = 0; g < 18; ++g) {
        uint8_t* group = reinterpret_cast<uint8_t*>(payload.data()) + g * 128;
        for (int unit = 0; unit < 8; ++unit) {
            seed = seed * 1103515245u + 12345u;
            const uint8_t filter = static_cast<uint8_t>((seed >> 20) % 4);
            const uint8_t range = static_cast<uint8_t>(6 + (seed >> 24) % 5);
            group[4 + unit] = static_cast<uint8_t>(filter << 4 | range);
        }
        std::memcpy(group, group + 4, 4);
        std::memcpy(group + 12, group + 8, 4);
        for (size_t i = 16; i < 128; ++i) {
            seed = seed * 1103515245u + 12345u;
            group[i] = static_cast<uint8_t>(seed >> 16);
        }
    }
    return RawMode2Sector(1, channel, 0x64, coding, payload);
}

// An XA track of `periods` playback periods: file 1, channel 0 starts each period,
// channels 1.. fill the sectors between with other audio.
inline std::vector<std::string> XaTrackSectors(uint8_t coding, uint32_t period, uint32_t periods, uint32_t seed) {
    std::vector<std::string> sectors;
    for (uint32_t i = 0; i < period * periods; ++i)
        sectors.push_back(XaAudioSector(static_cast<uint8_t>(i % period), coding, seed));
    return sectors;
}

// Movie sectors: data sectors of file 1, channel 1 (their content is FFmpeg's business).
inline std::vector<std::string> MovieSectors(uint32_t count) {
    std::vector<std::string> sectors;
    for (uint32_t i = 0; i < count; ++i) sectors.push_back(RawMode2Sector(1, 1, 0x48, 0, RandomBytes(2048, 900 + i)));
    return sectors;
}

// The test's own XA ADPCM decode of raw sectors (every sector is taken).
inline std::vector<int16_t> DecodeXaSectors(const std::vector<std::string>& sectors, bool stereo) {
    static constexpr int kF0[4] = {0, 60, 115, 98};
    static constexpr int kF1[4] = {0, 0, -52, -55};
    std::vector<int16_t> out;
    int32_t history[2][2] = {{0, 0}, {0, 0}};
    std::vector<int16_t> unitSamples[8];
    for (const std::string& sector : sectors) {
        const auto* audio = reinterpret_cast<const uint8_t*>(sector.data()) + 24;
        for (size_t g = 0; g < 18; ++g) {
            const uint8_t* group = audio + g * 128;
            for (int unit = 0; unit < 8; ++unit) {
                const int filter = group[4 + unit] >> 4;
                const int range = group[4 + unit] & 15;
                int32_t* h = history[stereo ? unit & 1 : 0];
                unitSamples[unit].resize(28);
                for (int j = 0; j < 28; ++j) {
                    const uint8_t byte = group[16 + unit / 2 + j * 4];
                    int32_t nibble = (unit & 1) ? byte >> 4 : byte & 15;
                    if (nibble >= 8) nibble -= 16;
                    int32_t s = nibble * (1 << (12 - range)) + ((h[0] * kF0[filter] + h[1] * kF1[filter] + 32) >> 6);
                    s = std::clamp(s, -32768, 32767);
                    h[1] = h[0];
                    h[0] = s;
                    unitSamples[unit][j] = static_cast<int16_t>(s);
                }
            }
            if (!stereo) {
                for (int unit = 0; unit < 8; ++unit)
                    out.insert(out.end(), unitSamples[unit].begin(), unitSamples[unit].end());
            } else {
                for (int pair = 0; pair < 4; ++pair)
                    for (int j = 0; j < 28; ++j) {
                        out.push_back(unitSamples[2 * pair][j]);
                        out.push_back(unitSamples[2 * pair + 1][j]);
                    }
            }
        }
    }
    return out;
}

// Every 'period'-th sector from the first: what the track check keeps.
inline std::vector<std::string> SelectedSectors(const std::vector<std::string>& track, uint32_t period) {
    std::vector<std::string> kept;
    for (size_t i = 0; i < track.size(); i += period) kept.push_back(track[i]);
    return kept;
}

inline constexpr uint32_t kMonoPeriod = 8;    // 37,800 Hz mono, 4-bit
inline constexpr uint32_t kStereoPeriod = 4;  // 37,800 Hz stereo, 4-bit

// The disc's files in path order.
inline std::vector<SyntheticFile> GameLikeFiles() {
    return {
        {"DATA/ODD.BIN", RandomBytes(5000, 1), {}},
        {"DATA/ONE.BIN", "1", {}},
        {"DATA/SECTOR.BIN", RandomBytes(2048, 2), {}},
        {"EFFECT/E000.P", EffectPackageFile(), {}},
        {"EMPTY.DAT", "", {}},
        {"MOVIE/OPEN.STR", "", MovieSectors(6)},
        {"README.TXT", "synthetic test disc\n", {}},
        {"SOUND/WAVE0001.DAT", WaveBankFile(1, true), {}},
        {"SOUND/WAVE0002.DAT", std::string(1, '\0'), {}},
        {"SOUND/WAVE0003.DAT", WaveBankFile(3), {}},
        {"XA/MUSIC.XA", "", XaTrackSectors(0x01, kStereoPeriod, 3, 5)},
        {"XA/VOICE.XA", "", XaTrackSectors(0x00, kMonoPeriod, 3, 7)},
    };
}

// A fake FFmpeg: a shell script that answers -encoders with listing.txt (exit code
// from listing-exit), and otherwise records its arguments in call<n>.args (one per
// line), copies the file after "-i" to call<n>.input and writes its last argument;
// mode<n> or mode ("fail": exit 3 without output, "nooutput": exit 0 without output,
// "hang": half an output, its process id in call<n>.pid, then no end) changes that.
class FakeFfmpeg {
public:
    explicit FakeFfmpeg(const std::filesystem::path& folder) : folder_(folder), program_(folder / "ffmpeg") {
        std::filesystem::create_directories(folder);
        const std::string d = folder.string();
        WriteFile(program_, fmt::format(R"sh(#!/bin/sh
d='{0}'
if [ "$2" = "-encoders" ]; then
  cat "$d/listing.txt" 2>/dev/null
  exit "$(cat "$d/listing-exit" 2>/dev/null || echo 0)"
fi
n=$(( $(cat "$d/count" 2>/dev/null || echo 0) + 1 ))
echo "$n" > "$d/count"
printf '%s\n' "$0" "$@" > "$d/call$n.args"
prev=""
for a in "$@"; do
  if [ "$prev" = "-i" ]; then cp -- "$a" "$d/call$n.input"; input="$a"; fi
  prev="$a"
done
mode="$(cat "$d/mode$n" 2>/dev/null || cat "$d/mode" 2>/dev/null)"
case "$mode" in
  fail) exit 3 ;;
  nooutput) exit 0 ;;
  endofinput) printf '%s: Input/output error\n' "$input" >&2 ;;
  endofinputfail) printf '%s: Input/output error\n' "$input" >&2; exit 3 ;;
  damaged) printf 'frame 2: damaged\n%s: Input/output error\n' "$input" >&2 ;;
  hang) printf 'half' > "$prev"; echo $$ > "$d/call$n.tmp"; mv "$d/call$n.tmp" "$d/call$n.pid"; exec sleep 1000 ;;
esac
printf 'converted by the fake' > "$prev"
exit 0
)sh",
                                        d));
        ::chmod(program_.c_str(), 0755);
        SetListing(" V..... libsvtav1            SVT-AV1 encoder (codec av1)\n"
                   " A..... flac                 FLAC (Free Lossless Audio Codec)\n");
    }

    const std::filesystem::path& Program() const { return program_; }
    void SetListing(const std::string& text, int exitCode = 0) {
        WriteFile(folder_ / "listing.txt", text);
        WriteFile(folder_ / "listing-exit", std::to_string(exitCode));
    }
    void SetMode(const std::string& mode, int call = 0) {
        WriteFile(folder_ / (call ? fmt::format("mode{}", call) : std::string("mode")), mode);
    }
    int Calls() const {
        std::ifstream in(folder_ / "count");
        int n = 0;
        in >> n;
        return n;
    }
    std::vector<std::string> Arguments(int call) const {
        std::ifstream in(folder_ / fmt::format("call{}.args", call));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::string Input(int call) const { return ReadFile(folder_ / fmt::format("call{}.input", call)); }

private:
    std::filesystem::path folder_;
    std::filesystem::path program_;
};

// The sectors as they lie on the disc from `start` on: with their address headers.
inline std::vector<std::string> AddressedSectors(std::vector<std::string> sectors, uint32_t start) {
    for (size_t i = 0; i < sectors.size(); ++i)
        Content::WriteSectorAddress(reinterpret_cast<uint8_t*>(sectors[i].data()) + 12,
                                    start + static_cast<uint32_t>(i));
    return sectors;
}

inline std::string JoinSectors(const std::vector<std::string>& sectors) {
    std::string all;
    for (const std::string& s : sectors) all += s;
    return all;
}

}  // namespace OV::Test
