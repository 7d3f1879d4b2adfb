#include "content/ModuleData.h"
#include "core/ByteOrder.h"

#include "core/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace OV::Content {

namespace {

constexpr const char* kChannel = "content";

uint32_t ReadU32(std::span<const uint8_t> bytes, uint64_t offset) { return Core::ReadU32(bytes.data() + offset); }

// Byte for byte, except that '#' in the pattern matches one decimal digit.
bool MatchesModulePath(std::string_view pattern, std::string_view module) {
    if (pattern.size() != module.size()) return false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '#' ? module[i] < '0' || module[i] > '9' : module[i] != pattern[i]) return false;
    }
    return true;
}

// Whether an LFO selector leads into a waveform that stays inside the owner's data:
// a walk over its 16-bit words that follows (0, 0, n) jumps is usable when it comes
// back to a word it visited (the waveform loops), unusable when it leaves the data.
// Each word has one successor, so a word's outcome is its successor's: outcomes are
// remembered per word, and every word of the data is walked at most once per table.
class SelectorWalker {
public:
    explicit SelectorWalker(const ConsoleAddressRecord& owner)
        : data_(static_cast<const uint8_t*>(owner.nativeObject)),
          size_(owner.consoleSize),
          outcome_(owner.consoleSize / 2, kUnknown) {}

    bool IsUsable(int64_t start) {
        path_.clear();
        uint8_t result = kUnusable;
        for (int64_t p = start;;) {
            if (!Inside(p)) break;
            uint8_t& known = outcome_[static_cast<size_t>(p / 2)];
            if (known == kOnPath) {
                result = kUsable;
                break;
            }
            if (known != kUnknown) {
                result = known;
                break;
            }
            known = kOnPath;
            path_.push_back(static_cast<uint32_t>(p / 2));
            p = Next(p);
        }
        for (uint32_t word : path_) outcome_[word] = result;
        return result == kUsable;
    }

private:
    static constexpr uint8_t kUnknown = 0, kOnPath = 1, kUsable = 2, kUnusable = 3;

    bool Inside(int64_t p) const { return p >= 0 && (p & 1) == 0 && p + 2 <= int64_t{size_}; }
    int16_t Word(int64_t p) const { return static_cast<int16_t>(uint16_t(data_[p] | data_[p + 1] << 8)); }

    // The next word of the walk; a position outside the data when the jump count
    // of a (0, 0, n) triple lies outside it.
    int64_t Next(int64_t p) const {
        if (Word(p) == 0 && Inside(p + 2) && Word(p + 2) == 0) {
            if (!Inside(p + 4)) return -1;
            return p + 2 * int64_t{Word(p + 4)} + 2;
        }
        return p + 2;
    }

    const uint8_t* data_;
    uint32_t size_;
    std::vector<uint8_t> outcome_;
    std::vector<uint32_t> path_;
};

bool IsValidSampleOwner(const PointerTableRecord& row) {
    const ConsoleAddressRecord& owner = *row.sampleDataOwner;
    return owner.module != nullptr && std::string_view(owner.module) == row.module &&
           owner.nativeObject != nullptr && owner.consoleSize > 1 && owner.nativeSize >= owner.consoleSize &&
           (reinterpret_cast<uintptr_t>(owner.nativeObject) & 1) == 0 && (owner.consoleAddress & 1) == 0 &&
           owner.consoleElementSize == 2 && owner.nativeElementSize == 2;
}

}  // namespace

const ModuleAddressSpace* FindModuleAddressSpace(const ModuleList& modules, std::string_view module) {
    for (const ModuleLayout& layout : modules.layouts) {
        if (layout.path != nullptr && MatchesModulePath(layout.path, module)) return &layout.space;
    }
    return nullptr;
}

const std::vector<uint8_t>& ModuleFileCache::Load(std::string_view path) {
    if (auto found = files_.find(path); found != files_.end()) return found->second;
    std::vector<uint8_t> bytes;
    std::string error = "no extracted data";
    if (reader_) {
        auto read = reader_(path);
        if (read) {
            bytes = std::move(read).Value();
            error = "the file is empty";
        } else {
            error = read.ErrorText();
        }
    }
    if (bytes.empty()) {
        Core::LogFormat(Core::LogLevel::Error, kChannel, "module data: {} not extracted: {}", path, error);
        errors_.emplace(std::string(path), std::move(error));
    }
    return files_.emplace(std::string(path), std::move(bytes)).first->second;
}

