#pragma once
// An opened disc: a CUE/BIN, raw BIN, ISO or CHD image, or a folder of already
// extracted files, seen as its ISO 9660 file list sorted by path.

#include "core/Result.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace OV::Content {

class ChdFile;

inline constexpr uint32_t kNoHunk = 0xFFFFFFFFu;
inline constexpr uint32_t kChdFrameBytes = 2448;  // 2,352 raw bytes and 96 subcode bytes

// The image layer behind an image-backed Disc: sector geometry and raw reads.
struct DiscImage {
    DiscImage();
    ~DiscImage();
    DiscImage(const DiscImage&) = delete;
    DiscImage& operator=(const DiscImage&) = delete;

    // Reads count stored sectors (sector size bytes each) starting at first.
    // Safe to call from several threads: one mutex covers the stream and the hunk cache.
    Core::Status ReadSectors(uint32_t first, uint32_t count, std::span<uint8_t> destination);
    // Reads the 2,048 user-data bytes of count sectors, one sector at a time.
    Core::Status ReadUserData(uint32_t first, uint32_t count, std::span<uint8_t> destination);

    int fd = -1;  // the image file (raw and CUE images)
    std::mutex lock;
    uint32_t sectorSize = 2352;
    uint32_t userDataOffset = 24;
    uint64_t sectorCount = 0;
    std::filesystem::path folder;
    std::unique_ptr<ChdFile> chd;
    std::vector<uint8_t> hunkBuffer;
    uint32_t cachedHunk = kNoHunk;
    uint32_t sectorsPerHunk = 0;
    bool imageBacked = false;

private:
    Core::Status ReadChdSectors(uint32_t first, uint32_t count, std::span<uint8_t> destination);
};

struct DiscEntry {
    std::string path;  // normalised: upper case, "/" separators, no leading "/", no version
    uint32_t sector = 0;
    uint32_t size = 0;
    bool stream = false;  // interleaved or audio sectors (CD-XA attributes, or .XA/.STR in a folder)
    bool directory = false;

    bool operator==(const DiscEntry&) const = default;
};

// Upper-cases ASCII letters, turns backslashes into "/", drops leading "/" and cuts
// at the first ";" (the ISO 9660 version suffix).
std::string NormalizeDiscPath(std::string_view text);

class Disc {
public:
    ~Disc();
    Disc(const Disc&) = delete;
    Disc& operator=(const Disc&) = delete;

    // Opens a folder, .chd, .cue, .iso or (any other file) a raw 2,352-byte Mode 2 image.
    static Core::Result<std::unique_ptr<Disc>> Open(const std::filesystem::path& path);

    static Core::Status OpenRawImage(Disc& disc, const std::filesystem::path& imagePath, uint32_t sectorSize,
                                     uint32_t userDataOffset);
    static Core::Status OpenChd(Disc& disc, const std::filesystem::path& path);
    static Core::Status ReadIsoVolume(Disc& disc);
    static Core::Status ScanFolder(Disc& disc, const std::filesystem::path& folder);

    const std::string& Label() const { return label_; }
    const std::vector<DiscEntry>& Entries() const { return entries_; }
    bool ImageBacked() const { return image_.imageBacked; }
    DiscImage& Image() { return image_; }

    std::optional<DiscEntry> FindEntry(std::string_view path) const;
    Core::Result<std::vector<uint8_t>> ReadFile(const DiscEntry& entry);
    Core::Result<std::vector<uint8_t>> ReadFileByPath(std::string_view path);

private:
    friend Core::Status ScanIsoDirectory(Disc& disc, uint32_t extent, uint32_t size, const std::string& prefix,
                                         int32_t depth);
    Disc() = default;

    DiscImage image_;
    std::string label_;
    std::vector<DiscEntry> entries_;
    // Folder discs: each entry's file relative to the folder as it is named there,
    // so that a case-sensitive file system finds it under its upper-cased disc path.
    std::vector<std::pair<std::string, std::filesystem::path>> folderFiles_;
    // Directory extents already walked, so that a record pointing back into the
    // tree is refused rather than walked again.
    std::vector<uint32_t> scannedDirectories_;
};

// Appends the entries of one ISO 9660 directory and, recursively, of its subdirectories.
Core::Status ScanIsoDirectory(Disc& disc, uint32_t extent, uint32_t size, const std::string& prefix, int32_t depth);

}  // namespace OV::Content
