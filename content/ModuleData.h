#pragma once
// Module data: pieces of the console modules (the boot executable, the battle,
// title, menu and ending modules, the effect plug-ins) copied at boot from the
// extracted disc files into native records, and console tables of addresses
// rebuilt as tables of native pointers through a map from console addresses to
// native functions and records.
//
// The rows are constant data of the game: each subsystem keeps a section of them,
// and the game hands in the list of sections with its list of modules. This is the
// mechanism, which takes them as spans. Messages go to the channel "content".

#include "core/Result.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace OV::Content {

// One piece of a module copied verbatim into a native record. Rows are made with
// CopyRecord, which takes the size from the record's type.
struct ModuleDataRecord {
    const char* module;     // disc path of the module file, as the content store lists it
    uint32_t sourceOffset;  // byte offset in the module file
    uint32_t size;          // bytes to copy
    void* destination;      // the native record
    uint32_t capacity;      // size of the native record in bytes
    // A module image: copies what the module holds from sourceOffset on, at most
    // size bytes, and zeroes the rest (a module's file ends where its initialised
    // data does, which no table gives).
    bool toModuleEnd = false;
};

// A console function or data object and the native function or record that stands
// for it. Element sizes tell how an address inside the object maps:
//   0 / 0  function (sizes 0) or start-only record: only the start address maps;
//   1 / 1  byte-for-byte record: every address maps to the same offset;
//   2 / 2  16-bit sample data (the owner of an LFO table's waveforms);
//   4 / 8  array of console addresses held natively as 8-byte pointers: offset d
//          (a multiple of 4) maps to offset 2d.
// Rows are made with FunctionAt, RecordAt, RecordStartAt, PointerArrayAt, SampleDataAt.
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
// its entries point into the owner's data (16-bit waveform words). Rows are made
// with PointerTableAt and LfoTableAt, which take the count from the native table.
struct PointerTableRecord {
    const char* module;  // may be null: the table then fails its bounds check
    uint32_t sourceOffset;
    uint32_t entryCount;
    void* destination;  // entryCount native pointers
    uint32_t capacity;  // native pointers the destination holds
    const ConsoleAddressRecord* sampleDataOwner;
    // The native entries are functions: an address that lands in a data record is
    // not a safe mapping for them.
    bool functionEntries = false;
};

// The address of a native function, for table rows.
template <typename R, typename... A>
inline const void* NativeFunction(R (*function)(A...)) {
    return reinterpret_cast<const void*>(function);
}
template <typename R, typename... A>
inline const void* NativeFunction(R (*function)(A..., ...)) {
    return reinterpret_cast<const void*>(function);
}

// ---- typed row makers ------------------------------------------------------------

// The record filled whole from the module bytes at sourceOffset.
template <typename T>
constexpr ModuleDataRecord CopyRecord(const char* module, uint32_t sourceOffset, T& record) {
    static_assert(std::is_trivially_copyable_v<T> && !std::is_const_v<T>, "a module-data record is plain bytes");
    static_assert(sizeof(T) <= UINT32_MAX);
    return {module, sourceOffset, static_cast<uint32_t>(sizeof(T)), &record, static_cast<uint32_t>(sizeof(T))};
}
// The record filled with the module's bytes from sourceOffset to the module's end;
// the module must reach sourceOffset and hold no more than the record.
template <typename T>
constexpr ModuleDataRecord CopyModuleImage(const char* module, uint32_t sourceOffset, T& record) {
    ModuleDataRecord row = CopyRecord(module, sourceOffset, record);
    row.toModuleEnd = true;
    return row;
}

// A console function implemented by a native one.
template <typename F>
    requires std::is_function_v<F>
ConsoleAddressRecord FunctionAt(const char* module, uint32_t consoleAddress, F* function) {
    return {module, consoleAddress, 0, NativeFunction(function), 0, 0, 0};
}
// The rows of one module's console functions and the native functions that stand for
// them, added one by one: `add(address, function)`.
struct FunctionRows {
    const char* module;
    std::vector<ConsoleAddressRecord> rows;

