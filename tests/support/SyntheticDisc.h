#pragma once
#include "core/ByteOrder.h"
// Synthetic Mode 2 disc images for tests and benchmarks. Files are either Form 1 data
// or interleaved files given as raw 2,352-byte sectors (XA audio, movies), whose
// directory records carry the CD-XA interleaved attribute.
//
// Two ways to build one:
// - BuildRawDisc lays out a small ISO 9660 tree in memory (no tools needed);
// - MakeIsoWithGenisoimage builds the tree with genisoimage, MarkInterleaved sets the
//   XA attributes of the chosen files, WrapIsoToBin makes the raw image and MakeChd
//   compresses it with chdman, as a real dump would be made.
// Needs ov_content (sector encoding) in the program that includes it.

#include "content/CdSector.h"
#include "core/Process.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace OV::Test {

inline constexpr uint32_t kIsoSectorBytes = 2048;
inline constexpr uint32_t kRawDiscSectorBytes = 2352;

// CD-XA attribute words (big-endian in the record): Form 1 data, and interleaved Form 2.
inline constexpr uint16_t kXaAttributesForm1 = 0x0D55;
inline constexpr uint16_t kXaAttributesInterleaved = 0x3555;
inline constexpr uint16_t kXaAttributesDirectory = 0x8D55;

struct SyntheticFile {
    std::string path;                     // upper case, "/" separators, no version
    std::string data;                     // Form 1 bytes (when raw is empty)
    std::vector<std::string> raw;         // interleaved: whole 2,352-byte sectors
};

// One raw Mode 2 sector with sync, address, the doubled subheader and `payload`
// (2,328 bytes at most) from byte 24; the rest is zero.
inline std::string RawMode2Sector(uint8_t file, uint8_t channel, uint8_t submode, uint8_t coding,
                                  std::string_view payload) {
    std::string sector(kRawDiscSectorBytes, '\0');
    std::memcpy(sector.data(), Content::kSectorSync, Content::kSyncBytes);
    sector[15] = 2;
    const char subheader[4] = {static_cast<char>(file), static_cast<char>(channel), static_cast<char>(submode),
                               static_cast<char>(coding)};
    std::memcpy(sector.data() + 16, subheader, 4);
    std::memcpy(sector.data() + 20, subheader, 4);
    std::memcpy(sector.data() + 24, payload.data(), std::min<size_t>(payload.size(), 2328));
    return sector;
}

namespace Detail {

inline void PutBoth16(uint8_t* at, uint16_t value) {
    at[0] = at[3] = static_cast<uint8_t>(value);
    at[1] = at[2] = static_cast<uint8_t>(value >> 8);
}

inline void PutBoth32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = at[7 - i] = static_cast<uint8_t>(value >> (8 * i));
}

inline uint32_t Le32(const uint8_t* p) { return OV::Core::ReadU32(p); }

inline uint32_t RecordLength(std::string_view name) {
    return 33 + static_cast<uint32_t>(name.size()) + (name.size() % 2 == 0 ? 1 : 0) + 14;
}

inline uint32_t PutRecord(uint8_t* at, std::string_view name, uint32_t extent, uint32_t size, bool directory,
                          uint16_t xa) {
    const uint32_t length = RecordLength(name);
    std::memset(at, 0, length);
    at[0] = static_cast<uint8_t>(length);
    PutBoth32(at + 2, extent);
    PutBoth32(at + 10, size);
    at[25] = directory ? 2 : 0;
    PutBoth16(at + 28, 1);
    at[32] = static_cast<uint8_t>(name.size());
    std::memcpy(at + 33, name.data(), name.size());
    uint8_t* su = at + 33 + name.size() + (name.size() % 2 == 0 ? 1 : 0);
    su[4] = static_cast<uint8_t>(xa >> 8);
    su[5] = static_cast<uint8_t>(xa);
    su[6] = 'X';
    su[7] = 'A';
    return length;
}

inline uint32_t SectorsOf(uint64_t bytes) { return static_cast<uint32_t>((bytes + kIsoSectorBytes - 1) / kIsoSectorBytes); }

}  // namespace Detail

// Raw sectors written over the wrapped ISO: start sector -> sectors.
using RawSectorRuns = std::map<uint32_t, std::vector<std::string>>;

