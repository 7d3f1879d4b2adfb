/*
 * Checks the rows that tell start-up what to copy or translate out of the disc's modules, and then
 * start-up itself. The plain tests walk the sections and check bounds, overlaps, kinds and the
 * reset without reading a module. The fixture tests build synthetic module files, run the start
 * through a reader that serves them, and compare the native records, the pointer tables and the
 * captured log with what was planted. The filled records and tables are process-wide globals, so
 * the fixture resets them after each test.
 */
#include "game/boot/ModuleDataTables.h"

#include "audio/driver/DriverRecords.h"
#include "audio/driver/SoundCommands.h"
#include "core/ByteOrder.h"
#include "core/Log.h"
#include "game/base/ActionTable.h"
#include "game/base/BootImage.h"
#include "game/combat/CombatModuleData.h"
#include "game/combat/FormulaCallbacks.h"
#include "game/session/GameServices.h"
#include "game/ui/MessageWindows.h"
#include "render/RenderState.h"
#include "render/math/MathTables.h"
#include "support/SyntheticModules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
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
    // The sums are made in 64 bits so that a large offset cannot wrap back into range. For the
    // boot executable, with file offset 0x800 and limit 335872, a row of 335872 bytes at 0x800
    // ends exactly at the limit and passes, while an offset of 0x7FF fails.
    return offset >= space.fileOffset && offset + bytes <= uint64_t{space.fileOffset} + space.limit;
}

// Gives null for a module without an address space. The record and address tests then skip their
// bounds checks, while the pointer table test treats it as a failure.
const ModuleAddressSpace* FindSpace(const char* module) { return Content::FindModuleAddressSpace(GameModules(), module); }

// This count and the two below feed the expected summary line of the start, so that line follows
// along when rows are added.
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

// Checks each record on its own first, then sorts all destinations by address to find any two that
// share bytes.
TEST(ModuleDataTablesTest, EveryModuleDataRowFitsAndNoDestinationsOverlap) {
    // A half-open range: end is the first byte after the destination.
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
            // A row whose module has no address space skips only the bounds check; its destination
            // still takes part in the overlap check.
            if (const ModuleAddressSpace* space = FindSpace(row.module)) {
                EXPECT_TRUE(InsideAddressSpace(*space, row.sourceOffset, row.size)) << name;
            }
            const auto* begin = static_cast<const uint8_t*>(row.destination);
            // The range covers the row's whole capacity, not just the bytes it copies, so an
            // overlap with the unused tail of a destination is found too.
            ranges.push_back({begin, begin + row.capacity, name});
        }
    }
    // The destinations are separate objects, for which the built-in < gives no specified order;
    // std::less does give a total one.
    std::sort(ranges.begin(), ranges.end(),
              [](const Range& a, const Range& b) { return std::less<const uint8_t*>()(a.begin, b.begin); });
    // Once sorted by start, neighbours are enough: if a range reaches into a later one, it also
    // reaches into the one right after it. Ranges that only touch pass, such as [0, 8) and [8,
    // 12). Starting at 1 leaves nothing to compare for an empty list or a single range.
    for (size_t i = 1; i < ranges.size(); ++i) {
        EXPECT_FALSE(std::less<const uint8_t*>()(ranges[i].begin, ranges[i - 1].end))
            << ranges[i - 1].row << " and " << ranges[i].row << " overlap";
    }
}

