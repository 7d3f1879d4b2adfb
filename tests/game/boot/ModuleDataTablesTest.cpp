#include "game/boot/ModuleDataTables.h"

#include "core/Log.h"
#include "render/math/MathTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace OV::Game {
namespace {

using Content::ConsoleAddressRecord;
using Content::FindModuleAddressSpace;
using Content::ModuleAddressSpace;

// Whether [offset, offset + bytes) of a module file lies in the module's address space.
bool InsideAddressSpace(const ModuleAddressSpace& space, uint64_t offset, uint64_t bytes) {
    return offset >= space.fileOffset && offset + bytes <= uint64_t{space.fileOffset} + space.limit;
}

TEST(ModuleDataTablesTest, StoredCountsMatchTheRows) {
    EXPECT_EQ(ModuleDataRows().size(), ModuleDataTableCount);
    EXPECT_EQ(ConsoleAddressRows().size(), ConsoleAddressTableCount);
    EXPECT_EQ(ModulePointerTableRows().size(), ModulePointerTablesCount);
    const Content::ModuleDataTables tables = GameModuleDataTables();
    EXPECT_EQ(tables.moduleData.data(), ModuleDataRows().data());
    EXPECT_EQ(tables.consoleAddresses.size(), ConsoleAddressTableCount);
    EXPECT_EQ(tables.pointerTables.size(), ModulePointerTablesCount);
}

TEST(ModuleDataTablesTest, EveryModuleDataRowFitsAndNoDestinationsOverlap) {
    struct Range {
        const uint8_t* begin;
        const uint8_t* end;
        size_t row;
    };
    std::vector<Range> ranges;
    const auto rows = ModuleDataRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const Content::ModuleDataRecord& row = rows[i];
        ASSERT_NE(row.module, nullptr) << "row " << i;
        EXPECT_NE(row.destination, nullptr) << "row " << i;
        EXPECT_LE(row.size, row.capacity) << "row " << i;
        if (const ModuleAddressSpace* space = FindModuleAddressSpace(row.module)) {
            EXPECT_TRUE(InsideAddressSpace(*space, row.sourceOffset, row.size)) << "row " << i;
        }
        const auto* begin = static_cast<const uint8_t*>(row.destination);
        ranges.push_back({begin, begin + row.capacity, i});
    }
    std::sort(ranges.begin(), ranges.end(),
              [](const Range& a, const Range& b) { return std::less<const uint8_t*>()(a.begin, b.begin); });
    for (size_t i = 1; i < ranges.size(); ++i) {
        EXPECT_FALSE(std::less<const uint8_t*>()(ranges[i].begin, ranges[i - 1].end))
            << "rows " << ranges[i - 1].row << " and " << ranges[i].row << " overlap";
    }
}

TEST(ModuleDataTablesTest, EveryConsoleAddressRowIsOfAKnownKind) {
    for (const ConsoleAddressRecord& row : ConsoleAddressRows()) {
        SCOPED_TRACE(fmt::format("{} 0x{:08X}", row.module != nullptr ? row.module : "<missing>", row.consoleAddress));
        ASSERT_NE(row.module, nullptr);
        EXPECT_NE(row.nativeObject, nullptr);
        if (const ModuleAddressSpace* space = FindModuleAddressSpace(row.module)) {
            EXPECT_GE(row.consoleAddress, space->loadAddress);
            EXPECT_LE(uint64_t{row.consoleAddress} + row.consoleSize, uint64_t{space->loadAddress} + space->limit);
        }
        const bool function = row.consoleSize == 0;
        if (function) {
            EXPECT_EQ(row.nativeSize, 0u);
            EXPECT_EQ(row.consoleElementSize, 0u);
            EXPECT_EQ(row.nativeElementSize, 0u);
            continue;
        }
        if (row.consoleElementSize == 0) {
            EXPECT_EQ(row.nativeElementSize, 0u);  // start-only
        } else if (row.consoleElementSize == 1) {
            EXPECT_EQ(row.nativeElementSize, 1u);  // byte for byte
            EXPECT_GT(row.nativeSize, 0u);
        } else {
            EXPECT_EQ(row.consoleElementSize, 4u);  // pointer array
            EXPECT_EQ(row.nativeElementSize, 8u);
            EXPECT_EQ(uint64_t{row.nativeSize}, 2 * uint64_t{row.consoleSize});
        }
    }
}