    template <typename F>
        requires std::is_function_v<F>
    void operator()(uint32_t consoleAddress, F* function) {
        rows.push_back(FunctionAt(module, consoleAddress, function));
    }
};
// A console object of consoleSize bytes held natively byte for byte.
template <typename T>
constexpr ConsoleAddressRecord RecordAt(const char* module, uint32_t consoleAddress, uint32_t consoleSize,
                                        const T& record) {
    static_assert(sizeof(T) <= UINT32_MAX);
    return {module, consoleAddress, consoleSize, &record, static_cast<uint32_t>(sizeof(T)), 1, 1};
}
// consoleSize bytes of a native byte array from byte `at` on, byte for byte.
template <size_t N>
constexpr ConsoleAddressRecord BytesAt(const char* module, uint32_t consoleAddress, const uint8_t (&bytes)[N],
                                       size_t at, uint32_t consoleSize) {
    return {module, consoleAddress, consoleSize, bytes + at, consoleSize, 1, 1};
}
// A console object whose native layout differs: only its start address maps.
template <typename T>
constexpr ConsoleAddressRecord RecordStartAt(const char* module, uint32_t consoleAddress, uint32_t consoleSize,
                                             const T& record) {
    static_assert(sizeof(T) <= UINT32_MAX);
    return {module, consoleAddress, consoleSize, &record, static_cast<uint32_t>(sizeof(T)), 0, 0};
}
// A console array of N addresses held natively as N pointers.
template <typename T, size_t N>
constexpr ConsoleAddressRecord PointerArrayAt(const char* module, uint32_t consoleAddress, T* const (&array)[N]) {
    static_assert(sizeof(T*) == 8 && 8 * N <= UINT32_MAX);
    return {module, consoleAddress, static_cast<uint32_t>(4 * N), &array, static_cast<uint32_t>(8 * N), 4, 8};
}
// 16-bit sample data held natively as the same bytes: the owner of an LFO table.
template <typename T>
constexpr ConsoleAddressRecord SampleDataAt(const char* module, uint32_t consoleAddress, const T& record) {
    static_assert(sizeof(T) <= UINT32_MAX);
    return {module, consoleAddress, static_cast<uint32_t>(sizeof(T)), &record, static_cast<uint32_t>(sizeof(T)), 2, 2};
}

// The console table of N addresses at sourceOffset, rebuilt into a native table of N pointers.
// A table of function pointers takes only function addresses.
template <typename T, size_t N>
constexpr PointerTableRecord PointerTableAt(const char* module, uint32_t sourceOffset, T* (&table)[N]) {
    static_assert(sizeof(T*) == sizeof(const void*) && N <= UINT32_MAX);
    return {module, sourceOffset, static_cast<uint32_t>(N), table, static_cast<uint32_t>(N), nullptr,
            std::is_function_v<T>};
}
// The same for an LFO table, whose entries point into the owner's sample data.
template <typename T, size_t N>
constexpr PointerTableRecord LfoTableAt(const char* module, uint32_t sourceOffset, T* (&table)[N],
                                        const ConsoleAddressRecord& owner) {
    static_assert(sizeof(T*) == sizeof(const void*) && N <= UINT32_MAX);
    return {module, sourceOffset, static_cast<uint32_t>(N), table, static_cast<uint32_t>(N), &owner};
}

// ---- sections and modules --------------------------------------------------------

// One subsystem's rows: the records it fills, the console addresses of its functions
// and records, and its pointer tables.
struct ModuleDataSection {
    const char* owner;  // the subsystem's folder, for reports
    std::span<const ModuleDataRecord> records;
    std::span<const ConsoleAddressRecord> addresses;
    std::span<const PointerTableRecord> pointerTables;
    // Called after every record is copied and before the address map is built: for
    // console addresses that are decided from the copied data.
    void (*decideAddresses)() = nullptr;
    // Called after every pointer table is translated: for native tables that take
    // the translated entries over their own.
    void (*tablesTranslated)() = nullptr;
};

