#pragma once
// The road disc: a synthetic disc with what a game start reaches, from the launcher's
// preparation (title movie, XA track, effect package, the two wave banks of the sound
// start-up) to the game's own files (RoadGameFiles.h). Most of its ~600 MB are holes.
#include "extract/ExtractFixtures.h"
#include "support/RoadGameFiles.h"
#include "support/RoadSound.h"
#include "support/SparseDisc.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace OV::Test {

inline constexpr const char* kRoadDiscLabel = "OVROAD";

// The title movie: 320 x 224 (the 24-bit title display shows 480 VRAM units as 320
// pixels, 224 rows), a few frames of one flat colour, given as full-range YCbCr.
inline constexpr uint32_t kRoadMovieWidth = 320;
inline constexpr uint32_t kRoadMovieHeight = 224;
inline constexpr uint32_t kRoadMovieFrames = 6;
inline constexpr uint8_t kRoadMovieY = 90, kRoadMovieCb = 100, kRoadMovieCr = 170;

// The sound start-up reads its two wave banks by sector.
inline constexpr uint32_t kRoadEffectBankSector = 63000;
inline constexpr uint32_t kRoadInstrumentBankSector = 63021;
inline constexpr size_t kRoadEffectBankReadBytes = 34816;
inline constexpr size_t kRoadInstrumentBankReadBytes = 73728;
inline constexpr uint32_t kRoadEffectBankId = RoadSound::kEffectBankId;
inline constexpr uint32_t kRoadInstrumentBankId = RoadSound::kInstrumentBankId;

inline constexpr const char* kRoadMoviePath = "MOV/TITLE.STR";
inline constexpr const char* kRoadXaPath = "XA/ROAD.XA";
inline constexpr const char* kRoadEffectPath = "EFFECT/E000.P";

struct RoadRgb {
    uint8_t r = 0, g = 0, b = 0;
};

// The movie colour as the game's movie player converts a full-range picture (BT.601).
inline RoadRgb RoadMovieRgb() {
    const float y = kRoadMovieY, u = float(kRoadMovieCb) - 128.0f, v = float(kRoadMovieCr) - 128.0f;
    auto clamp = [](float value) { return static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f)); };
    return {clamp(y + 1.402f * v + 0.5f), clamp(-0.344136f * u + y + -0.714136f * v + 0.5f),
            clamp(1.772f * u + y + 0.5f)};
}

namespace Detail {

// MSB-first bits packed into little-endian 16-bit words, as the picture decoder reads them.
class MovieBits {
public:
    void Put(uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            word_ = static_cast<uint16_t>(word_ << 1 | ((value >> i) & 1));
            if (++filled_ == 16) Flush();
        }
    }
    std::string Finish() {
        while (filled_ != 0) Put(0, 1);
        return std::move(bytes_);
    }

private:
    void Flush() {
        bytes_.push_back(static_cast<char>(word_ & 0xFF));
        bytes_.push_back(static_cast<char>(word_ >> 8));
        word_ = 0;
        filled_ = 0;
    }
    std::string bytes_;
    uint16_t word_ = 0;
    int filled_ = 0;
};

// One compressed picture of a flat colour: version-2 frame header, then per 16 x 16
// macroblock the Cr, Cb and four luma blocks, each a 10-bit DC value (pixel =
// (2 x DC + 1024) / 8) and the end-of-block code.
inline std::string FlatMoviePicture(uint32_t width, uint32_t height, uint8_t y, uint8_t cb, uint8_t cr) {
    const uint32_t macroblocks = ((width + 15) / 16) * ((height + 15) / 16);
    auto dc = [](uint8_t level) { return static_cast<uint32_t>((int32_t(level) * 8 - 1024) / 2) & 0x3FF; };
    MovieBits bits;
    bits.Put(static_cast<uint32_t>(macroblocks * 6 * 2), 16);  // run-length codes, rounded as 32-bit halves
    bits.Put(0x3800, 16);
    bits.Put(1, 16);  // quantiser scale (unused by DC-only blocks)
    bits.Put(2, 16);  // version
    for (uint32_t m = 0; m < macroblocks; ++m) {
        for (uint8_t level : {cr, cb, y, y, y, y}) {
            bits.Put(dc(level), 10);
            bits.Put(0b10, 2);  // end of block
        }
    }
    std::string picture = bits.Finish();
    picture.resize((picture.size() + 3) / 4 * 4, '\0');
    return picture;
}

}  // namespace Detail

