#include "game/boot/ModuleDataTables.h"

#include "core/Log.h"
#include "game/boot/BootImage.h"
#include "game/boot/GameServices.h"
#include "render/RenderState.h"
#include "render/math/MathTables.h"
#include "support/SyntheticModules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace OV::Game {
namespace {

using Content::ConsoleAddressRecord;
using Content::ModuleAddressSpace;
using Content::ModuleDataSection;

// Whether [offset, offset + bytes) of a module file lies in the module's address space.
bool InsideAddressSpace(const ModuleAddressSpace& space, uint64_t offset, uint64_t bytes) {
    return offset >= space.fileOffset && offset + bytes <= uint64_t{space.fileOffset} + space.limit;
}

const ModuleAddressSpace* FindSpace(const char* module) { return Content::FindModuleAddressSpace(GameModules(), module); }

size_t TotalRecords() {
    size_t n = 0;
    for (const ModuleDataSection& section : GameModuleDataSections()) n += section.records.size();
    return n;
}
size_t TotalAddresses() {
    size_t n = 0;
    for (const ModuleDataSection& section : GameModuleDataSections()) n += section.addresses.size();
    return n;
}
size_t TotalTables() {
    size_t n = 0;
    for (const ModuleDataSection& section : GameModuleDataSections()) n += section.pointerTables.size();
    return n;
}

TEST(ModuleDataTablesTest, EveryModuleDataRowFitsAndNoDestinationsOverlap) {
    struct Range {
        const uint8_t* begin;
        const uint8_t* end;
        std::string row;
    };
    std::vector<Range> ranges;
    for (const ModuleDataSection& section : GameModuleDataSections()) {
        for (size_t i = 0; i < section.records.size(); ++i) {
            const Content::ModuleDataRecord& row = section.records[i];
            const std::string name = fmt::format("{} row {}", section.owner, i);
            ASSERT_NE(row.module, nullptr) << name;
            EXPECT_NE(row.destination, nullptr) << name;
            EXPECT_LE(row.size, row.capacity) << name;
            if (const ModuleAddressSpace* space = FindSpace(row.module)) {
                EXPECT_TRUE(InsideAddressSpace(*space, row.sourceOffset, row.size)) << name;
            }
            const auto* begin = static_cast<const uint8_t*>(row.destination);
            ranges.push_back({begin, begin + row.capacity, name});
        }
    }
    std::sort(ranges.begin(), ranges.end(),
              [](const Range& a, const Range& b) { return std::less<const uint8_t*>()(a.begin, b.begin); });
    for (size_t i = 1; i < ranges.size(); ++i) {
        EXPECT_FALSE(std::less<const uint8_t*>()(ranges[i].begin, ranges[i - 1].end))
            << ranges[i - 1].row << " and " << ranges[i].row << " overlap";
    }
}

TEST(ModuleDataTablesTest, EveryConsoleAddressRowIsOfAKnownKind) {
    for (const ModuleDataSection& section : GameModuleDataSections()) {
        for (const ConsoleAddressRecord& row : section.addresses) {
            SCOPED_TRACE(fmt::format("{}: {} 0x{:08X}", section.owner, row.module != nullptr ? row.module : "<missing>",
                                     row.consoleAddress));
            ASSERT_NE(row.module, nullptr);
            EXPECT_NE(row.nativeObject, nullptr);
            if (const ModuleAddressSpace* space = FindSpace(row.module)) {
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
}

TEST(ModuleDataTablesTest, EveryPointerTableLiesInItsModuleAndFitsItsDestination) {
    for (const ModuleDataSection& section : GameModuleDataSections()) {
        for (const Content::PointerTableRecord& row : section.pointerTables) {
            SCOPED_TRACE(fmt::format("{}: {} +0x{:X}", section.owner, row.module != nullptr ? row.module : "<missing>",
                                     row.sourceOffset));
            ASSERT_NE(row.module, nullptr);
            EXPECT_NE(row.destination, nullptr);
            EXPECT_EQ(row.capacity, row.entryCount);
            const ModuleAddressSpace* space = FindSpace(row.module);
            ASSERT_NE(space, nullptr);
            EXPECT_TRUE(InsideAddressSpace(*space, row.sourceOffset, 4 * uint64_t{row.entryCount}));
            EXPECT_TRUE(row.sampleDataOwner == nullptr || row.sampleDataOwner == &LfoSampleOwner);
        }
    }
}

TEST(ModuleDataTablesTest, TheBootImageIsTheLastRowAndTheLfoOwner) {
    const auto sections = GameModuleDataSections();
    ASSERT_FALSE(sections.empty());
    ASSERT_FALSE(sections.back().records.empty());
    const Content::ModuleDataRecord& last = sections.back().records.back();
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

TEST(ModuleDataTablesTest, TheGameModulesHaveTheirAddressSpaces) {
    struct Case {
        const char* module;
        uint32_t loadAddress;
        uint32_t fileOffset;
        uint32_t limit;
    };
    for (Case c : {Case{"SLUS_077.13", 0x80010000, 0x800, 335872}, Case{"BATTLE/BATTLE.PRG", 0x80068800, 0, 0x91000},
                   Case{"EFFECT/PLG074.BIN", 0x800F9800, 0, 0x106800}}) {
        const ModuleAddressSpace* space = FindSpace(c.module);
        ASSERT_NE(space, nullptr) << c.module;
        EXPECT_EQ(space->loadAddress, c.loadAddress) << c.module;
        EXPECT_EQ(space->fileOffset, c.fileOffset) << c.module;
        EXPECT_EQ(space->limit, c.limit) << c.module;
    }
    for (const char* other : {"TITLE/TITLE.PRG", "EFFECT/PLG74.BIN", "EFFECT/PLGABC.BIN", "slus_077.13"}) {
        EXPECT_EQ(FindSpace(other), nullptr) << other;
    }
    EXPECT_STREQ(GameModules().residentModule, "SLUS_077.13");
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
        ResetBootState();
        Render::ResetRenderState();
    }

    // Initialises the set from its synthetic modules and checks every table's entries.
    void InitFromSyntheticModules(const Content::ModuleDataSet& set, int32_t failures) {
        const OV::Test::SyntheticModules modules = OV::Test::MakeSyntheticModules(set);
        EXPECT_TRUE(modules.unfilled.empty()) << "a pointer table names no registered address: "
                                              << modules.unfilled.front();
        requested_.clear();
        const Content::ModuleFileReader reader = [&](std::string_view path) -> Core::Result<std::vector<uint8_t>> {
            requested_.emplace_back(path);
            auto found = modules.files.find(path);
            if (found == modules.files.end()) return Core::MakeError("not listed");
            return found->second;
        };
        EXPECT_EQ(Content::InitModuleData(set, &reader), failures);
        for (const auto& table : modules.tables) {
            const auto* native = static_cast<const void* const*>(table.row->destination);
            for (size_t i = 0; i < table.expected.size(); ++i) {
                EXPECT_EQ(native[i], table.expected[i]) << table.row->module << " +" << table.row->sourceOffset << " [" << i << "]";
            }
        }
        boot_ = modules.files.count("SLUS_077.13") ? modules.files.at("SLUS_077.13") : std::vector<uint8_t>{};
    }

    std::vector<std::string> messages_;
    std::vector<std::string> requested_;
    std::vector<uint8_t> boot_;

private:
    Core::LogLevel level_ = Core::LogLevel::Info;
    Core::LogLevel console_ = Core::LogLevel::Info;
};

TEST_F(BootModuleDataTest, WithoutExtractedDataEveryRowAndTableFails) {
    EXPECT_EQ(InitModuleData(nullptr), OV::Test::FailableEntries(GameModuleDataSet()));
    EXPECT_EQ(messages_, std::vector<std::string>{"module data: no extracted data"});
}

TEST_F(BootModuleDataTest, ASyntheticBootExecutableFillsItsRecordsAndTables) {
    InitFromSyntheticModules(GameModuleDataSet(), 0);
    ASSERT_EQ(boot_.size(), 0x800 + kMainExecutableImageSize);
    EXPECT_TRUE(std::equal(boot_.begin() + 0x800, boot_.end(), MainExecutableImage));
    EXPECT_TRUE(std::equal(boot_.begin() + 0x31214, boot_.begin() + 0x31214 + Render::kConsoleTableBlockSize,
                           Render::g_ConsoleTableBlock));
    EXPECT_EQ(messages_.back(),
              fmt::format("module data: {} globals, {} pointer tables ({} symbols) from {} modules; 0 failed",
                          TotalRecords(), TotalTables(), TotalAddresses(), requested_.size()));
}

// The same check over a small set of the same shape: a table of handlers in the
// battle module, one in the boot executable, an LFO table. A handler whose console
// address is not registered leaves its table unfilled.
int HandlerA(int x) { return x + 1; }
int HandlerB(int x) { return x + 2; }
int (*g_BattleHandlers[3])(int);
const void* g_BootHandlers[2];
const void* g_Waveforms[2];

TEST_F(BootModuleDataTest, PointerTablesResolveToTheRegisteredFunctions) {
    const Content::ConsoleAddressRecord battleAddresses[] = {
        Content::FunctionAt("BATTLE/BATTLE.PRG", 0x80069C6C, &HandlerA),
    };
    const Content::ConsoleAddressRecord bootAddresses[] = {
        Content::FunctionAt("SLUS_077.13", 0x80020000, &HandlerB),
    };
    const Content::PointerTableRecord tables[] = {
        Content::PointerTableAt("BATTLE/BATTLE.PRG", 0x10, g_BattleHandlers),
        Content::PointerTableAt("SLUS_077.13", 0x40, g_BootHandlers),
        Content::LfoTableAt("SLUS_077.13", 0x80, g_Waveforms, LfoSampleOwner),
    };
    const Content::ModuleDataSection sections[] = {
        {"battle", {}, battleAddresses, tables},
        {"boot", {}, bootAddresses, {}},
    };
    InitFromSyntheticModules({sections, GameModules()}, 0);
    EXPECT_EQ(g_BattleHandlers[0], &HandlerA);
    EXPECT_EQ(g_BattleHandlers[1], &HandlerB);  // through the boot executable
    EXPECT_EQ(g_BootHandlers[0], Content::NativeFunction(&HandlerB));

    // Without its registered address the boot table has nothing to resolve to.
    const Content::ModuleDataSection unregistered[] = {{"battle", {}, battleAddresses, tables}};
    const OV::Test::SyntheticModules modules = OV::Test::MakeSyntheticModules({unregistered, GameModules()});
    EXPECT_EQ(modules.unfilled, std::vector<std::string>{"SLUS_077.13 +64"});
}

}  // namespace
}  // namespace OV::Game