// Wraps 2,048-byte ISO sectors into raw Mode 2 Form 1 sectors, except where a run of
// raw sectors is given; those get their address header and go in unchanged otherwise.
inline std::string WrapIsoToBin(std::string_view iso, const RawSectorRuns& runs = {}) {
    const size_t sectors = iso.size() / kIsoSectorBytes;
    std::string bin(sectors * kRawDiscSectorBytes, '\0');
    std::vector<bool> covered(sectors, false);
    for (const auto& [start, raw] : runs) {
        for (size_t i = 0; i < raw.size() && start + i < sectors; ++i) {
            uint8_t* out = reinterpret_cast<uint8_t*>(bin.data()) + (start + i) * kRawDiscSectorBytes;
            std::memcpy(out, raw[i].data(), kRawDiscSectorBytes);
            Content::WriteSectorAddress(out + 12, static_cast<uint32_t>(start + i));
            covered[start + i] = true;
        }
    }
    for (size_t s = 0; s < sectors; ++s) {
        if (covered[s]) continue;
        const auto* data = reinterpret_cast<const uint8_t*>(iso.data()) + s * kIsoSectorBytes;
        auto* raw = reinterpret_cast<uint8_t*>(bin.data()) + s * kRawDiscSectorBytes;
        Content::EncodeMode2Form1Sector(static_cast<uint32_t>(s), s + 1 == sectors ? 0x89 : 0x08,
                                        std::span<const uint8_t, 2048>(data, 2048),
                                        std::span<uint8_t, kRawDiscSectorBytes>(raw, kRawDiscSectorBytes));
    }
    return bin;
}

// A complete raw image in memory: directories first (one sector each, so at most
// about 40 names per folder), then the files in path order.
inline std::string BuildRawDisc(std::string_view label, const std::vector<SyntheticFile>& files) {
    std::map<std::string, std::vector<const SyntheticFile*>> filesIn;  // folder ("" = root) -> files
    std::set<std::string> folders{""};
    for (const SyntheticFile& file : files) {
        const size_t slash = file.path.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : file.path.substr(0, slash);
        filesIn[folder].push_back(&file);
        for (size_t at = folder.find('/'); at != std::string::npos; at = folder.find('/', at + 1))
            folders.insert(folder.substr(0, at));
        if (!folder.empty()) folders.insert(folder);
    }
    std::map<std::string, uint32_t> folderSector;
    uint32_t next = 18;
    for (const std::string& folder : folders) folderSector[folder] = next++;
    std::map<const SyntheticFile*, std::pair<uint32_t, uint32_t>> placed;  // extent, size
    RawSectorRuns runs;
    for (const SyntheticFile& file : files) {
        const uint32_t size = file.raw.empty() ? static_cast<uint32_t>(file.data.size())
                                               : static_cast<uint32_t>(file.raw.size() * kIsoSectorBytes);
        placed[&file] = {next, size};
        if (!file.raw.empty()) runs[next] = file.raw;
        next += std::max<uint32_t>(1, Detail::SectorsOf(size));
    }

    std::string iso(size_t{next} * kIsoSectorBytes, '\0');
    auto sector = [&](uint32_t s) { return reinterpret_cast<uint8_t*>(iso.data()) + size_t{s} * kIsoSectorBytes; };
    uint8_t* pvd = sector(16);
    pvd[0] = 1;
    std::memcpy(pvd + 1, "CD001", 5);
    pvd[6] = 1;
    std::memset(pvd + 40, ' ', 32);
    std::memcpy(pvd + 40, label.data(), std::min<size_t>(label.size(), 32));
    Detail::PutBoth32(pvd + 80, next);
    Detail::PutBoth16(pvd + 128, kIsoSectorBytes);
    pvd[156] = 34;
    Detail::PutBoth32(pvd + 158, folderSector[""]);
    Detail::PutBoth32(pvd + 166, kIsoSectorBytes);
    pvd[181] = 2;
    pvd[188] = 1;
    uint8_t* terminator = sector(17);
    terminator[0] = 255;
    std::memcpy(terminator + 1, "CD001", 5);
    terminator[6] = 1;

    for (const std::string& folder : folders) {
        const size_t slash = folder.rfind('/');
        const std::string parent = folder.empty() ? "" : slash == std::string::npos ? "" : folder.substr(0, slash);
        uint8_t* at = sector(folderSector[folder]);
        uint32_t offset = 0;
        offset += Detail::PutRecord(at + offset, std::string_view("\0", 1), folderSector[folder], kIsoSectorBytes, true,
                                    kXaAttributesDirectory);
        offset += Detail::PutRecord(at + offset, std::string_view("\1", 1), folderSector[parent], kIsoSectorBytes, true,
                                    kXaAttributesDirectory);
        // Records in name order: subfolders and files together.
        std::map<std::string, std::function<uint32_t(uint8_t*)>> records;
        for (const std::string& child : folders) {
            if (child.empty() || child == folder) continue;
            const size_t cut = child.rfind('/');
            const std::string childParent = cut == std::string::npos ? "" : child.substr(0, cut);
            if (childParent != folder) continue;
            const std::string name = cut == std::string::npos ? child : child.substr(cut + 1);
            const uint32_t extent = folderSector[child];
            records[name] = [name, extent](uint8_t* p) {
                return Detail::PutRecord(p, name, extent, kIsoSectorBytes, true, kXaAttributesDirectory);
            };
        }
        for (const SyntheticFile* file : filesIn[folder]) {
            const size_t cut = file->path.rfind('/');
            const std::string name = (cut == std::string::npos ? file->path : file->path.substr(cut + 1)) + ";1";
            const uint32_t extent = placed[file].first, size = placed[file].second;
            const uint16_t xa = file->raw.empty() ? kXaAttributesForm1 : kXaAttributesInterleaved;
            // A name given twice (a duplicate-path fixture) keeps both records.
            std::string key = name;
            while (records.count(key)) key += '\x01';
            records[key] = [name, extent, size, xa](uint8_t* p) {
                return Detail::PutRecord(p, name, extent, size, false, xa);
            };
        }
        for (const auto& [name, put] : records) offset += put(at + offset);
    }
    for (const SyntheticFile& file : files) {
        if (!file.raw.empty()) continue;
        std::memcpy(sector(placed[&file].first), file.data.data(), file.data.size());
    }
    return WrapIsoToBin(iso, runs);
}

