#include "audio/formats/XaTrack.h"

#include <algorithm>
#include <string>

namespace OV::Audio {
namespace {

constexpr size_t kModeOffset = 15;
constexpr size_t kSubheaderOffset = 16;
constexpr size_t kAudioOffset = 24;
constexpr size_t kAudioBytes = 2304;

constexpr uint8_t kSubmodeAudio = 0x04;
constexpr uint8_t kSubmodeForm2 = 0x20;
constexpr uint8_t kSubmodeRealTime = 0x40;
constexpr uint8_t kSelectedSubmode = kSubmodeAudio | kSubmodeForm2 | kSubmodeRealTime;

constexpr uint8_t kCodingStereo = 0x01;
constexpr uint8_t kCodingHalfRate = 0x04;
constexpr uint8_t kCodingEightBit = 0x10;
constexpr uint8_t kCodingReserved = 0xAA;

}  // namespace

uint32_t XaPlaybackPeriod(uint8_t coding) {
    uint32_t samples = (coding & kCodingEightBit) ? 2016 : 4032;
    if (coding & kCodingStereo) samples /= 2;
    const uint32_t rate = (coding & kCodingHalfRate) ? 18900 : 37800;
    return samples * 75 / rate;
}

Core::Result<std::vector<uint8_t>> ValidateXaTrack(std::span<const uint8_t> bytes) {
    if (bytes.empty() || bytes.size() % kRawSectorBytes != 0) {
        return Core::MakeError("XA source is not a whole number of raw sectors");
    }
    const size_t count = bytes.size() / kRawSectorBytes;
    std::vector<uint8_t> kept;
    size_t next = 0;
    uint8_t coding = 0;
    const uint8_t* last = nullptr;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* sector = bytes.data() + i * kRawSectorBytes;
        const uint8_t* subheader = sector + kSubheaderOffset;
        if (sector[kModeOffset] != 2 || !std::equal(subheader, subheader + 4, subheader + 4)) {
            return Core::MakeError("XA mode or duplicated subheader is invalid");
        }
        if (subheader[0] != 1 || subheader[1] != 0 || (subheader[2] & kSelectedSubmode) != kSelectedSubmode) continue;
        if ((subheader[3] & kCodingReserved) != 0 || (last && subheader[3] != coding)) {
            return Core::MakeError("XA coding is invalid or changes within the track");
        }
        if (i < next) {
            if (!std::equal(sector + kAudioOffset, sector + kAudioOffset + kAudioBytes, last + kAudioOffset)) {
                return Core::MakeError("XA redundant sector contains different audio");
            }
            continue;
        }
        if (i > next) return Core::MakeError("XA selected channel has an unsupported timing gap");
        coding = subheader[3];
        last = sector;
        kept.insert(kept.end(), sector, sector + kRawSectorBytes);
        next = i + XaPlaybackPeriod(coding);
    }
    if (kept.empty() || next != count) return Core::MakeError("XA track is empty or ends inside a playback period");
    return kept;
}

std::filesystem::path XaFlacPath(const std::filesystem::path& root, std::string_view name) {
    std::filesystem::path path = root / "audio" / "streams" / "xa";
    std::string_view rest = name;
    std::vector<std::string> pieces;
    while (!rest.empty()) {
        const size_t slash = std::min(rest.find_first_of("/\\"), rest.size());
        const std::string piece(rest.substr(0, slash));
        rest.remove_prefix(std::min(slash + 1, rest.size()));
        if (!piece.empty() && piece != "." && piece != "..") pieces.push_back(piece);
    }
    if (pieces.empty()) return path / ".flac";
    for (size_t i = 0; i < pieces.size(); ++i) path /= i + 1 == pieces.size() ? pieces[i] + ".flac" : pieces[i];
    return path;
}

}  // namespace OV::Audio
