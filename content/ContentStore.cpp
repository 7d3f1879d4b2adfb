/*
 * Loads the manifest of an extracted data folder into an index and reads file bytes through it.
 * LoadContentStore parses and sorts the rows, then moves the finished store into one process-wide
 * slot, which owns it. Lookups hand out pointers into that store, so they die with it. A read
 * turns an entry into a path under the root, refuses a path that could leave the folder, and opens
 * the file anew for that one call. Entry paths are checked when a file is read, not when the
 * manifest is loaded.
 */
#include "content/ContentStore.h"

#include "content/SafePath.h"
#include "core/AtomicFile.h"
#include "core/Log.h"
#include "core/PathText.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Accepts decimal digits alone: no sign, space or empty text. The range test runs after each
// digit, so the 64-bit sum cannot wrap however long the text is: "4294967295" passes and
// "4294967296" fails at its last digit. On failure value keeps what it held.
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

// A manifest of a few thousand rows takes well under a megabyte; the bound only stops
// a file that is no manifest from being read into memory whole.
constexpr uint64_t kMaxManifestBytes = 64u << 20;

// A read-only descriptor of a regular file, closed with the object. Opened without
// blocking, so that a FIFO or device planted in the data folder is refused, not waited on.
class RegularFile {
public:
    // Opening also fills size_, so later bounds checks use the size of the very file that is held
    // open. On failure fd_ stays -1 and cause_ holds the reason, which callers place after their
    // own "cannot read" text.
    explicit RegularFile(const std::filesystem::path& path) {
        Core::ReadFileOutcome refusal = Core::ReadFileOutcome::Ok;
        Result<Core::UniqueFd> opened = Core::OpenRegularFile(path, &refusal, &size_);
        if (opened) {
            fd_ = opened->Release();
            return;
        }
        missing_ = refusal == Core::ReadFileOutcome::Missing;
        cause_ = opened.ErrorText();
        std::error_code error;
        if (missing_) cause_ = "it is missing";
        if (refusal == Core::ReadFileOutcome::NotRegular)
            cause_ = std::filesystem::is_directory(path, error) ? "it is a folder" : "it is not a regular file";
    }
    ~RegularFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    bool Ok() const { return fd_ >= 0; }
    bool Missing() const { return missing_; }
    const std::string& Cause() const { return cause_; }
    uint64_t Size() const { return size_; }

    // Reads exactly destination.size() bytes at offset.
    Status ReadAt(uint64_t offset, std::span<uint8_t> destination, const std::filesystem::path& path) const {
        // One pread may return fewer bytes than asked, so the loop continues from done until the
        // span is full. An empty span succeeds without touching the file. After an error the front
        // of the span may already be overwritten.
        size_t done = 0;
        while (done < destination.size()) {
            const ssize_t n = ::pread(fd_, destination.data() + done, destination.size() - done,
                                      static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return MakeError(fmt::format("cannot read {}: {}", Core::EscapeOutsideText(path.string()), std::strerror(errno)));
            if (n == 0) return MakeError(fmt::format("cannot read {}: it shrank while being read", Core::EscapeOutsideText(path.string())));
            done += static_cast<size_t>(n);
        }
        return {};
    }

private:
    int fd_ = -1;
    bool missing_ = false;
    std::string cause_;
    uint64_t size_ = 0;
};

// The file's name relative to <root>/disc, or empty when it would leave that folder.
std::string RelativeFileName(const ContentEntry& entry) {
    std::string name = entry.path;
    // The form is joined on before the check, so a form holding separators is judged together with
    // the path. A path "A/B.XA" with form "stream" becomes "A/B.XA.stream".
    if (entry.form != "raw") name += "." + entry.form;
    return IsSafeRelativePath(name) ? name : std::string();
}

}  // namespace

// The pointer is borrowed: the slot keeps ownership, and a later load or uninstall frees the store
// behind it.
ContentStore* InstalledContentStore() { return Slot().get(); }

const ContentEntry* ContentStore::FindByPath(std::string_view path) const {
    // The entries are ordered by sector and not by path, hence the linear scan. Among duplicate
    // paths the one at the lowest sector wins, then the smallest.
    for (const ContentEntry& entry : entries_)
        if (entry.path == path) return &entry;
    return nullptr;
}

const ContentEntry* ContentStore::FindBySector(uint32_t sector) const {
    // Empty files take no part: one shares its sector with the next file's data.
    auto after = std::upper_bound(withData_.begin(), withData_.end(), sector,
                                  [this](uint32_t s, size_t index) { return s < entries_[index].sector; });
    // The search stops at the first entry starting after the sector, so the one before it is the
    // last that starts at or before it. Only that entry is tested. With 5000 bytes at sector 100
    // it covers three sectors: 102 finds it, 103 gives null.
    if (after == withData_.begin()) return nullptr;
    const ContentEntry& candidate = entries_[*(after - 1)];
    return candidate.ContainsSector(sector) ? &candidate : nullptr;
}

std::filesystem::path ContentStore::FilePath(const ContentEntry& entry) const {
    const std::string name = RelativeFileName(entry);
    if (name.empty()) return {};
    return root_ / "disc" / std::filesystem::path(name);
}

namespace {

// A row whose path would leave the data folder: named as files.tsv gives it.
std::string UnsafePathText(const std::filesystem::path& root, const ContentEntry& entry) {
    return fmt::format("unsafe path in {}: '{}'", (root / "files.tsv").string(), Core::EscapeOutsideText(entry.path));
}

}  // namespace

