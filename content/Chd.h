#pragma once
// Read-only reader of CHD (MAME Compressed Hunks of Data) version 5 images as
// chdman writes them for CDs: the header, the Huffman-coded hunk map with its
// CRC, tagged metadata and hunks stored raw, as copies of other hunks, or
// compressed with the CD codecs cdlz, cdzl, cdfl and cdzs. Every offset, length
// and hunk number taken from the file is checked before it is used.

#include "core/Result.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace OV::Content {

constexpr uint32_t ChdTag(const char (&text)[5]) {
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
           (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
}

inline constexpr uint32_t kChdTrackMetadataTag = ChdTag("CHT2");
inline constexpr uint32_t kChdOldTrackMetadataTag = ChdTag("CHTR");

struct ChdHeader {
    uint32_t version = 0;
    uint32_t compressors[4] = {};
    uint64_t logicalBytes = 0;
    uint64_t mapOffset = 0;
    uint64_t metaOffset = 0;
    uint32_t hunkBytes = 0;
    uint32_t unitBytes = 0;
    uint32_t hunkCount = 0;
};

class ChdFile {
public:
    ~ChdFile();
    ChdFile(const ChdFile&) = delete;
    ChdFile& operator=(const ChdFile&) = delete;

    // Opens and checks the header, the metadata chain and the whole hunk map.
    // The error text is the cause alone; callers put the file name in front.
    static Core::Result<std::unique_ptr<ChdFile>> Open(const std::filesystem::path& path);

    const ChdHeader& Header() const { return header_; }
    const std::filesystem::path& Path() const { return path_; }

    // The index-th metadata item with the given tag, as text.
    std::optional<std::string> Metadata(uint32_t tag, uint32_t index) const;
    // CD track metadata of a track index: the "CHT2" form, else the older "CHTR".
    std::optional<std::string> TrackMetadata(uint32_t index) const;

    // Decodes one hunk into destination (at least hunk bytes long). The error text
    // names the file, the hunk and the cause. Not thread-safe: callers serialise.
    Core::Status ReadHunk(uint32_t hunk, std::span<uint8_t> destination);

    // How many hunks were decoded so far (copies of other hunks count once).
    uint64_t HunksDecoded() const { return hunksDecoded_; }

private:
    struct Codecs;
    struct MetadataItem {
        uint32_t tag;
        std::string data;
    };
    struct MapEntry {
        uint64_t offset;  // file offset, or hunk number for a copy
        uint32_t length;
        uint16_t crc;
        uint8_t type;
    };

    ChdFile();
    Core::Status ReadAt(uint64_t offset, void* destination, size_t length) const;
    Core::Status ReadHeader();
    Core::Status ReadMetadata();
    Core::Status ReadMap();
    Core::Status DecodeCompressedMap();
    Core::Status CheckMap();
    Core::Status DecodeHunk(uint32_t hunk, const MapEntry& entry, std::span<uint8_t> destination);
    std::string HunkError(uint32_t hunk, std::string_view cause) const;

    std::filesystem::path path_;
    int fd_ = -1;
    uint64_t fileSize_ = 0;
    ChdHeader header_;
    bool compressed_ = false;
    std::vector<MetadataItem> metadata_;
    std::vector<MapEntry> map_;
    std::vector<uint8_t> compressedBuffer_;
    std::unique_ptr<Codecs> codecs_;
    uint64_t hunksDecoded_ = 0;
};

// CRC-16/CCITT (polynomial 0x1021, initial value 0xFFFF) as the CHD map and hunks use it.
uint16_t ChdCrc16(std::span<const uint8_t> bytes);

}  // namespace OV::Content
