#pragma once
// Shared pieces of the movie tests: a small EBML writer for synthetic Matroska
// documents, a sound output that keeps what it is given, and a data folder whose
// store holds one movie entry.

#include "content/ContentStore.h"
#include "render/movie/MovieColour.h"
#include "render/movie/MoviePlayer.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <filesystem>
#include <string>
#include <vector>

namespace OV::Test {

using Bytes = std::vector<uint8_t>;

namespace Ebml {

inline void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

inline Bytes Id(uint32_t id) {
    Bytes out;
    for (int shift = 24; shift >= 0; shift -= 8)
        if ((id >> shift) != 0 || shift == 0) out.push_back(uint8_t(id >> shift));
    return out;
}

// An element with an 8-byte size field, which may declare any size.
inline Bytes ElementWithSize(uint32_t id, const Bytes& payload, uint64_t declared) {
    Bytes out = Id(id);
    out.push_back(0x01);
    for (int shift = 48; shift >= 0; shift -= 8) out.push_back(uint8_t(declared >> shift));
    Append(out, payload);
    return out;
}
inline Bytes Element(uint32_t id, const Bytes& payload) { return ElementWithSize(id, payload, payload.size()); }
// An element of unknown size (all ones in an 8-byte field).
inline Bytes UnknownSizeElement(uint32_t id, const Bytes& payload) {
    Bytes out = Id(id);
    out.insert(out.end(), {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    Append(out, payload);
    return out;
}
inline Bytes Uint(uint32_t id, uint64_t value) {
    Bytes payload;
    for (int shift = 56; shift >= 0; shift -= 8) payload.push_back(uint8_t(value >> shift));
    return Element(id, payload);
}
inline Bytes Float(uint32_t id, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    Bytes payload;
    for (int shift = 56; shift >= 0; shift -= 8) payload.push_back(uint8_t(bits >> shift));
    return Element(id, payload);
}
inline Bytes String(uint32_t id, const std::string& text) { return Element(id, Bytes(text.begin(), text.end())); }
inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) Append(out, p);
    return out;
}

constexpr uint32_t kEbml = 0x1A45DFA3, kDocType = 0x4282, kSegment = 0x18538067, kInfo = 0x1549A966,
                   kTimecodeScale = 0x2AD7B1, kTracks = 0x1654AE6B, kTrackEntry = 0xAE, kTrackNumber = 0xD7,
                   kTrackType = 0x83, kCodecId = 0x86, kCodecPrivate = 0x63A2, kVideo = 0xE0, kPixelWidth = 0xB0,
                   kPixelHeight = 0xBA, kAudio = 0xE1, kSamplingFrequency = 0xB5, kChannels = 0x9F,
                   kCluster = 0x1F43B675, kTimecode = 0xE7, kSimpleBlock = 0xA3, kBlockGroup = 0xA0, kBlock = 0xA1;

inline Bytes Header(const std::string& docType = "matroska") { return Element(kEbml, String(kDocType, docType)); }

inline Bytes VideoTrack(uint64_t number, uint64_t width, uint64_t height, const std::string& codec = "V_AV1") {
    return Element(kTrackEntry, Concat({Uint(kTrackNumber, number), Uint(kTrackType, 1), String(kCodecId, codec),
                                        Element(kVideo, Concat({Uint(kPixelWidth, width), Uint(kPixelHeight, height)}))}));
}
inline Bytes SoundTrack(uint64_t number, const Bytes& codecPrivate, double rate, uint64_t channels,
                        bool withPrivate = true) {
    return Element(kTrackEntry,
                   Concat({Uint(kTrackNumber, number), Uint(kTrackType, 2), String(kCodecId, "A_FLAC"),
                           withPrivate ? Element(kCodecPrivate, codecPrivate) : Bytes{},
                           Element(kAudio, Concat({Float(kSamplingFrequency, rate), Uint(kChannels, channels)}))}));
}
// SimpleBlock: track number (one-byte form), time offset, key-frame flags, the frame.
inline Bytes SimpleBlock(uint8_t track, int16_t time, const Bytes& frame) {
    Bytes payload{uint8_t(0x80 | track), uint8_t(uint16_t(time) >> 8), uint8_t(time), 0x80};
    Append(payload, frame);
    return Element(kSimpleBlock, payload);
}
inline Bytes GroupBlock(uint8_t track, int16_t time, const Bytes& frame) {
    Bytes payload{uint8_t(0x80 | track), uint8_t(uint16_t(time) >> 8), uint8_t(time), 0x00};
    Append(payload, frame);
    return Element(kBlockGroup, Element(kBlock, payload));
}
inline Bytes Cluster(uint64_t time, std::initializer_list<Bytes> blocks) {
    Bytes body = Uint(kTimecode, time);
    for (const Bytes& b : blocks) Append(body, b);
    return Element(kCluster, body);
}
inline Bytes Document(std::initializer_list<Bytes> segmentParts) {
    Bytes segment;
    for (const Bytes& p : segmentParts) Append(segment, p);
    return Concat({Header(), Element(kSegment, segment)});
}

}  // namespace Ebml

// Keeps each soundtrack it is asked to play.
class RecordingSoundOutput final : public Render::MovieSoundOutput {
public:
    struct Played {
        int32_t rate = 0, channels = 0;
        std::vector<int16_t> samples;
    };
    bool device = true;
    bool refuse = false;
    std::vector<Played> played;
    int live = 0;

