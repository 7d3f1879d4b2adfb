#pragma once
// Module files for module-data tests, made from the sections themselves: every
// module the rows and tables name, as long as they reach; the resident module's
// bytes patterned (byte i is i % 251); every pointer table's source filled with
// console addresses the sections register (each table cycles through those of its
// own module and the resident one), LFO tables with null selectors.

#include "content/ModuleData.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace OV::Test {

struct SyntheticModules {
    std::map<std::string, std::vector<uint8_t>, std::less<>> files;
    // Per pointer table, the native entries its filled source should give.
    struct FilledTable {
        const Content::PointerTableRecord* row;
        std::vector<const void*> expected;
    };
    std::vector<FilledTable> tables;
    // Tables with entries but no registered address to fill them with.
    std::vector<std::string> unfilled;
};

inline SyntheticModules MakeSyntheticModules(const Content::ModuleDataSet& set) {
    SyntheticModules out;
    const std::string_view resident = set.modules.residentModule != nullptr ? set.modules.residentModule : "";
    std::map<std::string, uint64_t, std::less<>> extent;
    for (const Content::ModuleDataSection& section : set.sections) {
        for (const auto& row : section.records) {
            uint64_t& end = extent[row.module];
            end = std::max(end, uint64_t{row.sourceOffset} + row.size);
        }
        for (const auto& row : section.pointerTables) {
            uint64_t& end = extent[row.module];
            end = std::max(end, uint64_t{row.sourceOffset} + 4 * uint64_t{row.entryCount});
        }
    }
    for (const auto& [path, end] : extent) {
        std::vector<uint8_t> bytes(std::max<uint64_t>(end, 1), 0);
        if (path == resident) {
            for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i % 251);
        }
        out.files.emplace(path, std::move(bytes));
    }
    for (const Content::ModuleDataSection& section : set.sections) {
        for (const auto& row : section.pointerTables) {
            std::vector<uint8_t>& bytes = out.files.find(row.module)->second;
            std::vector<const Content::ConsoleAddressRecord*> registered;
            if (row.sampleDataOwner == nullptr) {
                for (const Content::ModuleDataSection& s : set.sections) {
                    for (const auto& address : s.addresses) {
                        if (address.module == nullptr || address.nativeObject == nullptr) continue;
                        const std::string_view module = address.module;
                        if (module == row.module || module == resident) registered.push_back(&address);
                    }
                }
                if (registered.empty() && row.entryCount > 0) {
                    out.unfilled.push_back(std::string(row.module) + " +" + std::to_string(row.sourceOffset));
                }
            }
            SyntheticModules::FilledTable filled{&row, std::vector<const void*>(row.entryCount, nullptr)};
            for (uint32_t i = 0; i < row.entryCount; ++i) {
                uint32_t value = 0;
                if (!registered.empty()) {
                    const Content::ConsoleAddressRecord& address = *registered[i % registered.size()];
                    value = address.consoleAddress;
                    filled.expected[i] = address.nativeObject;
                }
                for (int b = 0; b < 4; ++b) bytes[row.sourceOffset + 4 * size_t{i} + b] = static_cast<uint8_t>(value >> (8 * b));
            }
            out.tables.push_back(std::move(filled));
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
