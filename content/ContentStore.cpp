#include "content/ContentStore.h"

#include "content/SafePath.h"
#include "core/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>

namespace OV::Content {

using Core::LogFormat;
using Core::LogLevel;
using Core::MakeError;
using Core::Result;
using Core::Status;

namespace {

std::unique_ptr<ContentStore>& Slot() {
    static std::unique_ptr<ContentStore> slot;
    return slot;
}

bool ParseU32(std::string_view text, uint32_t& value) {
    if (text.empty()) return false;
    uint64_t result = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        result = result * 10 + static_cast<uint64_t>(c - '0');
        if (result > UINT32_MAX) return false;
    }
    value = static_cast<uint32_t>(result);
    return true;
}

// The file's name relative to <root>/disc, or empty when it would leave that folder.
std::string RelativeFileName(const ContentEntry& entry) {
    std::string name = entry.path;
    if (entry.form != "raw") name += "." + entry.form;
    return IsSafeRelativePath(name) ? name : std::string();
}

}  // namespace

ContentStore* InstalledContentStore() { return Slot().get(); }

const ContentEntry* ContentStore::FindByPath(std::string_view path) const {
    for (const ContentEntry& entry : entries_)
        if (entry.path == path) return &entry;
    return nullptr;
}

const ContentEntry* ContentStore::FindBySector(uint32_t sector) const {
    auto after = std::upper_bound(entries_.begin(), entries_.end(), sector,
                                  [](uint32_t s, const ContentEntry& entry) { return s < entry.sector; });
    if (after == entries_.begin()) return nullptr;
    const ContentEntry& candidate = *(after - 1);
    return candidate.ContainsSector(sector) ? &candidate : nullptr;
}

std::filesystem::path ContentStore::FilePath(const ContentEntry& entry) const {
    const std::string name = RelativeFileName(entry);
    if (name.empty()) return {};
    return root_ / "disc" / std::filesystem::path(name);
}

bool ContentStore::ReadBytes(const ContentEntry& entry, uint64_t offset, std::span<uint8_t> destination) const {
    const std::filesystem::path path = FilePath(entry);
    if (path.empty()) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(static_cast<std::streamoff>(offset));
    if (!in) return false;
    in.read(reinterpret_cast<char*>(destination.data()), static_cast<std::streamsize>(destination.size()));
    return static_cast<size_t>(in.gcount()) == destination.size();
}

Result<std::vector<uint8_t>> ContentStore::ReadFile(const ContentEntry& entry) const {
    const std::filesystem::path path = FilePath(entry);
    if (path.empty()) return MakeError(fmt::format("unsafe path in {}: '{}'", (root_ / "files.tsv").string(), entry.path));
    std::vector<uint8_t> bytes(entry.size, 0);
    if (!ReadBytes(entry, 0, bytes)) return MakeError("cannot read " + path.string());
    return bytes;
}

Status LoadContentStore(const std::filesystem::path& dataFolder) {
    const std::filesystem::path manifest = dataFolder / "files.tsv";
    std::ifstream in(manifest);
    if (!in)
        return MakeError("no extracted data at " + manifest.string() + " (run OV.Extract extract <disc> <dir>)");
    auto store = std::make_unique<ContentStore>();
    store->root_ = dataFolder;
    std::string line;
    std::getline(in, line);  // the header line, whatever it holds
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t tab1 = line.find('\t');
        const size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        const size_t tab3 = tab2 == std::string::npos ? tab2 : line.find('\t', tab2 + 1);
        ContentEntry entry;
        if (tab3 == std::string::npos || !ParseU32(std::string_view(line).substr(0, tab1), entry.sector) ||
            !ParseU32(std::string_view(line).substr(tab1 + 1, tab2 - tab1 - 1), entry.size))
            return MakeError("bad line in " + manifest.string() + ": " + line);
        entry.form = line.substr(tab2 + 1, tab3 - tab2 - 1);
        entry.path = line.substr(tab3 + 1);
        store->entries_.push_back(std::move(entry));
    }
    std::sort(store->entries_.begin(), store->entries_.end(),
              [](const ContentEntry& a, const ContentEntry& b) { return a.sector < b.sector; });
    LogFormat(LogLevel::Info, "content", "extracted data: {} files from {}", store->entries_.size(), dataFolder.string());
    Slot() = std::move(store);
    return {};
}

void UninstallContentStore() { Slot().reset(); }

ScopedContentStore::ScopedContentStore() : kept_(std::move(Slot())), armed_(true) {}

ScopedContentStore::~ScopedContentStore() { Restore(); }

void ScopedContentStore::Restore() {
    if (!armed_) return;
    Slot() = std::move(kept_);
    armed_ = false;
}

}  // namespace OV::Content