std::string_view ModuleFileCache::LoadError(std::string_view path) const {
    auto found = errors_.find(path);
    return found == errors_.end() ? std::string_view() : std::string_view(found->second);
}

const std::vector<uint8_t>* ModuleFileCache::Find(std::string_view path) const {
    auto found = files_.find(path);
    return found == files_.end() ? nullptr : &found->second;
}

namespace {

void AddConsoleAddresses(ConsoleAddressMap& map, std::span<const ConsoleAddressRecord> rows) {
    for (const ConsoleAddressRecord& row : rows) {
        if (row.module == nullptr) continue;
        map.byModule[std::string_view(row.module)].push_back(&row);
    }
}

void SortConsoleAddresses(ConsoleAddressMap& map) {
    for (auto& [module, records] : map.byModule) {
        std::stable_sort(records.begin(), records.end(),
                         [](const ConsoleAddressRecord* a, const ConsoleAddressRecord* b) {
                             return a->consoleAddress < b->consoleAddress;
                         });
    }
}

}  // namespace

ConsoleAddressMap BuildConsoleAddressMap(std::span<const ConsoleAddressRecord> rows, std::string_view residentModule) {
    ConsoleAddressMap map;
    map.residentModule = residentModule;
    AddConsoleAddresses(map, rows);
    SortConsoleAddresses(map);
    return map;
}

ConsoleAddressMap BuildConsoleAddressMap(std::span<const ModuleDataSection> sections, std::string_view residentModule) {
    ConsoleAddressMap map;
    map.residentModule = residentModule;
    for (const ModuleDataSection& section : sections) AddConsoleAddresses(map, section.addresses);
    SortConsoleAddresses(map);
    return map;
}

namespace {

struct Resolved {
    const void* native = nullptr;
    const ConsoleAddressRecord* record = nullptr;
};

Resolved Resolve(const ConsoleAddressMap& map, std::string_view module, uint32_t address) {
    auto list = map.byModule.find(module);
    if (list == map.byModule.end()) return {};
    const auto& records = list->second;
    // Only the nearest record at or below the address counts, even where an earlier
    // record's range would cover it.
    auto next = std::upper_bound(records.begin(), records.end(), address,
                                 [](uint32_t a, const ConsoleAddressRecord* r) { return a < r->consoleAddress; });
    if (next == records.begin()) return {};
    const ConsoleAddressRecord& record = **std::prev(next);
    if (record.nativeObject == nullptr) return {};
    if (address == record.consoleAddress) return {record.nativeObject, &record};
    const uint32_t d = address - record.consoleAddress;
    if (d >= record.consoleSize) return {};
    const uint64_t e = record.consoleElementSize;
    const uint64_t f = record.nativeElementSize;
    if (e == 0 || f == 0) return {};
    if (e != f && d % e != 0) return {};
    const uint64_t mapped = f * (d / e) + d % e;
    if (mapped >= record.nativeSize) return {};
    return {static_cast<const uint8_t*>(record.nativeObject) + mapped, &record};
}

Resolved ResolveWithFallback(const ConsoleAddressMap& map, std::string_view module, uint32_t address) {
    Resolved found = Resolve(map, module, address);
    if (found.native == nullptr && !map.residentModule.empty() && module != map.residentModule) {
        found = Resolve(map, map.residentModule, address);
    }
    return found;
}

bool IsFunctionRow(const ConsoleAddressRecord& row) { return row.consoleSize == 0 && row.nativeSize == 0; }

}  // namespace

const void* ResolveConsoleAddress(const ConsoleAddressMap& map, std::string_view module, uint32_t address) {
    return Resolve(map, module, address).native;
}

const void* ResolveConsoleAddressWithFallback(const ConsoleAddressMap& map, std::string_view module,
                                              uint32_t address) {
    return ResolveWithFallback(map, module, address).native;
}

