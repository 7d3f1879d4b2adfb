#pragma once
// Large synthetic Mode 2 disc images with files at chosen sectors, written straight to
// disk: only the volume's own sectors and the files' sectors are written, every gap
// between them stays a hole of the sparse file, so an image of hundreds of megabytes
// costs a few of them. The tree is ISO 9660 with CD-XA attributes, as BuildRawDisc
// writes it (interleaved files given as whole raw sectors carry the interleaved
// attribute). The same layout always gives the same bytes.
// Needs ov_content (sector encoding) in the program that includes it.

#include "content/CdSector.h"
#include "core/Result.h"
#include "support/SyntheticDisc.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace OV::Test {

struct PlacedFile {
    std::string path;              // upper case, "/" separators, no version: "MAP/ZONE001.ZND"
    uint32_t sector = 0;           // first sector; 0 = the builder places it in the first free run
    std::string data;              // Form 1 bytes (when raw is empty)
    std::vector<std::string> raw;  // interleaved Form 2: whole 2,352-byte sectors (XA, movie)
};

struct SparseDiscLayout {
    std::string label;
    std::vector<PlacedFile> files;
};

namespace Detail {

// One directory record to be written: name with version (files) or bare (folders).
struct SparseRecord {
    std::string name;
    const PlacedFile* file = nullptr;  // null for a subfolder
    std::string folder;                // the subfolder's path when file is null
};

inline std::string ParentOf(const std::string& path) {
    const size_t cut = path.rfind('/');
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

inline std::string LeafOf(const std::string& path) {
    const size_t cut = path.rfind('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Sectors a directory needs: records never cross a sector boundary.
inline uint32_t DirectorySectors(const std::vector<SparseRecord>& records) {
    uint32_t sectors = 1, used = RecordLength(std::string_view("\0", 1)) + RecordLength(std::string_view("\1", 1));
    for (const SparseRecord& record : records) {
        const uint32_t length = RecordLength(record.name);
        if (used + length > kIsoSectorBytes) {
            ++sectors;
            used = 0;
        }
        used += length;
    }
    return sectors;
}

inline uint32_t FileSectors(const PlacedFile& file) {
    if (!file.raw.empty()) return static_cast<uint32_t>(file.raw.size());
    return std::max<uint32_t>(1, SectorsOf(file.data.size()));
}

inline uint32_t FileBytes(const PlacedFile& file) {
    return file.raw.empty() ? static_cast<uint32_t>(file.data.size())
                            : static_cast<uint32_t>(file.raw.size() * kIsoSectorBytes);
}

// Where everything of a layout goes (pointers into the layout).
struct SparsePlan {
    std::map<std::string, std::map<std::string, SparseRecord>> recordsOf;  // folder -> records by name
    std::map<std::string, std::pair<uint32_t, uint32_t>> folderExtent;     // first sector, sectors
    std::map<uint32_t, const PlacedFile*> byStart;
    std::map<const PlacedFile*, uint32_t> startOf;
    uint32_t totalSectors = 0;
};

inline Core::Result<SparsePlan> PlanSparseDisc(const SparseDiscLayout& layout) {
    // The folder tree and each folder's records in name order.
    std::set<std::string> folders{""};
    std::set<std::string> paths;
    for (const PlacedFile& file : layout.files) {
        if (file.path.empty() || file.path.front() == '/' || file.path.back() == '/' ||
            file.path.find("//") != std::string::npos)
            return Core::MakeError(fmt::format("synthetic disc: bad file path \"{}\"", file.path));
        if (!paths.insert(file.path).second)
            return Core::MakeError(fmt::format("synthetic disc: \"{}\" is given twice", file.path));
        if (Detail::LeafOf(file.path).size() + 2 > 200)
            return Core::MakeError(fmt::format("synthetic disc: the name of \"{}\" is too long", file.path));
        if (file.data.size() > 0x7FFFFFFF || file.raw.size() > 0x3FFFF)
            return Core::MakeError(fmt::format("synthetic disc: \"{}\" is too large", file.path));
        for (const std::string& sector : file.raw)
            if (sector.size() != kRawDiscSectorBytes)
                return Core::MakeError(fmt::format("synthetic disc: a raw sector of \"{}\" is {} bytes, not {}",
                                                   file.path, sector.size(), kRawDiscSectorBytes));
        for (std::string folder = Detail::ParentOf(file.path); !folder.empty(); folder = Detail::ParentOf(folder))
            folders.insert(folder);
    }
    SparsePlan plan;
    auto& recordsOf = plan.recordsOf;
    for (const std::string& folder : folders) {
        recordsOf[folder];
        if (folder.empty()) continue;
        if (paths.count(folder))
            return Core::MakeError(fmt::format("synthetic disc: \"{}\" is both a file and a folder", folder));
        const std::string leaf = Detail::LeafOf(folder);
        recordsOf[Detail::ParentOf(folder)][leaf] = SparseRecord{leaf, nullptr, folder};
    }
    for (const PlacedFile& file : layout.files) {
        const std::string name = Detail::LeafOf(file.path) + ";1";
        recordsOf[Detail::ParentOf(file.path)][name] = SparseRecord{name, &file, {}};
    }

    // The volume's own sectors: 16 system sectors, the descriptors, then the folders.
    auto& folderExtent = plan.folderExtent;
    uint32_t volumeEnd = 18;
    for (const auto& [folder, records] : recordsOf) {
        std::vector<SparseRecord> list;
        for (const auto& [name, record] : records) list.push_back(record);
        const uint32_t sectors = Detail::DirectorySectors(list);
        folderExtent[folder] = {volumeEnd, sectors};
        volumeEnd += sectors;
    }

    // Files at their chosen sectors first, then the others in the first free run.
    auto& byStart = plan.byStart;
    auto& startOf = plan.startOf;
    auto overlapping = [&](uint32_t start, uint32_t sectors) -> const PlacedFile* {
        auto next = byStart.lower_bound(start);
        if (next != byStart.end() && next->first < uint64_t{start} + sectors) return next->second;
        if (next != byStart.begin()) {
            auto before = std::prev(next);
            if (uint64_t{before->first} + Detail::FileSectors(*before->second) > start) return before->second;
        }
        return nullptr;
    };
    for (const PlacedFile& file : layout.files) {
        if (file.sector == 0) continue;
        if (file.sector < volumeEnd)
            return Core::MakeError(fmt::format(
                "synthetic disc: \"{}\" at sector {} lies in the volume's own sectors (below {})", file.path,
                file.sector, volumeEnd));
        if (uint64_t{file.sector} + Detail::FileSectors(file) > 0xFFFFFFFFu)
            return Core::MakeError(fmt::format("synthetic disc: \"{}\" ends past the last sector", file.path));
        if (const PlacedFile* other = overlapping(file.sector, Detail::FileSectors(file)))
            return Core::MakeError(fmt::format("synthetic disc: \"{}\" at sector {} overlaps \"{}\" at sector {}",
                                               file.path, file.sector, other->path, startOf[other]));
        byStart[file.sector] = &file;
        startOf[&file] = file.sector;
    }
    for (const PlacedFile& file : layout.files) {
        if (file.sector != 0) continue;
        const uint32_t sectors = Detail::FileSectors(file);
        uint32_t start = volumeEnd;
        for (const auto& [at, other] : byStart) {
            if (uint64_t{start} + sectors <= at) break;
            start = std::max(start, at + Detail::FileSectors(*other));
        }
        byStart[start] = &file;
        startOf[&file] = start;
    }
    plan.totalSectors = volumeEnd;
    for (const auto& [at, file] : byStart) plan.totalSectors = std::max(plan.totalSectors, at + FileSectors(*file));
    return plan;
}

}  // namespace Detail

// The first sector of every file of the layout, as WriteSparseDisc places them.
inline Core::Result<std::map<std::string, uint32_t>> SparseDiscPlacement(const SparseDiscLayout& layout) {
    Core::Result<Detail::SparsePlan> plan = Detail::PlanSparseDisc(layout);
    if (!plan) return std::move(plan).TakeError();
    std::map<std::string, uint32_t> sectors;
    for (const auto& [file, start] : plan->startOf) sectors[file->path] = start;
    return sectors;
}

// Writes the raw image `bin` as a sparse file (gaps are holes, never held in memory) and its CUE
// sheet; deterministic; refuses overlapping files or a file below the volume's own sectors.
inline Core::Status WriteSparseDisc(const SparseDiscLayout& layout, const std::filesystem::path& bin,
                                    const std::filesystem::path& cue) {
    Core::Result<Detail::SparsePlan> planned = Detail::PlanSparseDisc(layout);
    if (!planned) return std::move(planned).TakeError();
    const Detail::SparsePlan& plan = *planned;
    const auto& folderExtent = plan.folderExtent;
    const auto& byStart = plan.byStart;
    const uint32_t totalSectors = plan.totalSectors;

    std::error_code error;
    if (!bin.parent_path().empty()) std::filesystem::create_directories(bin.parent_path(), error);
    std::ofstream out(bin, std::ios::binary | std::ios::trunc);
    if (!out) return Core::MakeError(fmt::format("synthetic disc: cannot write {}", bin.string()));
    uint8_t raw[kRawDiscSectorBytes];
    auto putForm1 = [&](uint32_t lba, const uint8_t* data, uint8_t submode) {
        Content::EncodeMode2Form1Sector(lba, submode, std::span<const uint8_t, 2048>(data, 2048),
                                        std::span<uint8_t, kRawDiscSectorBytes>(raw, kRawDiscSectorBytes));
        out.seekp(static_cast<std::streamoff>(lba) * kRawDiscSectorBytes);
        out.write(reinterpret_cast<const char*>(raw), kRawDiscSectorBytes);
    };

    // Descriptors.
    uint8_t block[kIsoSectorBytes] = {};
    block[0] = 1;
    std::memcpy(block + 1, "CD001", 5);
    block[6] = 1;
    std::memset(block + 40, ' ', 32);
    std::memcpy(block + 40, layout.label.data(), std::min<size_t>(layout.label.size(), 32));
    Detail::PutBoth32(block + 80, totalSectors);
    Detail::PutBoth16(block + 120, 1);
    Detail::PutBoth16(block + 124, 1);
    Detail::PutBoth16(block + 128, kIsoSectorBytes);
    block[156] = 34;  // the root's record, without system use
    Detail::PutBoth32(block + 158, folderExtent.at("").first);
    Detail::PutBoth32(block + 166, folderExtent.at("").second * kIsoSectorBytes);
    block[181] = 2;
    Detail::PutBoth16(block + 184, 1);
    block[188] = 1;
    block[881] = 1;
    std::memcpy(block + 1024, "CD-XA001", 8);
    putForm1(16, block, 0x08);
    std::memset(block, 0, sizeof block);
    block[0] = 255;
    std::memcpy(block + 1, "CD001", 5);
    block[6] = 1;
    putForm1(17, block, 0x89);

    // Folders.
    for (const auto& [folder, records] : plan.recordsOf) {
        const auto [extent, sectors] = folderExtent.at(folder);
        // Every folder holds at least its own and its parent's records.
        if (sectors == 0) return Core::MakeError("sparse disc: folder '" + std::string(folder) + "' has no sector");
        const auto parent = folderExtent.at(Detail::ParentOf(folder));
        std::vector<uint8_t> bytes(size_t{sectors} * kIsoSectorBytes, 0);
        uint32_t offset = 0;
        offset += Detail::PutRecord(bytes.data(), std::string_view("\0", 1), extent, sectors * kIsoSectorBytes, true,
                                    kXaAttributesDirectory);
        offset += Detail::PutRecord(bytes.data() + offset, std::string_view("\1", 1), parent.first,
                                    parent.second * kIsoSectorBytes, true, kXaAttributesDirectory);
        for (const auto& [name, record] : records) {
            const uint32_t length = Detail::RecordLength(record.name);
            if (offset % kIsoSectorBytes + length > kIsoSectorBytes) offset = (offset / kIsoSectorBytes + 1) * kIsoSectorBytes;
            if (record.file == nullptr) {
                const auto child = folderExtent.at(record.folder);
                Detail::PutRecord(bytes.data() + offset, record.name, child.first, child.second * kIsoSectorBytes, true,
                                  kXaAttributesDirectory);
            } else {
                Detail::PutRecord(bytes.data() + offset, record.name, plan.startOf.at(record.file),
                                  Detail::FileBytes(*record.file), false,
                                  record.file->raw.empty() ? kXaAttributesForm1 : kXaAttributesInterleaved);
            }
            offset += length;
        }
        for (uint32_t s = 0; s < sectors; ++s)
            putForm1(extent + s, bytes.data() + size_t{s} * kIsoSectorBytes, s + 1 == sectors ? 0x89 : 0x08);
    }

    // Files: Form 1 data with end-of-file on the last sector; raw sectors as given, at their address.
    for (const auto& [start, file] : byStart) {
        if (!file->raw.empty()) {
            for (size_t i = 0; i < file->raw.size(); ++i) {
                std::memcpy(raw, file->raw[i].data(), kRawDiscSectorBytes);
                Content::WriteSectorAddress(raw + 12, static_cast<uint32_t>(start + i));
                out.seekp(static_cast<std::streamoff>(start + i) * kRawDiscSectorBytes);
                out.write(reinterpret_cast<const char*>(raw), kRawDiscSectorBytes);
            }
            continue;
        }
        const uint32_t sectors = Detail::FileSectors(*file);
        for (uint32_t s = 0; s < sectors; ++s) {
            std::memset(block, 0, sizeof block);
            const size_t from = size_t{s} * kIsoSectorBytes;
            if (from < file->data.size())
                std::memcpy(block, file->data.data() + from, std::min<size_t>(kIsoSectorBytes, file->data.size() - from));
            putForm1(start + s, block, s + 1 == sectors ? 0x89 : 0x08);
        }
    }
    out.close();
    if (!out) return Core::MakeError(fmt::format("synthetic disc: writing {} failed", bin.string()));
    // The gaps up to the end stay holes.
    std::filesystem::resize_file(bin, uint64_t{totalSectors} * kRawDiscSectorBytes, error);
    if (error) return Core::MakeError(fmt::format("synthetic disc: cannot size {}: {}", bin.string(), error.message()));

    std::ofstream sheet(cue, std::ios::binary | std::ios::trunc);
    sheet << CueSheetFor(bin.filename().string());
    sheet.close();
    if (!sheet) return Core::MakeError(fmt::format("synthetic disc: cannot write {}", cue.string()));
    return {};
}

}  // namespace OV::Test