    bool HasDevice() const override { return device; }
    std::unique_ptr<Render::MovieSoundStream> Play(int32_t rate, int32_t channels,
                                                   std::span<const int16_t> samples) override {
        if (refuse) return nullptr;
        played.push_back({rate, channels, std::vector<int16_t>(samples.begin(), samples.end())});
        return std::make_unique<Stream>(live);
    }

private:
    struct Stream final : Render::MovieSoundStream {
        explicit Stream(int& count) : count_(count) { ++count_; }
        ~Stream() override { --count_; }
        int& count_;
    };
};

// A data folder holding one movie at disc/<path>.<form>, installed as the store for
// the folder's lifetime (the previous store comes back afterwards).
class MovieDataFolder {
public:
    MovieDataFolder(const std::string& discPath, const std::string& form, const std::string& bytes) {
        std::string name = discPath + (form == "raw" ? "" : "." + form);
        std::filesystem::create_directories((dir_ / "disc" / name).parent_path());
        WriteFile(dir_ / "disc" / name, bytes);
        WriteFile(dir_ / "files.tsv", "lba\tsize\tform\tpath\n100\t" + std::to_string(bytes.size()) + "\t" + form +
                                          "\t" + discPath + "\n");
        status_ = Content::LoadContentStore(dir_.Path());
    }
    bool Loaded() const { return status_.Ok(); }
    std::filesystem::path File(const std::string& discPath, const std::string& form) const {
        return dir_ / "disc" / (discPath + "." + form);
    }

private:
    Content::ScopedContentStore scope_;
    TempDir dir_;
    Core::Status status_;
};

// The colour conversion written out per pixel, each coefficient product formed once.
inline Render::Rgb ReferenceYuvToRgb(int y, int u, int v, bool fullRange) {
    const float k = fullRange ? 1.0f : 1.1383928f;
    const float luma = fullRange ? float(y) : float(y - 16) * 1.1643835f;
    const float cu = float(u - 128), cv = float(v - 128);
    const float kr = k * 1.402f, kgu = k * -0.344136f, kgv = k * -0.714136f, kb = k * 1.772f;
    const auto byte = [](float f) { return uint8_t(std::clamp(f, 0.0f, 255.0f)); };
    return Render::Rgb{byte((luma + kr * cv) + 0.5f), byte(((kgu * cu + luma) + kgv * cv) + 0.5f),
                       byte((kb * cu + luma) + 0.5f)};
}

inline std::string FixturePath(const std::string& name) {
    return std::string(OV_TEST_SOURCE_DIR) + "/fixtures/movie/" + name;
}

}  // namespace OV::Test