bool CopyModuleData(const ModuleDataRecord& row, std::span<const uint8_t> moduleBytes) {
    if (row.destination == nullptr || row.size > row.capacity) return false;
    if (row.toModuleEnd) {
        if (moduleBytes.empty() || row.sourceOffset > moduleBytes.size() ||
            moduleBytes.size() - row.sourceOffset > row.size) {
            return false;
        }
        const size_t held = moduleBytes.size() - row.sourceOffset;
        std::memcpy(row.destination, moduleBytes.data() + row.sourceOffset, held);
        std::memset(static_cast<uint8_t*>(row.destination) + held, 0, row.size - held);
        return true;
    }
    if (uint64_t{row.sourceOffset} + row.size > moduleBytes.size()) return false;
    if (row.size != 0) std::memcpy(row.destination, moduleBytes.data() + row.sourceOffset, row.size);
    return true;
}

void ClearModuleData(const ModuleDataSection& section) {
    for (const ModuleDataRecord& row : section.records)
        if (row.destination != nullptr) std::memset(row.destination, 0, row.capacity);
    for (const PointerTableRecord& row : section.pointerTables)
        if (row.destination != nullptr) std::memset(row.destination, 0, size_t(row.capacity) * sizeof(const void*));
}

bool TranslatePointerTable(const PointerTableRecord& row, std::span<const uint8_t> moduleBytes,
                           const ConsoleAddressMap& map) {
    if (row.module == nullptr || (row.entryCount > 0 && row.destination == nullptr) ||
        row.capacity < row.entryCount || moduleBytes.size() < uint64_t{row.sourceOffset} + 4 * uint64_t{row.entryCount}) {
        Core::LogFormat(Core::LogLevel::Error, kChannel, "pointer table {} +0x{:X}: {} entries exceed source or capacity {}",
                        row.module != nullptr ? row.module : "<missing>", row.sourceOffset, row.entryCount,
                        row.capacity);
        return false;
    }
    const ConsoleAddressRecord* owner = row.sampleDataOwner;
    if (owner != nullptr && !IsValidSampleOwner(row)) {
        Core::LogFormat(Core::LogLevel::Error, kChannel, "LFO table {} has an invalid sample-data owner", row.module);
        return false;
    }

    std::vector<const void*> scratch(row.entryCount, nullptr);
    std::optional<SelectorWalker> walker;
    if (owner != nullptr) walker.emplace(*owner);
    uint32_t unmapped = 0, firstUnmapped = 0;
    const auto leaveNull = [&](uint32_t address) {
        if (unmapped++ == 0) firstUnmapped = address;
    };
    for (uint32_t i = 0; i < row.entryCount; ++i) {
        const uint32_t address = ReadU32(moduleBytes, uint64_t{row.sourceOffset} + 4 * uint64_t{i});
        if (address == 0) continue;
        if (owner != nullptr) {
            const int64_t d = int64_t{address} - int64_t{owner->consoleAddress};
            if (d < 0 || (d & 1) != 0 || d + 2 > int64_t{owner->consoleSize}) {
                Core::LogFormat(Core::LogLevel::Debug, kChannel,
                                "LFO table {} selector {} address 0x{:08X} is outside source sample data", row.module,
                                i, address);
                leaveNull(address);
            } else if (walker->IsUsable(d)) {
                scratch[i] = static_cast<const uint8_t*>(owner->nativeObject) + d;
            } else {
                Core::LogFormat(Core::LogLevel::Debug, kChannel,
                                "LFO selector {} at 0x{:08X} leaves source sample data; selection is unavailable", i,
                                address);
            }
            continue;
        }
        const Resolved found = ResolveWithFallback(map, row.module, address);
        if (found.native != nullptr && (!row.functionEntries || IsFunctionRow(*found.record))) {
            scratch[i] = found.native;
            continue;
        }
        Core::LogFormat(Core::LogLevel::Debug, kChannel, "pointer table {} +0x{:X}: [{}] 0x{:08X} has no safe native mapping",
                        row.module, row.sourceOffset, i, address);
        leaveNull(address);
    }
    if (unmapped != 0 && owner != nullptr) {
        Core::LogFormat(Core::LogLevel::Error, kChannel,
                        "LFO table {} +0x{:X}: {} of {} selectors lie outside the sample data (first 0x{:08X}); they "
                        "stay null",
                        row.module, row.sourceOffset, unmapped, row.entryCount, firstUnmapped);
    } else if (unmapped != 0) {
        Core::LogFormat(Core::LogLevel::Error, kChannel,
                        "pointer table {} +0x{:X}: {} of {} entries have no safe native mapping (first 0x{:08X}); "
                        "they stay null",
                        row.module, row.sourceOffset, unmapped, row.entryCount, firstUnmapped);
    }
    if (!scratch.empty()) std::memcpy(row.destination, scratch.data(), scratch.size() * sizeof(const void*));
    return true;
}

