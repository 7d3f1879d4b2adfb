#include "content/DiscRead.h"

#include "content/ContentStore.h"
#include "core/CrashHandler.h"
#include "core/Log.h"
#include "core/PathText.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <unordered_set>
#include <utility>

namespace OV::Content {

using Core::LogFormat;
using Core::LogLevel;

namespace {

constexpr uint64_t kSectorBytes = 2048;

// Paths of the files that served at least one read; only the log level depends on it.
std::unique_ptr<std::unordered_set<std::string>>& ReadFileSet() {
    static std::unique_ptr<std::unordered_set<std::string>> set;
    if (!set) set = std::make_unique<std::unordered_set<std::string>>();
    return set;
}

// Why the last failed read failed, until it is taken.
std::string g_LastReadFailure;

}  // namespace

std::string TakeDiscReadFailure() { return std::exchange(g_LastReadFailure, {}); }

void LogDiscRead(std::string_view path, uint32_t sector, uint32_t bytes, std::string_view form, bool firstRead) {
    LogFormat(firstRead ? LogLevel::Info : LogLevel::Debug, "content", "disc read: {} (sector {}, {} bytes, {})", path,
              sector, bytes, form);
}

void DestroyReadFileSet() { ReadFileSet().reset(); }

int32_t ReadDiscSectors(int32_t first, uint32_t count, void* destination) {
    const ContentStore* store = InstalledContentStore();
    if (!store) return 0;
    if (count == 0) return 1;
    uint64_t sector = static_cast<uint32_t>(first);
    uint64_t remaining = count;
    auto* out = static_cast<uint8_t*>(destination);
    while (true) {
        const ContentEntry* entry = sector <= UINT32_MAX ? store->FindBySector(static_cast<uint32_t>(sector)) : nullptr;
        if (!entry) break;
        const uint64_t offset = (sector - entry->sector) * kSectorBytes;
        const uint64_t span = (entry->sector + entry->SectorCount() - sector) * kSectorBytes;
        const uint64_t n = std::min(span, remaining);
        const uint64_t present = std::min<uint64_t>(entry->size > offset ? entry->size - offset : 0, n);
        if (present > 0) {
            if (Core::Status read = store->ReadBytes(*entry, offset, std::span<uint8_t>(out, present)); !read) {
                LogFormat(LogLevel::Error, "content", "read failed: {} at {} ({} bytes): {}", Core::EscapeOutsideText(entry->path), offset, present,
                          read.ErrorText());
                g_LastReadFailure = read.ErrorText();
                return 0;
            }
        }
        std::memset(out + present, 0, n - present);
        const bool firstRead = ReadFileSet()->insert(entry->path).second;
        LogDiscRead(entry->path, static_cast<uint32_t>(sector), static_cast<uint32_t>(n), entry->form, firstRead);
        sector += n / kSectorBytes;
        if (n == remaining) return 1;
        remaining -= n;
        out += n;
    }
    LogFormat(LogLevel::Error, "content", "no extracted file holds sector {} (read of {} bytes at sector {})", sector,
              count, first);
    Core::LogStackTrace("bad disc read");
    std::memset(out, 0, remaining);
    return 0;
}

}  // namespace OV::Content