// A console movie of `frames` flat pictures: each picture split into 2,016-byte chunks,
// one per Form 1 data sector (file 1, channel 1) behind the 32-byte chunk header
// {0x0160, 0x8001, chunk, chunks, frame number, picture bytes, width, height}.
inline std::vector<std::string> FlatMovieSectors(uint32_t width, uint32_t height, uint32_t frames, uint8_t y,
                                                 uint8_t cb, uint8_t cr) {
    constexpr size_t kChunk = 2016;
    const std::string picture = Detail::FlatMoviePicture(width, height, y, cb, cr);
    const uint32_t chunks = static_cast<uint32_t>((picture.size() + kChunk - 1) / kChunk);
    std::vector<std::string> sectors;
    for (uint32_t frame = 0; frame < frames; ++frame) {
        for (uint32_t chunk = 0; chunk < chunks; ++chunk) {
            std::string payload(32 + kChunk, '\0');
            auto put16 = [&](size_t at, uint32_t value) {
                payload[at] = static_cast<char>(value);
                payload[at + 1] = static_cast<char>(value >> 8);
            };
            put16(0, 0x0160);
            put16(2, 0x8001);
            put16(4, chunk);
            put16(6, chunks);
            put16(8, frame + 1);
            put16(10, (frame + 1) >> 16);
            put16(12, static_cast<uint32_t>(picture.size()));
            put16(14, static_cast<uint32_t>(picture.size() >> 16));
            put16(16, width);
            put16(18, height);
            const size_t from = chunk * kChunk;
            std::copy_n(picture.begin() + from, std::min(kChunk, picture.size() - from), payload.begin() + 32);
            const bool last = frame + 1 == frames && chunk + 1 == chunks;
            sectors.push_back(RawMode2Sector(1, 1, last ? 0xC8 : 0x48, 0, payload));
        }
    }
    return sectors;
}

// The files the launcher's preparation converts: the title movie, one XA track (file 1,
// channel 0, whole periods), one effect package with sound streams, and the two wave
// banks of the sound start-up at their sectors (an effect bank for sound memory
// 0xB100, an instrument bank for 0x35100), each of one instrument, a looping tone.
inline std::vector<PlacedFile> RoadPreparationFiles() {
    // Each bank is as long as the start-up's read of it (the sample data after its
    // record, the tone, is shorter; the rest is zeros, which the decoder ignores).
    auto bank = [](uint32_t id, uint32_t destination, size_t readBytes) {
        std::string bytes = ToneWaveBankFile(id, destination);
        bytes.resize(std::max(bytes.size(), readBytes), '\0');
        return bytes;
    };
    return {
        {kRoadEffectPath, 0, EffectPackageFile(), {}},
        {kRoadMoviePath, 0, {},
         FlatMovieSectors(kRoadMovieWidth, kRoadMovieHeight, kRoadMovieFrames, kRoadMovieY, kRoadMovieCb,
                          kRoadMovieCr)},
        {fmt::format("SOUND/WAVE{:04}.DAT", kRoadEffectBankId), kRoadEffectBankSector,
         bank(kRoadEffectBankId, 0xB100, kRoadEffectBankReadBytes), {}},
        {fmt::format("SOUND/WAVE{:04}.DAT", kRoadInstrumentBankId), kRoadInstrumentBankSector,
         bank(kRoadInstrumentBankId, 0x35100, kRoadInstrumentBankReadBytes), {}},
        {kRoadXaPath, 0, {}, XaTrackSectors(0x00, kMonoPeriod, 4, 31)},
    };
}

// Both lists as one layout.
inline SparseDiscLayout RoadDiscLayout() {
    SparseDiscLayout layout{kRoadDiscLabel, RoadPreparationFiles()};
    for (PlacedFile& file : RoadGameFiles()) layout.files.push_back(std::move(file));
    return layout;
}

// Writes dir/road.bin and dir/road.cue from both lists.
inline Core::Status BuildRoadDisc(const std::filesystem::path& dir) {
    return WriteSparseDisc(RoadDiscLayout(), dir / "road.bin", dir / "road.cue");
}

}  // namespace OV::Test