namespace {
std::string g_FirstModuleDataFailure;
// Tables are dispatched from the game fiber and the audio thread.
std::mutex g_ReportedNullEntriesLock;
std::set<std::pair<std::string, uint32_t>> g_ReportedNullEntries;
}  // namespace

const std::string& FirstModuleDataFailure() { return g_FirstModuleDataFailure; }

void ReportNullTableEntry(const char* table, uint32_t index) {
    {
        const std::lock_guard lock(g_ReportedNullEntriesLock);
        if (!g_ReportedNullEntries.emplace(table != nullptr ? table : "", index).second) return;
    }
    Core::LogFormat(Core::LogLevel::Warn, kChannel, "{} entry {} has no native function; it does nothing",
                    table != nullptr ? table : "<table>", index);
}

void ResetModuleDataState() {
    const std::lock_guard lock(g_ReportedNullEntriesLock);
    g_ReportedNullEntries.clear();
}

int32_t InitModuleData(const ModuleDataSet& set, const ModuleFileReader* reader) {
    g_FirstModuleDataFailure.clear();
    size_t records = 0, addresses = 0, tables = 0;
    for (const ModuleDataSection& section : set.sections) {
        records += section.records.size();
        addresses += section.addresses.size();
        tables += section.pointerTables.size();
    }
    if (reader == nullptr || !*reader) {
        Core::LogFormatPlain(Core::LogLevel::Error, kChannel, "module data: no extracted data");
        if (records + tables != 0) g_FirstModuleDataFailure = "no extracted data";
        return static_cast<int32_t>(records + tables);
    }
    ModuleFileCache cache(*reader);
    int32_t failures = 0;
    for (const ModuleDataSection& section : set.sections) {
        for (const ModuleDataRecord& row : section.records) {
            const std::vector<uint8_t>& bytes = cache.Load(row.module != nullptr ? row.module : "");
            if (CopyModuleData(row, bytes)) continue;
            const std::string_view module = row.module != nullptr ? row.module : "";
            if (failures++ == 0) {
                g_FirstModuleDataFailure =
                    bytes.empty() ? fmt::format("{}: {}", module, cache.LoadError(module))
                                  : fmt::format("{} +0x{:X} ({} bytes, capacity {}) does not fit the module's {} bytes",
                                                module, row.sourceOffset, row.size, row.capacity, bytes.size());
            }
            if (!bytes.empty()) {
                Core::LogFormat(Core::LogLevel::Error, kChannel, "module data: {} +0x{:X} ({} bytes, capacity {}) is invalid",
                                module, row.sourceOffset, row.size, row.capacity);
            }
        }
    }
    // Every record is filled before any table is translated: an LFO table reads its
    // sample data from a copied record, and some addresses are decided from the data.
    for (const ModuleDataSection& section : set.sections) {
        if (section.decideAddresses != nullptr) section.decideAddresses();
    }
    const ConsoleAddressMap map =
        BuildConsoleAddressMap(set.sections, set.modules.residentModule != nullptr ? set.modules.residentModule : "");
    for (const ModuleDataSection& section : set.sections) {
        for (const PointerTableRecord& row : section.pointerTables) {
            std::span<const uint8_t> bytes;
            if (row.module != nullptr) bytes = cache.Load(row.module);
            if (TranslatePointerTable(row, bytes, map)) continue;
            const std::string_view module = row.module != nullptr ? row.module : "<missing>";
            if (failures++ == 0) {
                g_FirstModuleDataFailure =
                    bytes.empty() && row.module != nullptr ? fmt::format("{}: {}", module, cache.LoadError(module))
                                  : fmt::format("pointer table {} +0x{:X} of {} entries could not be translated", module,
                                                row.sourceOffset, row.entryCount);
            }
        }
    }
    for (const ModuleDataSection& section : set.sections) {
        if (section.tablesTranslated != nullptr) section.tablesTranslated();
    }
    Core::LogFormat(Core::LogLevel::Info, kChannel,
                    "module data: {} globals, {} pointer tables ({} symbols) from {} modules; {} failed", records, tables,
                    addresses, cache.ModuleCount(), failures);
    cache.Clear();
    return failures;
}

}  // namespace OV::Content