// Whatever a test wrote into the records and tables the module data fills, the resets of
// the game and of the render library empty them again, as before the module data is read.
TEST(ModuleDataTablesTest, TheResetEmptiesEveryFilledRecordAndTable) {
    // A destination together with its bytes as they were when the test began. That copy is taken
    // as the empty state, so earlier tests must have left the globals reset.
    struct Filled {
        std::string row;
        uint8_t* bytes;
        size_t size;
        std::vector<uint8_t> start;
    };
    std::vector<Filled> filled;
    const auto add = [&](std::string row, void* destination, size_t size) {
        auto* bytes = static_cast<uint8_t*>(destination);
        filled.push_back({std::move(row), bytes, size, std::vector<uint8_t>(bytes, bytes + size)});
    };
    // A null module is printed as "-", since it could not be formatted as a string.
    const auto where = [](const char* what, const ModuleDataSection& section, const char* module, uint32_t offset) {
        return fmt::format("{} {} from {} at {:#x}", section.owner, what, module ? module : "-", offset);
    };
    for (const ModuleDataSection& section : GameModuleDataSections()) {
        for (const Content::ModuleDataRecord& row : section.records)
            add(where("record", section, row.module, row.sourceOffset), row.destination, row.capacity);
        // Table entries are native pointers, so the size in bytes is the capacity times the
        // pointer size: 8 entries are 64 bytes with 8-byte pointers, not the 32 they take in the
        // module.
        for (const Content::PointerTableRecord& row : section.pointerTables)
            add(where("table", section, row.module, row.sourceOffset), row.destination,
                size_t(row.capacity) * sizeof(void*));
    }
    // With no rows the loops below would have nothing to check and the test would pass without
    // meaning.
    ASSERT_FALSE(filled.empty());
    // From here until the resets the pointer tables hold 0xA5 bytes instead of addresses, so
    // nothing may call or read through them in between.
    for (const Filled& f : filled) std::memset(f.bytes, 0xA5, f.size);
    Render::ResetRenderState();
    ResetAllGameState();
    for (const Filled& f : filled)
        EXPECT_TRUE(std::equal(f.bytes, f.bytes + f.size, f.start.begin())) << f.row << " keeps what was written";
}

// Sorts each address row into a kind by its console size and element size, and checks that the
// native sizes agree with that kind. An element size of 2, as LfoSampleOwner has, is not accepted
// among these rows.
TEST(ModuleDataTablesTest, EveryConsoleAddressRowIsOfAKnownKind) {
    for (const ModuleDataSection& section : GameModuleDataSections()) {
        for (const ConsoleAddressRecord& row : section.addresses) {
            SCOPED_TRACE(fmt::format("{}: {} 0x{:08X}", section.owner, row.module != nullptr ? row.module : "<missing>",
                                     row.consoleAddress));
            if (row.module == nullptr && row.consoleAddress == 0) continue;  // decided at start-up from the disc
            EXPECT_NE(row.nativeObject, nullptr);
            if (const ModuleAddressSpace* space = FindSpace(row.module)) {
                EXPECT_GE(row.consoleAddress, space->loadAddress);
                // The end may equal the end of the address space. The sums are 64-bit because
                // console addresses already use the top bit of 32.
                EXPECT_LE(uint64_t{row.consoleAddress} + row.consoleSize, uint64_t{space->loadAddress} + space->limit);
            }
            // A console size of 0 marks a function: it has an address but no bytes to map, so the
            // other sizes must be 0 as well.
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
                // Each 4-byte console address becomes an 8-byte pointer, so 16 entries grow from
                // 64 to 128 bytes.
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
            // The destination must have exactly as many slots as the table has entries, so no slot
            // is left unfilled and none is written past the end.
            EXPECT_EQ(row.capacity, row.entryCount);
            const ModuleAddressSpace* space = FindSpace(row.module);
            // Unlike a record, a table cannot do without an address space.
            ASSERT_NE(space, nullptr);
            // Entries are 4 bytes in the module whatever the native pointer size: 256 entries need
            // 1024 bytes.
            EXPECT_TRUE(InsideAddressSpace(*space, row.sourceOffset, 4 * uint64_t{row.entryCount}));
            // A table either has no sample data owner or has this very object; the comparison is
            // by address, so an equal copy would fail.
            EXPECT_TRUE(row.sampleDataOwner == nullptr || row.sampleDataOwner == &LfoSampleOwner);
        }
    }
}

