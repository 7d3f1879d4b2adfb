#pragma once
// Module data: pieces of the console modules (the boot executable, the battle,
// title, menu and ending modules, the effect plug-ins) copied at boot from the
// extracted disc files into native records, and console tables of addresses
// rebuilt as tables of native pointers through a map from console addresses to
// native functions and records.
//
// The tables themselves are constant data of the game (game/boot); this is the
// mechanism, which takes them as spans. Messages go to the channel "content".

#include "core/Log.h"
#include "core/Result.h"

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace OV::Content {

// One piece of a module copied verbatim into a native record.
struct ModuleDataRecord {
    const char* module;     // disc path of the module file, as the content store lists it
    uint32_t sourceOffset;  // byte offset in the module file
    uint32_t size;          // bytes to copy
    void* destination;      // the native record
    uint32_t capacity;      // size of the native record in bytes
};

// A console function or data object and the native function or record that stands
// for it. Element sizes tell how an address inside the object maps:
//   0 / 0  function (sizes 0) or start-only record: only the start address maps;
//   1 / 1  byte-for-byte record: every address maps to the same offset;
//   4 / 8  array of console addresses held natively as 8-byte pointers: offset d
//          (a multiple of 4) maps to offset 2d.
struct ConsoleAddressRecord {
    const char* module;  // disc path of the module whose address space holds the address
    uint32_t consoleAddress;
    uint32_t consoleSize;  // 0 for a function
    const void* nativeObject;
    uint32_t nativeSize;  // 0 for a function
    uint32_t consoleElementSize;
    uint64_t nativeElementSize;
};

// A console table of 4-byte addresses in a module file, rebuilt as a native table
// of entryCount 8-byte pointers. With a sample-data owner the table is an LFO table:
// its entries point into the owner's data (16-bit waveform words).
struct PointerTableRecord {
    const char* module;  // may be null: the table then fails its bounds check
    uint32_t sourceOffset;
    uint32_t entryCount;
    void* destination;  // entryCount native pointers
    uint32_t capacity;  // native pointers the destination holds
    const ConsoleAddressRecord* sampleDataOwner;
};

// The three tables, each as long as its stored row count.
struct ModuleDataTables {
    std::span<const ModuleDataRecord> moduleData;
    std::span<const ConsoleAddressRecord> consoleAddresses;
    std::span<const PointerTableRecord> pointerTables;
};

// The console address of a native function, for table rows.
template <typename R, typename... A>
inline const void* NativeFunction(R (*function)(A...)) {
    return reinterpret_cast<const void*>(function);
}
template <typename R, typename... A>
inline const void* NativeFunction(R (*function)(A..., ...)) {
    return reinterpret_cast<const void*>(function);
}

inline constexpr const char* kBootExecutablePath = "SLUS_077.13";

// Where a module's file bytes sit in the console's memory.
struct ModuleAddressSpace {
    uint32_t loadAddress;   // console address of the first loaded byte
    uint32_t fileOffset;    // file offset of that byte (the boot executable's header is not loaded)
    uint32_t limit;         // bytes of address space the module may occupy
};

// The address space of the boot executable, the battle module and the effect
// plug-ins (EFFECT/PLGnnn.BIN); none for other modules.
const ModuleAddressSpace* FindModuleAddressSpace(std::string_view module);

// Reads one module file whole by its disc path; an error when it is not listed or
// cannot be read.
using ModuleFileReader = std::function<Core::Result<std::vector<uint8_t>>(std::string_view path)>;

// Module files by path, read at most once; failures are remembered (as empty
// bytes) so that a missing module is reported once.
class ModuleFileCache {
public:
    explicit ModuleFileCache(ModuleFileReader reader) : reader_(std::move(reader)) {}

    // The module's bytes, empty when it is missing, unreadable or empty.
    const std::vector<uint8_t>& Load(std::string_view path);
    // The cached bytes of a path already loaded, or null.
    const std::vector<uint8_t>* Find(std::string_view path) const;
    // Every distinct module requested, found or not.
    size_t ModuleCount() const { return files_.size(); }
    void Clear() { files_.clear(); }

private:
    ModuleFileReader reader_;
    std::map<std::string, std::vector<uint8_t>, std::less<>> files_;
};

// Per module path (byte-wise order), that module's records by ascending address.
using ConsoleAddressMap = std::map<std::string_view, std::vector<const ConsoleAddressRecord*>, std::less<>>;

ConsoleAddressMap BuildConsoleAddressMap(std::span<const ConsoleAddressRecord> rows);
void DestroyConsoleAddressMap(ConsoleAddressMap& map);

// The native pointer for a console address of a module, by the nearest record at or
// below the address; null when there is no safe mapping.
const void* ResolveConsoleAddress(const ConsoleAddressMap& map, std::string_view module, uint32_t address);
// The same, falling back to the boot executable's records for other modules.
const void* ResolveConsoleAddressWithFallback(const ConsoleAddressMap& map, std::string_view module,
                                              uint32_t address);
// Builds a map from the rows, resolves with the fallback and releases the map.
const void* LookupConsoleAddress(std::span<const ConsoleAddressRecord> rows, std::string_view module,
                                 uint32_t address);

// The copy rule of one row: true when the row is valid (and copied).
bool CopyModuleData(const ModuleDataRecord& row, std::span<const uint8_t> moduleBytes);

// Rebuilds one console table into its native table; true when no entry failed. A
// table with a failed entry leaves its destination untouched.
bool TranslatePointerTable(const PointerTableRecord& row, std::span<const uint8_t> moduleBytes,
                           const ConsoleAddressMap& map);
bool TranslatePointerTableStandalone(const PointerTableRecord& row, std::span<const ConsoleAddressRecord> rows,
                                     std::span<const uint8_t> moduleBytes);

// Copies every module-data row, then translates every pointer table. Returns the
// number of failed rows and tables; without a reader (no extracted data) every row
// of the module-data and pointer tables counts as failed.
int32_t InitModuleData(const ModuleDataTables& tables, const ModuleFileReader* reader);

template <typename... Args>
inline void LogModuleDataInvalid(fmt::format_string<Args...> format, Args&&... args) {
    Core::LogFormat(Core::LogLevel::Error, "content", format, std::forward<Args>(args)...);
}
template <typename... Args>
inline void LogModuleDataSummary(fmt::format_string<Args...> format, Args&&... args) {
    Core::LogFormat(Core::LogLevel::Info, "content", format, std::forward<Args>(args)...);
}

}  // namespace OV::Content