Status ContentStore::ReadBytes(const ContentEntry& entry, uint64_t offset, std::span<uint8_t> destination) const {
    const std::filesystem::path path = FilePath(entry);
    if (path.empty()) return MakeError(UnsafePathText(root_, entry));
    const RegularFile file(path);
    if (!file.Ok())
        return MakeError(fmt::format("cannot read {}: {}", Core::EscapeOutsideText(path.string()), file.Cause()));
    // The bound is the size on disk, not entry.size. The offset is compared first so that the
    // subtraction cannot wrap: in a 100-byte file, 20 bytes at 90 are refused because only 10 are
    // left.
    if (offset > file.Size() || destination.size() > file.Size() - offset)
        return MakeError(fmt::format("cannot read {}: it holds {} bytes, the read needs {} at {}",
                                     Core::EscapeOutsideText(path.string()), file.Size(), destination.size(), offset));
    return file.ReadAt(offset, destination, path);
}

Result<std::vector<uint8_t>> ContentStore::ReadFile(const ContentEntry& entry) const {
    const std::filesystem::path path = FilePath(entry);
    if (path.empty()) return MakeError(UnsafePathText(root_, entry));
    // The file is asked before the buffer is sized: a damaged row must not ask for gigabytes.
    const RegularFile file(path);
    if (!file.Ok())
        return MakeError(fmt::format("cannot read {}: {}", Core::EscapeOutsideText(path.string()), file.Cause()));
    // A longer file is accepted, and only its first entry.size bytes are returned.
    if (file.Size() < entry.size)
        return MakeError(fmt::format("cannot read {}: it holds {} bytes, files.tsv lists {}",
                                     Core::EscapeOutsideText(path.string()), file.Size(), entry.size));
    std::vector<uint8_t> bytes(entry.size, 0);
    if (Status read = file.ReadAt(0, bytes, path); !read) return std::move(read).TakeError();
    return bytes;
}

Status LoadContentStore(const std::filesystem::path& dataFolder) {
    const std::filesystem::path manifest = dataFolder / "files.tsv";
    std::error_code error;
    if (std::filesystem::exists(dataFolder, error) && !std::filesystem::is_directory(dataFolder, error))
        return MakeError("the data folder " + dataFolder.string() +
                         " is a file, not a folder (run OV.Extract extract <disc> <dir>)");
    const RegularFile file(manifest);
    if (!file.Ok() && file.Missing())
        return MakeError("no extracted data at " + manifest.string() + " (run OV.Extract extract <disc> <dir>)");
    if (!file.Ok()) return MakeError(fmt::format("cannot read {}: {}", manifest.string(), file.Cause()));
    if (file.Size() > kMaxManifestBytes)
        return MakeError(fmt::format("cannot read {}: it is larger than {} MiB", manifest.string(), kMaxManifestBytes >> 20));
    std::string text(file.Size(), '\0');
    if (Status read = file.ReadAt(0, std::span(reinterpret_cast<uint8_t*>(text.data()), text.size()), manifest); !read)
        return read;

    // The new store is filled apart from the slot. A bad row returns early and frees it, leaving
    // the installed store untouched.
    auto store = std::make_unique<ContentStore>();
    store->root_ = dataFolder;
    // Lines end at LF; the first is the header, whatever it holds.
    size_t at = text.find('\n');
    at = at == std::string::npos ? text.size() : at + 1;
    while (at < text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A tab that is not found carries npos forward, so testing tab3 alone proves all three
        // exist before the substr calls use them. The columns are sector, size, form and path. The
        // path takes the rest of the line, further tabs included. A blank line has no tabs and
        // fails the load.
        const size_t tab1 = line.find('\t');
        const size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        const size_t tab3 = tab2 == std::string::npos ? tab2 : line.find('\t', tab2 + 1);
        ContentEntry entry;
        if (tab3 == std::string::npos || !ParseU32(std::string_view(line).substr(0, tab1), entry.sector) ||
            !ParseU32(std::string_view(line).substr(tab1 + 1, tab2 - tab1 - 1), entry.size))
            return MakeError("bad line in " + manifest.string() + ": " + Core::EscapeOutsideText(line));
        entry.form = line.substr(tab2 + 1, tab3 - tab2 - 1);
        entry.path = line.substr(tab3 + 1);
        store->entries_.push_back(std::move(entry));
    }
    // Sorted by sector and size, rows keeping their order otherwise, so that every load
    // of one manifest answers every lookup alike.
    std::stable_sort(store->entries_.begin(), store->entries_.end(), [](const ContentEntry& a, const ContentEntry& b) {
        return a.sector != b.sector ? a.sector < b.sector : a.size < b.size;
    });
    // These are positions in entries_, so they can be collected only after the sort. They inherit
    // its order, which the binary search in FindBySector depends on.
    for (size_t i = 0; i < store->entries_.size(); ++i)
        if (store->entries_[i].size > 0) store->withData_.push_back(i);
    LogFormat(LogLevel::Info, "content", "extracted data: {} files from {}", store->entries_.size(), dataFolder.string());
    // The move frees the previous store, and with it every entry pointer obtained from it.
    Slot() = std::move(store);
    return {};
}

void UninstallContentStore() { Slot().reset(); }

// Moving from the slot leaves it null, so the scope begins with no store installed.
ScopedContentStore::ScopedContentStore() : kept_(std::move(Slot())), armed_(true) {}

ScopedContentStore::~ScopedContentStore() { Restore(); }

void ScopedContentStore::Restore() {
    // Restoring by hand disarms the destructor. Without the flag, the second run would move the
    // now empty kept_ into the slot and free the store just put back.
    if (!armed_) return;
    Slot() = std::move(kept_);
    armed_ = false;
}

}  // namespace OV::Content