TEST(ModuleDataTablesTest, TheBootImageIsTheLastRowAndTheLfoOwner) {
    const auto sections = GameModuleDataSections();
    // Both emptiness checks must stop the test, because back() on an empty range is undefined.
    ASSERT_FALSE(sections.empty());
    ASSERT_FALSE(sections.back().records.empty());
    const Content::ModuleDataRecord& last = sections.back().records.back();
    EXPECT_STREQ(last.module, "SLUS_077.13");
    EXPECT_EQ(last.sourceOffset, 0x800u);
    EXPECT_EQ(last.size, 335872u);
    EXPECT_EQ(last.destination, MainExecutableImage);

    EXPECT_STREQ(LfoSampleOwner.module, "SLUS_077.13");
    // This is the address at which file byte 0x800 loads, so the owner and the last row describe
    // the same bytes, once by address and once by file offset.
    EXPECT_EQ(LfoSampleOwner.consoleAddress, 0x80010000u);
    EXPECT_EQ(LfoSampleOwner.consoleSize, 335872u);
    EXPECT_EQ(LfoSampleOwner.nativeObject, MainExecutableImage);
    EXPECT_EQ(LfoSampleOwner.nativeSize, 335872u);
    // The element size is 2 on both sides, so the data is not widened and the console and native
    // sizes stay equal.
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
    // A file offset maps to loadAddress + (offset - fileOffset): battle offset 0x7F984 is
    // 0x80068800 + 0x7F984 = 0x800E8184. The effect module loads at 0x800F9800, just where the
    // battle module's 0x91000 bytes end, and its limit reaches 0x80200000, the end of the
    // console's 2 MB of main memory.
    for (Case c : {Case{"SLUS_077.13", 0x80010000, 0x800, 335872}, Case{"BATTLE/BATTLE.PRG", 0x80068800, 0, 0x91000},
                   Case{"EFFECT/PLG074.BIN", 0x800F9800, 0, 0x106800}}) {
        const ModuleAddressSpace* space = FindSpace(c.module);
        ASSERT_NE(space, nullptr) << c.module;
        EXPECT_EQ(space->loadAddress, c.loadAddress) << c.module;
        EXPECT_EQ(space->fileOffset, c.fileOffset) << c.module;
        EXPECT_EQ(space->limit, c.limit) << c.module;
    }
    // The lookup is exact: two digits or letters in place of the three digits find nothing, and
    // neither does the boot name in lower case.
    for (const char* other : {"TITLE/TITLE.PRG", "EFFECT/PLG74.BIN", "EFFECT/PLGABC.BIN", "slus_077.13"}) {
        EXPECT_EQ(FindSpace(other), nullptr) << other;
    }
    EXPECT_STREQ(GameModules().residentModule, "SLUS_077.13");
}

// Captures the log and runs start-up from synthetic files. InitFromSyntheticModules leaves the
// files, the requested paths and a copy of the boot executable in members, so a test can compare
// the globals with them afterwards.
class BootModuleDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        level_ = Core::GetLogLevel();
        // Setting the console level hands back the previous one, which TearDown needs to restore
        // it. Messages still go to the sink below.
        console_ = Core::SetConsoleLogLevel(Core::LogLevel::Off);
        Core::SetLogLevel(Core::LogLevel::Info);
        // The sink keeps a pointer to this fixture, so TearDown has to remove it before the
        // fixture is destroyed.
        Core::SetLogSink([this](const Core::LogRecord& r) { messages_.emplace_back(r.message); });
    }
    void TearDown() override {
        Core::SetLogSink({});
        Core::SetConsoleLogLevel(console_);
        Core::SetLogLevel(level_);
        ResetAllGameState();
        Render::ResetRenderState();
    }

    // Initialises the set from its synthetic modules and checks every table's entries.
    void InitFromSyntheticModules(const Content::ModuleDataSet& set, int32_t failures,
                                  const std::vector<OV::Test::PlantedEntries>& planted = {}) {
        modules_ = OV::Test::MakeSyntheticModules(set, planted);
        const OV::Test::SyntheticModules& modules = modules_;
        // The streamed text is evaluated only when the check fails, so front() is never called on
        // an empty list.
        EXPECT_TRUE(modules.unfilled.empty()) << "a pointer table names no registered address: "
                                              << modules.unfilled.front();
        // Only the paths are cleared, so requested_ describes the latest start, while messages_
        // keeps collecting through the whole test.
        requested_.clear();
        const Content::ModuleFileReader reader = [&](std::string_view path) -> Core::Result<std::vector<uint8_t>> {
            // Noted before the lookup, so a path that is not listed is counted as well.
            requested_.emplace_back(path);
            auto found = modules.files.find(path);
            if (found == modules.files.end()) return Core::MakeError("not listed");
            return found->second;
        };
        EXPECT_EQ(Content::InitModuleData(set, &reader), failures);
        for (const auto& table : modules.tables) {
            // Reads every table, including those of function pointers, as an array of object
            // pointers, so one comparison serves all of them.
            const auto* native = static_cast<const void* const*>(table.row->destination);
            for (size_t i = 0; i < table.expected.size(); ++i) {
                // On a mismatch the message also shows the console address read from the file, 4
                // bytes per entry from the table's offset.
                EXPECT_EQ(native[i], table.expected[i]) << table.row->module << " +" << table.row->sourceOffset << " [" << i << "]"
                    << fmt::format(" 0x{:08X}", Core::ReadU32(modules.files.at(table.row->module).data() + table.row->sourceOffset + 4 * i));
            }
        }
        // Stays empty for a set that has no boot executable, where at() would throw.
        boot_ = modules.files.count("SLUS_077.13") ? modules.files.at("SLUS_077.13") : std::vector<uint8_t>{};
    }

    std::vector<std::string> messages_;
    std::vector<std::string> requested_;
    std::vector<uint8_t> boot_;
    OV::Test::SyntheticModules modules_;