TEST(ModuleDataTablesTest, EveryPointerTableLiesInItsModuleAndFitsItsDestination) {
    for (const Content::PointerTableRecord& row : ModulePointerTableRows()) {
        SCOPED_TRACE(fmt::format("{} +0x{:X}", row.module != nullptr ? row.module : "<missing>", row.sourceOffset));
        ASSERT_NE(row.module, nullptr);
        EXPECT_NE(row.destination, nullptr);
        EXPECT_EQ(row.capacity, row.entryCount);
        const ModuleAddressSpace* space = FindModuleAddressSpace(row.module);
        ASSERT_NE(space, nullptr);
        EXPECT_TRUE(InsideAddressSpace(*space, row.sourceOffset, 4 * uint64_t{row.entryCount}));
        EXPECT_TRUE(row.sampleDataOwner == nullptr || row.sampleDataOwner == &LfoSampleOwner);
    }
}

TEST(ModuleDataTablesTest, TheBootImageIsTheLastRowAndTheLfoOwner) {
    const auto rows = ModuleDataRows();
    ASSERT_FALSE(rows.empty());
    const Content::ModuleDataRecord& last = rows.back();
    EXPECT_STREQ(last.module, "SLUS_077.13");
    EXPECT_EQ(last.sourceOffset, 0x800u);
    EXPECT_EQ(last.size, 335872u);
    EXPECT_EQ(last.destination, MainExecutableImage);

    EXPECT_STREQ(LfoSampleOwner.module, "SLUS_077.13");
    EXPECT_EQ(LfoSampleOwner.consoleAddress, 0x80010000u);
    EXPECT_EQ(LfoSampleOwner.consoleSize, 335872u);
    EXPECT_EQ(LfoSampleOwner.nativeObject, MainExecutableImage);
    EXPECT_EQ(LfoSampleOwner.nativeSize, 335872u);
    EXPECT_EQ(LfoSampleOwner.consoleElementSize, 2u);
    EXPECT_EQ(LfoSampleOwner.nativeElementSize, 2u);
}

class BootModuleDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        level_ = Core::GetLogLevel();
        console_ = Core::SetConsoleLogLevel(Core::LogLevel::Off);
        Core::SetLogLevel(Core::LogLevel::Info);
        Core::SetLogSink([this](const Core::LogRecord& r) { messages_.emplace_back(r.message); });
    }
    void TearDown() override {
        Core::SetLogSink({});
        Core::SetConsoleLogLevel(console_);
        Core::SetLogLevel(level_);
        ResetBootGlobals();
        Render::ClearConsoleTableBlock();
    }
    std::vector<std::string> messages_;

private:
    Core::LogLevel level_ = Core::LogLevel::Info;
    Core::LogLevel console_ = Core::LogLevel::Info;
};

TEST_F(BootModuleDataTest, WithoutExtractedDataEveryRowAndTableFails) {
    EXPECT_EQ(InitModuleData(nullptr), static_cast<int32_t>(ModuleDataTableCount + ModulePointerTablesCount));
    EXPECT_EQ(messages_, std::vector<std::string>{"module data: no extracted data"});
}

TEST_F(BootModuleDataTest, ASyntheticBootExecutableFillsItsRecords) {
    std::vector<uint8_t> boot(0x800 + kMainExecutableImageSize);
    for (size_t i = 0; i < boot.size(); ++i) boot[i] = static_cast<uint8_t>(i * 7 + (i >> 11));
    for (const auto& row : ModulePointerTableRows()) {  // null entries in the boot executable's tables
        if (std::string_view(row.module) == "SLUS_077.13") {
            std::fill_n(boot.begin() + row.sourceOffset, 4 * size_t{row.entryCount}, 0);
        }
    }
    // Every other module: zeros as far as its rows and tables reach (null table entries).
    auto extent = [](std::string_view path) {
        uint64_t end = 1;
        for (const auto& row : ModuleDataRows()) {
            if (path == row.module) end = std::max(end, uint64_t{row.sourceOffset} + row.size);
        }
        for (const auto& row : ModulePointerTableRows()) {
            if (path == row.module) end = std::max(end, uint64_t{row.sourceOffset} + 4 * uint64_t{row.entryCount});
        }
        return end;
    };
    std::vector<std::string> requested;
    const Content::ModuleFileReader reader = [&](std::string_view path) -> Core::Result<std::vector<uint8_t>> {
        requested.emplace_back(path);
        if (path == "SLUS_077.13") return boot;
        return std::vector<uint8_t>(extent(path), 0);
    };
    EXPECT_EQ(InitModuleData(&reader), 0);
    EXPECT_TRUE(std::equal(boot.begin() + 0x800, boot.end(), MainExecutableImage));
    EXPECT_TRUE(std::equal(boot.begin() + 0x31214, boot.begin() + 0x31214 + Render::kConsoleTableBlockSize,
                           Render::g_ConsoleTableBlock));
    EXPECT_EQ(messages_.back(),
              fmt::format("module data: {} globals, {} pointer tables ({} symbols) from {} modules; 0 failed",
                          ModuleDataTableCount, ModulePointerTablesCount, ConsoleAddressTableCount, requested.size()));
}

}  // namespace
}  // namespace OV::Game
