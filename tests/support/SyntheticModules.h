#pragma once
// Module files for module-data tests, made from the sections themselves, shaped as
// a disc holds them: every module the rows and tables name, as long as they reach;
// every byte patterned (PatternByte: non-zero, and different at nearby offsets, so a
// record read from the wrong place shows); every pointer table's source filled
// with console addresses of its kind:
//   - a table of functions cycles through the function addresses registered for its
//     module and the resident one;
//   - a table of data pointers points at lists placed past everything the rows
//     locate in its module (a disc keeps them in its data area);
//   - an LFO table's first selectors name a looping waveform placed in a gap of the
//     boot image, the rest are null;
//   - entries planted by the test (by module and offset) are written as given, and
//     the table's native entries are then not predicted.

#include "content/ModuleData.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace OV::Test {

inline uint8_t PatternByte(uint64_t offset) { return static_cast<uint8_t>(1 + offset % 251); }

struct SyntheticModules {
    std::map<std::string, std::vector<uint8_t>, std::less<>> files;
    // Per pointer table whose entries are predicted, the native entries its filled
    // source should give (null: the entry is null).
    struct FilledTable {
        const Content::PointerTableRecord* row;
        std::vector<const void*> expected;
    };
    std::vector<FilledTable> tables;
    // Tables with entries but no registered address to fill them with.
    std::vector<std::string> unfilled;
    // Per data-pointer table (by module and offset), the file offsets its entries name.
    std::map<std::pair<std::string, uint32_t>, std::vector<uint32_t>> dataTargets;
};

// Console addresses a test writes into one table, from its first entry on.
struct PlantedEntries {
    std::string module;
    uint32_t sourceOffset;
    std::vector<uint32_t> addresses;
};

namespace detail {

inline void PutWord(std::vector<uint8_t>& bytes, uint64_t offset, uint32_t value) {
    for (int b = 0; b < 4; ++b) bytes[offset + b] = static_cast<uint8_t>(value >> (8 * b));
}

inline bool IsFunctionRow(const Content::ConsoleAddressRecord& row) { return row.consoleSize == 0 && row.nativeSize == 0; }

}  // namespace detail

// Bytes a data-pointer target holds after the rows' reach, and an LFO waveform's size.
inline constexpr uint32_t kDataTargetBytes = 64;
inline constexpr uint32_t kWaveformBytes = 16;