private:
    Core::LogLevel level_ = Core::LogLevel::Info;
    Core::LogLevel console_ = Core::LogLevel::Info;
};

TEST_F(BootModuleDataTest, WithoutExtractedDataEveryRowAndTableFails) {
    // A null reader means there is no extracted data at all. Every entry that can fail is counted,
    // yet the log gets one line and not one per row.
    EXPECT_EQ(InitModuleData(nullptr), OV::Test::FailableEntries(GameModuleDataSet()));
    EXPECT_EQ(messages_, std::vector<std::string>{"module data: no extracted data"});
}

TEST_F(BootModuleDataTest, ASyntheticBootExecutableFillsItsRecordsAndTables) {
    InitFromSyntheticModules(GameModuleDataSet(), 0);
    // The size must be right before the iterators below are formed, as they reach 0x800 and
    // 0x31214 bytes into the file.
    ASSERT_EQ(boot_.size(), 0x800 + kMainExecutableImageSize);
    EXPECT_TRUE(std::equal(boot_.begin() + 0x800, boot_.end(), MainExecutableImage));
    // This block lies inside the executable image, so the same file bytes are copied both into
    // MainExecutableImage and here.
    EXPECT_TRUE(std::equal(boot_.begin() + 0x31214, boot_.begin() + 0x31214 + Render::kConsoleTableBlockSize,
                           Render::g_ConsoleTableBlock));
    // The summary must be the last message. requested_.size() equals its module count only if
    // start-up asks for each file once.
    EXPECT_EQ(messages_.back(),
              fmt::format("module data: {} globals, {} pointer tables ({} symbols) from {} modules; 0 failed",
                          TotalRecords(), TotalTables(), TotalAddresses(), requested_.size()));
}

// The 26 status setters as a disc's effect table holds them: the two known ends and
// 24 ascending addresses between.
std::vector<uint32_t> StatusSetterAddresses() {
    std::vector<uint32_t> addresses = {0x80083998};
    // Runs from 0x800839D8 for k = 1 to 0x80083F98 for k = 24, which stays below the last setter,
    // so all 26 are distinct and ascending.
    for (uint32_t k = 1; k <= 24; ++k) addresses.push_back(0x80083998 + 0x40 * k);
    addresses.push_back(0x80084028);
    return addresses;
}