// The CUE sheet of one MODE2/2352 track in binName.
inline std::string CueSheetFor(std::string_view binName) {
    return "FILE \"" + std::string(binName) + "\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n";
}

// Runs a tool with its output appended to log; true on exit code 0.
inline bool RunTool(const std::vector<std::string>& arguments, const std::filesystem::path& log) {
    Core::Result<int32_t> result = Core::RunProcess(arguments, log);
    return result && *result == 0;
}

// An ISO 9660 image of the folder tree, with CD-XA directory records and unrelocated
// deep folders. Names should be upper case 8.3 to come through unchanged.
inline bool MakeIsoWithGenisoimage(const std::filesystem::path& tree, const std::filesystem::path& iso,
                                   std::string_view label, const std::filesystem::path& log) {
    return RunTool({"genisoimage", "-quiet", "-XA", "-D", "-iso-level", "2", "-V", std::string(label), "-o",
                    iso.string(), tree.string()},
                   log);
}

// Calls visit(path, record) for every file and folder record of an ISO image.
inline void ForEachIsoRecord(std::string& iso, const std::function<void(const std::string&, uint8_t*)>& visit) {
    auto* bytes = reinterpret_cast<uint8_t*>(iso.data());
    const uint8_t* root = bytes + 16 * kIsoSectorBytes + 156;
    std::function<void(uint32_t, uint32_t, const std::string&)> walk = [&](uint32_t extent, uint32_t size,
                                                                            const std::string& prefix) {
        uint32_t offset = 0;
        while (offset < size) {
            uint8_t* record = bytes + size_t{extent} * kIsoSectorBytes + offset;
            if (record[0] == 0) {
                offset = (offset / kIsoSectorBytes + 1) * kIsoSectorBytes;
                continue;
            }
            const std::string_view name(reinterpret_cast<const char*>(record + 33), record[32]);
            if (!(name.size() == 1 && (name[0] == '\0' || name[0] == '\1'))) {
                const std::string path = prefix + std::string(name.substr(0, name.find(';')));
                visit(path, record);
                if (record[25] & 2) walk(Detail::Le32(record + 2), Detail::Le32(record + 10), path + "/");
            }
            offset += record[0];
        }
    };
    walk(Detail::Le32(root + 2), Detail::Le32(root + 10), "");
}

// Sets the interleaved CD-XA attribute on the named files (their records must carry
// XA system use, as genisoimage -XA writes them) and returns their start sectors.
inline std::map<std::string, uint32_t> MarkInterleaved(std::string& iso, const std::set<std::string>& paths) {
    std::map<std::string, uint32_t> starts;
    ForEachIsoRecord(iso, [&](const std::string& path, uint8_t* record) {
        if (!paths.count(path)) return;
        const uint32_t nameLength = record[32];
        uint8_t* su = record + 33 + nameLength + (nameLength % 2 == 0 ? 1 : 0);
        if (record[0] < 33 + nameLength + 14 || su[6] != 'X' || su[7] != 'A') return;
        su[4] = static_cast<uint8_t>(kXaAttributesInterleaved >> 8);
        su[5] = static_cast<uint8_t>(kXaAttributesInterleaved);
        starts[path] = Detail::Le32(record + 2);
    });
    return starts;
}

// The CHD of a CUE sheet with chdman's default CD codecs (or the given one).
inline bool MakeChd(const std::filesystem::path& cue, const std::filesystem::path& chd,
                    const std::filesystem::path& log, std::string_view codec = {}) {
    std::vector<std::string> arguments{"chdman", "createcd", "-f", "-i", cue.string(), "-o", chd.string()};
    if (!codec.empty()) {
        arguments.emplace_back("-c");
        arguments.emplace_back(codec);
    }
    return RunTool(arguments, log);
}

}  // namespace OV::Test