inline SyntheticModules MakeSyntheticModules(const Content::ModuleDataSet& set,
                                             const std::vector<PlantedEntries>& planted = {}) {
    SyntheticModules out;
    const std::string_view resident = set.modules.residentModule != nullptr ? set.modules.residentModule : "";
    // How far the rows reach in each module (an image row takes whatever the module
    // holds, so it does not set the module's length), and the ranges they cover.
    std::map<std::string, uint64_t, std::less<>> extent;
    std::map<std::string, std::vector<std::pair<uint64_t, uint64_t>>, std::less<>> covered;
    std::vector<const void*> sampleData;  // the LFO owners' records: whole images
    for (const Content::ModuleDataSection& section : set.sections) {
        for (const auto& row : section.pointerTables) {
            if (row.sampleDataOwner != nullptr) sampleData.push_back(row.sampleDataOwner->nativeObject);
        }
    }
    for (const Content::ModuleDataSection& section : set.sections) {
        for (const auto& row : section.records) {
            uint64_t& end = extent[row.module];
            if (row.toModuleEnd) {
                end = std::max<uint64_t>(end, row.sourceOffset);
                continue;
            }
            end = std::max(end, uint64_t{row.sourceOffset} + row.size);
            if (std::find(sampleData.begin(), sampleData.end(), row.destination) != sampleData.end()) continue;
            covered[row.module].emplace_back(row.sourceOffset, uint64_t{row.sourceOffset} + row.size);
        }
        for (const auto& row : section.pointerTables) {
            uint64_t& end = extent[row.module];
            end = std::max(end, uint64_t{row.sourceOffset} + 4 * uint64_t{row.entryCount});
            covered[row.module].emplace_back(row.sourceOffset, uint64_t{row.sourceOffset} + 4 * uint64_t{row.entryCount});
        }
    }
    // Data-pointer targets go past the module's reach, one block per entry.
    std::map<std::string, uint64_t, std::less<>> dataEnd(extent.begin(), extent.end());
    for (const Content::ModuleDataSection& section : set.sections) {
        for (const auto& row : section.pointerTables) {
            if (row.sampleDataOwner != nullptr || row.functionEntries) continue;
            dataEnd[row.module] += uint64_t{kDataTargetBytes} * row.entryCount;
        }
    }
    for (const auto& [path, end] : dataEnd) {
        std::vector<uint8_t> bytes(std::max<uint64_t>(end, 1), 0);
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = PatternByte(i);
        out.files.emplace(path, std::move(bytes));
    }

    const auto spaceOf = [&](std::string_view module) { return Content::FindModuleAddressSpace(set.modules, module); };
    const auto addressOf = [&](std::string_view module, uint64_t offset) -> uint32_t {
        const Content::ModuleAddressSpace* space = spaceOf(module);
        return space == nullptr ? 0 : static_cast<uint32_t>(space->loadAddress + offset - space->fileOffset);
    };
    // A looping waveform in the first gap of 16 bytes that no row covers, for LFO tables.
    uint32_t waveform = 0;
    if (auto boot = out.files.find(resident); boot != out.files.end()) {
        auto ranges = covered[std::string(resident)];
        std::sort(ranges.begin(), ranges.end());
        const Content::ModuleAddressSpace* space = spaceOf(resident);
        uint64_t at = space != nullptr ? space->fileOffset : 0;
        for (const auto& [begin, end] : ranges) {
            if (begin >= at + kWaveformBytes) break;
            at = std::max(at, (end + 1) & ~uint64_t{1});
        }
        if (at + kWaveformBytes <= boot->second.size()) {
            // 5, 7, then (0, 0, -3): jumps back to its own start.
            std::vector<uint8_t>& b = boot->second;
            const uint16_t words[5] = {5, 7, 0, 0, 0xFFFD};
            for (int w = 0; w < 5; ++w) b[at + 2 * w] = uint8_t(words[w]), b[at + 2 * w + 1] = uint8_t(words[w] >> 8);
            waveform = addressOf(resident, at);
        }
    }

    std::map<std::string, uint64_t, std::less<>> nextData(extent.begin(), extent.end());
    for (const Content::ModuleDataSection& section : set.sections) {
        for (const auto& row : section.pointerTables) {
            std::vector<uint8_t>& bytes = out.files.find(row.module)->second;
            SyntheticModules::FilledTable filled{&row, std::vector<const void*>(row.entryCount, nullptr)};
            std::vector<uint32_t> values(row.entryCount, 0);
            uint32_t written = row.entryCount;
            bool predicted = true;
            if (row.sampleDataOwner != nullptr) {
                // The first selectors, up to the next table's source, name the waveform.
                for (uint32_t i = 0; i < std::min<uint32_t>(row.entryCount, 16) && waveform != 0; ++i) {
                    values[i] = waveform;
                    filled.expected[i] = static_cast<const uint8_t*>(row.sampleDataOwner->nativeObject) +
                                         (waveform - row.sampleDataOwner->consoleAddress);
                }
                // Later selectors read whatever follows (another table): not predicted.
                written = std::min<uint32_t>(row.entryCount, 16);
                predicted = row.entryCount <= 16;
            } else if (!row.functionEntries) {
                std::vector<uint32_t>& targets = out.dataTargets[{row.module, row.sourceOffset}];
                for (uint32_t i = 0; i < row.entryCount; ++i) {
                    const uint64_t at = nextData[row.module];
                    nextData[row.module] += kDataTargetBytes;
                    targets.push_back(static_cast<uint32_t>(at));
                    values[i] = addressOf(row.module, at);
                    filled.expected[i] = nullptr;  // resolved by the test through its module's image
                }
                predicted = false;
            } else {
                std::vector<const Content::ConsoleAddressRecord*> registered;
                for (const Content::ModuleDataSection& s : set.sections) {
                    for (const auto& address : s.addresses) {
                        if (address.module == nullptr || address.nativeObject == nullptr) continue;
                        if (!detail::IsFunctionRow(address)) continue;
                        const std::string_view module = address.module;
                        if (module == row.module || module == resident) registered.push_back(&address);
                    }
                }
                if (registered.empty() && row.entryCount > 0) {
                    out.unfilled.push_back(std::string(row.module) + " +" + std::to_string(row.sourceOffset));
                }
                for (uint32_t i = 0; i < row.entryCount && !registered.empty(); ++i) {
                    const Content::ConsoleAddressRecord& address = *registered[i % registered.size()];
                    values[i] = address.consoleAddress;
                    filled.expected[i] = address.nativeObject;
                }
            }
            for (const PlantedEntries& p : planted) {
                if (p.module != row.module || p.sourceOffset != row.sourceOffset) continue;
                for (size_t i = 0; i < p.addresses.size() && i < values.size(); ++i) values[i] = p.addresses[i];
                written = std::max<uint32_t>(written, static_cast<uint32_t>(std::min(p.addresses.size(), values.size())));
                predicted = false;
            }
            for (uint32_t i = 0; i < written; ++i) detail::PutWord(bytes, row.sourceOffset + 4 * uint64_t{i}, values[i]);
            if (predicted) out.tables.push_back(std::move(filled));
        }
    }
    return out;
}

// Rows and tables over every section: module-data records plus pointer tables
// fail one by one when there is no extracted data.
inline int32_t FailableEntries(const Content::ModuleDataSet& set) {
    size_t count = 0;
    for (const Content::ModuleDataSection& section : set.sections) count += section.records.size() + section.pointerTables.size();
    return static_cast<int32_t>(count);
}

}  // namespace OV::Test