// A disc-shaped battle module: the data-pointer tables point into its data, the
// effect table holds the setters; every table translates and the start goes on.
TEST_F(BootModuleDataTest, ASyntheticDiscTranslatesItsDataPointersAndStatusSetters) {
    // The setters take the first 26 of the 70 entries in the effect table at 0x7FB78.
    InitFromSyntheticModules(GameModuleDataSet(), 0, {{kBattleModulePath, 0x7FB78, StatusSetterAddresses()}});
    const std::vector<uint8_t>& battle = modules_.files.at(kBattleModulePath);
    ASSERT_GT(battle.size(), kBattleDataOffset);
    EXPECT_TRUE(std::equal(battle.begin() + kBattleDataOffset, battle.end(), BattleDataImage));
    // The synthetic file may end before the image does; the part of the image after the file's
    // last byte must then be zero.
    EXPECT_TRUE(std::all_of(BattleDataImage + (battle.size() - kBattleDataOffset), BattleDataImage + kBattleDataSize,
                            [](uint8_t b) { return b == 0; }));

    // Data pointers land on the battle data's own bytes.
    const auto expectInBattleData = [&](const void* const* native, uint32_t offset, size_t count) {
        // The targets are file offsets, so subtracting the start of the battle data gives the
        // position in the image. With the data starting at 0x7F984, a target of 0x7FA00 is byte
        // 0x7C of the image.
        const std::vector<uint32_t>& targets = modules_.dataTargets.at({kBattleModulePath, offset});
        // This ASSERT leaves only the lambda, so the checks after the call still run.
        ASSERT_EQ(targets.size(), count);
        for (size_t i = 0; i < count; ++i) {
            EXPECT_EQ(native[i], BattleDataImage + (targets[i] - kBattleDataOffset)) << offset << " [" << i << "]";
        }
    };
    expectInBattleData(reinterpret_cast<const void* const*>(g_ActionGroupLists), 0x835AC, 4);
    expectInBattleData(reinterpret_cast<const void* const*>(g_BalloonShapeTable), 0x82D88, 16);
    ASSERT_NE(g_ActionGroupLists[2], nullptr);
    // Reads through the translated pointer, so the byte it reaches is checked as well as the
    // address.
    EXPECT_EQ(g_ActionGroupLists[2][0], battle[modules_.dataTargets.at({kBattleModulePath, 0x835AC})[2]]);

    // The LFO selectors that name the looping waveform keep it.
    ASSERT_NE(Audio::g_LfoWaveformTable[0], nullptr);
    EXPECT_EQ(Audio::g_LfoWaveformTable[0][0], 5);
    EXPECT_EQ(Audio::g_LfoWaveformTable[0][1], 7);
    // Only 16 entries are compared. The table starts at 0x209A0 and the sound command table at
    // 0x209E0, which is 64 bytes or 16 entries later, so entry 16 onwards shares its bytes with
    // the sound commands.
    for (size_t i = 1; i < 16; ++i) EXPECT_EQ(Audio::g_LfoWaveformTable[i], Audio::g_LfoWaveformTable[0]) << i;

    // The setters in the order of their rules.
    const int rules[26] = {5, 7, 9, 19, 4, 6, 8, 10, 20, 11, 12, 18, 17, 29, 13, 14, 15, 16, 21, 22, 23, 24, 25, 26, 27, 28};
    for (size_t i = 0; i < 26; ++i) {
        EXPECT_EQ(reinterpret_cast<const void*>(g_EffectCallbackTable[i]),
                  FindFormulaOperation(FormulaOperation::Table::Effect, fmt::format("SetStatus{}", rules[i])))
            << rules[i];
    }
    EXPECT_EQ(std::count_if(messages_.begin(), messages_.end(),
                            [](const std::string& m) { return m.find("no safe native mapping") != std::string::npos; }),
              0);
}

