#pragma once
// The game's read-only index of the extracted data folder, built from its
// manifest "files.tsv": every disc file by path and by disc sector.

#include "core/Result.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace OV::Content {

struct ContentEntry {
    std::string path;  // as the manifest gives it; never re-cased or normalised
    uint32_t sector = 0;
    uint32_t size = 0;
    std::string form;  // "raw", or the word of a converted form ("stream", "mkv")

    // Sectors the file covers. A 0-byte file covers none: the ISO tool gives it the
    // first sector of the file that follows, whose data that sector holds.
    uint64_t SectorCount() const { return (uint64_t{size} + 2047) / 2048; }
    bool ContainsSector(uint32_t s) const { return sector <= s && s < sector + SectorCount(); }
};

class ContentStore {
public:
    const std::filesystem::path& Root() const { return root_; }
    const std::vector<ContentEntry>& Entries() const { return entries_; }

    // First entry whose path equals the argument byte for byte.
    const ContentEntry* FindByPath(std::string_view path) const;
    // The entry with data covering a sector, by binary search over the entries that
    // hold bytes; of files starting at one sector the largest is taken.
    const ContentEntry* FindBySector(uint32_t sector) const;
    // root/disc/<path>, with "." and the form appended unless the form is "raw".
    // Empty for an entry whose path (or form) could leave the data folder.
    std::filesystem::path FilePath(const ContentEntry& entry) const;
    // Reads exactly destination.size() bytes at offset of the entry's file; the error
    // names the file and why (missing, a folder, a FIFO, too short, the system's reason).
    Core::Status ReadBytes(const ContentEntry& entry, uint64_t offset, std::span<uint8_t> destination) const;
    Core::Result<std::vector<uint8_t>> ReadFile(const ContentEntry& entry) const;

private:
    friend Core::Status LoadContentStore(const std::filesystem::path& dataFolder);
    friend class ScopedContentStore;

    std::filesystem::path root_;
    std::vector<ContentEntry> entries_;  // sorted by sector, then size
    std::vector<size_t> withData_;       // indices of the entries of at least one byte
};

// The installed store, or null before a successful LoadContentStore.
ContentStore* InstalledContentStore();

// Reads <dataFolder>/files.tsv and installs the new store, replacing the previous
// one; on failure the installed store stays as it was.
Core::Status LoadContentStore(const std::filesystem::path& dataFolder);
// Frees the installed store: none is installed afterwards.
void UninstallContentStore();

// Takes the installed store out of the process-wide slot for the scope's lifetime
// and puts it back afterwards, freeing whatever was installed meanwhile.
class ScopedContentStore {
public:
    ScopedContentStore();
    ~ScopedContentStore();
    ScopedContentStore(const ScopedContentStore&) = delete;
    ScopedContentStore& operator=(const ScopedContentStore&) = delete;
    void Restore();

private:
    std::unique_ptr<ContentStore> kept_;
    bool armed_ = false;
};

}  // namespace OV::Content