// Where a module's file bytes sit in the console's memory.
struct ModuleAddressSpace {
    uint32_t loadAddress;   // console address of the first loaded byte
    uint32_t fileOffset;    // file offset of that byte (an executable's header is not loaded)
    uint32_t limit;         // bytes of address space the module may occupy
};

// A module file, or a family of them, and its address space.
struct ModuleLayout {
    const char* path;  // disc path; each '#' stands for one decimal digit
    ModuleAddressSpace space;
};

// The modules the game loads.
struct ModuleList {
    std::span<const ModuleLayout> layouts;
    // The module resident under every other one: addresses that a module's own
    // records do not map are looked up in this one's.
    const char* residentModule;
};

// The address space of the first layout whose path matches; null when none does.
const ModuleAddressSpace* FindModuleAddressSpace(const ModuleList& modules, std::string_view module);

// Everything module-data initialisation works through.
struct ModuleDataSet {
    std::span<const ModuleDataSection> sections;
    ModuleList modules;
};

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
    // Why a module that was loaded has no bytes ("" when it has some).
    std::string_view LoadError(std::string_view path) const;
    // Every distinct module requested, found or not.
    size_t ModuleCount() const { return files_.size(); }
    void Clear() {
        files_.clear();
        errors_.clear();
    }

private:
    ModuleFileReader reader_;
    std::map<std::string, std::vector<uint8_t>, std::less<>> files_;
    std::map<std::string, std::string, std::less<>> errors_;
};

// Per module path (byte-wise order), that module's records by ascending address,
// and the resident module that the others fall back to.
struct ConsoleAddressMap {
    std::map<std::string_view, std::vector<const ConsoleAddressRecord*>, std::less<>> byModule;
    std::string residentModule;
};

ConsoleAddressMap BuildConsoleAddressMap(std::span<const ConsoleAddressRecord> rows, std::string_view residentModule);
// The map over every section's console addresses.
ConsoleAddressMap BuildConsoleAddressMap(std::span<const ModuleDataSection> sections, std::string_view residentModule);

// The native pointer for a console address of a module, by the nearest record at or
// below the address; null when there is no safe mapping.
const void* ResolveConsoleAddress(const ConsoleAddressMap& map, std::string_view module, uint32_t address);
// The same, falling back to the resident module's records for other modules.
const void* ResolveConsoleAddressWithFallback(const ConsoleAddressMap& map, std::string_view module,
                                              uint32_t address);

// The copy rule of one row: true when the row is valid (and copied).
bool CopyModuleData(const ModuleDataRecord& row, std::span<const uint8_t> moduleBytes);
// Empties every record and pointer table a section fills, as they are before the module
// data is read (the owning subsystem's reset).
void ClearModuleData(const ModuleDataSection& section);

// Rebuilds one console table into its native table. An address map made from the
// port is necessarily incomplete, so an entry with no safe native mapping stays
// null and the table keeps its mapped entries; one error line names the table, how
// many entries stayed null and the first such address. False (destination
// untouched) only when the table does not fit its source or destination, or an LFO
// table's owner is invalid.
bool TranslatePointerTable(const PointerTableRecord& row, std::span<const uint8_t> moduleBytes,
                           const ConsoleAddressMap& map);

// For a dispatch through a translated table that meets a null entry: logs once per
// table and entry that the entry does nothing.
void ReportNullTableEntry(const char* table, uint32_t index);
// Forgets the null entries already reported.
void ResetModuleDataState();

// Copies every section's module-data rows, then translates every section's pointer
// tables. Returns the number of failed rows and tables; without a reader (no
// extracted data) every module-data row and pointer table counts as failed.
int32_t InitModuleData(const ModuleDataSet& set, const ModuleFileReader* reader);

// What made the first row or table of the last InitModuleData fail: the module file
// or row and why. Empty when none failed.
const std::string& FirstModuleDataFailure();

}  // namespace OV::Content