// An address the port does not map leaves its entry null, names its table once, and
// the start goes on; without the 26 setters the 24 between the ends stay unmapped.
TEST_F(BootModuleDataTest, AnUnknownAddressLeavesItsEntryNullAndTheStartGoesOn) {
    std::vector<uint32_t> setters = StatusSetterAddresses();
    // Drops the sixth address, 0x80083AD8. Both ends are still there, but 25 distinct setters
    // remain, too few to match them to rules by rank.
    setters.erase(setters.begin() + 5);
    ResetAllGameState();
    // Taken after the reset and before the start, so it is the handler in place before the disc's
    // table is read.
    const Audio::SoundCommandHandler built = Audio::g_SoundCommandTable.handlers[1];
    // Sound commands 0 and 1: a known handler (pause the music) and an unknown address.
    InitFromSyntheticModules(GameModuleDataSet(), 0,
                             {{kBattleModulePath, 0x7FA34, {0x8007E97C, 0x8007E980}},
                              {kBattleModulePath, 0x7FB78, setters},
                              {kBootExecutablePath, 0x209E0, {0x800187F8, 0x800187FC}}});
    EXPECT_EQ(reinterpret_cast<const void*>(g_HitChanceTable[0]),
              FindFormulaOperation(FormulaOperation::Table::HitChance, "ChanceAfterFirstWord"));
    // An address without a mapping is not counted as a failure, which is why the start above still
    // expects 0.
    EXPECT_EQ(g_HitChanceTable[1], nullptr);
    EXPECT_EQ(reinterpret_cast<const void*>(g_EffectCallbackTable[0]),
              FindFormulaOperation(FormulaOperation::Table::Effect, "SetStatus5"));
    // The first setter is mapped by its own address, but the second only by its rank among all 26,
    // so it stays null.
    EXPECT_EQ(g_EffectCallbackTable[1], nullptr);
    // Counts exact matches of the whole line, so an expected 1 also shows that the message is not
    // repeated.
    const auto logged = [&](const std::string& line) {
        return std::count(messages_.begin(), messages_.end(), line);
    };
    EXPECT_EQ(logged("pointer table BATTLE/BATTLE.PRG +0x7FA34: 1 of 8 entries have no safe native mapping (first "
                     "0x8007E980); they stay null"),
              1);
    // The disc's sound command table binds the handlers it names; the rest keep the built ones.
    const Content::ConsoleAddressMap map = Content::BuildConsoleAddressMap(GameModuleDataSections(), kBootExecutablePath);
    EXPECT_EQ(reinterpret_cast<const void*>(Audio::g_SoundCommandTable.handlers[0]),
              Content::ResolveConsoleAddress(map, kBootExecutablePath, 0x800187F8));
    // The null left by the unknown address 0x800187FC must not replace the built handler.
    EXPECT_EQ(Audio::g_SoundCommandTable.handlers[1], built);
    EXPECT_EQ(logged("effect table: 25 distinct status setters in 0x80083998..0x80084028, not 26 with both ends; the "
                     "24 between stay unmapped"),
              1);
    // Of the 25 planted setters the two ends are mapped, which leaves 23. The first of those is
    // 0x80083998 + 0x40 = 0x800839D8.
    EXPECT_EQ(logged("pointer table BATTLE/BATTLE.PRG +0x7FB78: 23 of 70 entries have no safe native mapping (first "
                     "0x800839D8); they stay null"),
              1);
}

// The same check over a small set of the same shape: a table of handlers in the
// battle module, one in the boot executable, an LFO table. A handler whose console
// address is not registered leaves its table unfilled.
int HandlerA(int x) { return x + 1; }
// Must differ from HandlerA in its body: a linker that merges identical functions could otherwise
// give both one address, and the checks could not tell them apart.
int HandlerB(int x) { return x + 2; }
// These tables belong to the test below and are not among the game's rows, so the checks over
// GameModuleDataSections do not cover them.
int (*g_BattleHandlers[3])(int);
int (*g_BootHandlers[2])(int);
const void* g_Waveforms[2];

// The battle section holds all three tables, two of them from the boot executable, while the boot
// handler is registered in the other section. Addresses must therefore resolve across sections.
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
    // The battle module registers only HandlerA. The second entry holds an address of the boot
    // executable, the resident module, and must resolve from a battle table too.
    EXPECT_EQ(g_BattleHandlers[1], &HandlerB);  // through the boot executable
    EXPECT_EQ(g_BootHandlers[0], &HandlerB);

    // Without its registered address the boot table has nothing to resolve to.
    const Content::ModuleDataSection unregistered[] = {{"battle", {}, battleAddresses, tables}};
    // Only the files are built here; start-up does not run again, so the tables keep their
    // pointers from above.
    const OV::Test::SyntheticModules modules = OV::Test::MakeSyntheticModules({unregistered, GameModules()});
    // The offset is printed in decimal: 64 is the boot table's 0x40. The battle table still has
    // HandlerA to name, and the LFO table has its owner in its own row, so neither is listed.
    EXPECT_EQ(modules.unfilled, std::vector<std::string>{"SLUS_077.13 +64"});
}

}  // namespace
}  // namespace OV::Game
