#include "content/ModuleData.h"

#include "core/Log.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace OV::Content {
namespace {

using Core::LogLevel;

// Captures every record at debug and above while it lives; module data logs on "content".
struct LogCapture : Test::LogCapture {
    LogCapture() : Test::LogCapture(LogLevel::Debug) {}
    std::vector<std::string> Messages(LogLevel level) const { return Test::LogCapture::Messages(level, "content"); }
};

// Module files in memory, with a count of reads per path.
struct FakeModules {
    std::map<std::string, std::vector<uint8_t>, std::less<>> files;
    std::map<std::string, int, std::less<>> reads;

    ModuleFileReader Reader() {
        return [this](std::string_view path) -> Core::Result<std::vector<uint8_t>> {
            ++reads[std::string(path)];
            auto found = files.find(path);
            if (found == files.end()) return Core::MakeError("no such file");
            return found->second;
        };
    }
};

void PutU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    if (bytes.size() < offset + 4) bytes.resize(offset + 4);
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

void PutU16(uint8_t* bytes, size_t offset, uint16_t value) {
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

constexpr const char* kBattle = "BATTLE/BATTLE.PRG";
constexpr const char* kBoot = "SLUS_077.13";

int NativeFunctionA(int x) { return x + 1; }
int NativeFunctionB(int x) { return x + 2; }
int BootFunction(int x) { return x + 3; }

// One record of every kind, and a pair whose ranges overlap.
struct AddressFixture {
    uint8_t eventTable[2048] = {};
    uint8_t flag[1] = {};
    uint8_t constants[40] = {};
    uint8_t wide[0x100] = {};
    uint8_t inner[4] = {};
    uint8_t bytewise[16] = {};
    std::vector<ConsoleAddressRecord> rows;

    AddressFixture() {
        rows = {
            {kBattle, 0x800E9D30, 1024, eventTable, 2048, 4, 8},
            {kBattle, 0x80069C6C, 0, NativeFunction(&NativeFunctionA), 0, 0, 0},
            {kBattle, 0x800E8F28, 4, flag, 1, 1, 1},
            {kBattle, 0x80070000, 20, constants, 40, 0, 0},
            {kBattle, 0x80080000, 0x100, wide, 0x100, 1, 1},
            {kBattle, 0x80080010, 4, inner, 4, 0, 0},
            {kBattle, 0x80090000, 16, nullptr, 16, 1, 1},
            {kBattle, 0x800A0000, 16, bytewise, 16, 1, 1},
            {kBoot, 0x80020000, 0, NativeFunction(&BootFunction), 0, 0, 0},
            {nullptr, 0x80069C70, 0, NativeFunction(&NativeFunctionB), 0, 0, 0},  // no module: skipped
        };
    }
};

const void* At(const void* base, size_t offset) { return static_cast<const uint8_t*>(base) + offset; }

// One lookup or one table over a map built from the rows alone, with the boot
// executable as the resident module.
const void* LookupConsoleAddress(std::span<const ConsoleAddressRecord> rows, std::string_view module,
                                 uint32_t address) {
    return ResolveConsoleAddressWithFallback(BuildConsoleAddressMap(rows, kBoot), module, address);
}
bool TranslatePointerTableStandalone(const PointerTableRecord& row, std::span<const ConsoleAddressRecord> rows,
                                     std::span<const uint8_t> moduleBytes) {
    return TranslatePointerTable(row, moduleBytes, BuildConsoleAddressMap(rows, kBoot));
}

TEST(ConsoleAddressMapTest, EachRowKindMapsOnlyWhereItsNativeLayoutIsKnown) {
    AddressFixture f;
    const ConsoleAddressMap map = BuildConsoleAddressMap(f.rows, kBoot);
    struct Case {
        const char* name;
        uint32_t address;
        const void* expected;
    };
    const Case cases[] = {
        {"function entry", 0x80069C6C, NativeFunction(&NativeFunctionA)},
        {"inside a function", 0x80069C70, nullptr},
        {"pointer array start", 0x800E9D30, f.eventTable},
        {"pointer array element 3", 0x800E9D30 + 12, At(f.eventTable, 24)},
        {"pointer array last element", 0x800E9D30 + 1020, At(f.eventTable, 2040)},
        {"inside a pointer element", 0x800E9D30 + 6, nullptr},
        {"past the pointer array", 0x800E9D30 + 1024, nullptr},
        {"byte record start", 0x800E8F28, f.flag},
        {"byte record beyond its native size", 0x800E8F29, nullptr},
        {"byte-for-byte offset", 0x800A0000 + 13, At(f.bytewise, 13)},
        {"start-only record", 0x80070000, f.constants},
        {"one byte into a start-only record", 0x80070001, nullptr},
        {"wide record below the inner one", 0x80080008, At(f.wide, 8)},
        {"only the nearest record counts", 0x80080020, nullptr},
        {"record without a native object", 0x80090000, nullptr},
        {"below every record", 0x80010000, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResolveConsoleAddress(map, kBattle, c.address), c.expected) << c.name;
        EXPECT_EQ(LookupConsoleAddress(f.rows, kBattle, c.address), c.expected) << c.name;
    }
    EXPECT_EQ(ResolveConsoleAddress(map, "MENU/MENU0.PRG", 0x80069C6C), nullptr);
    EXPECT_EQ(map.byModule.size(), 2u);
}

TEST(ConsoleAddressMapTest, ModulesFallBackToTheBootExecutable) {
    AddressFixture f;
    const ConsoleAddressMap map = BuildConsoleAddressMap(f.rows, kBoot);
    const void* boot = NativeFunction(&BootFunction);
    EXPECT_EQ(ResolveConsoleAddress(map, kBattle, 0x80020000), nullptr);
    EXPECT_EQ(ResolveConsoleAddressWithFallback(map, kBattle, 0x80020000), boot);
    EXPECT_EQ(ResolveConsoleAddressWithFallback(map, "EFFECT/PLG074.BIN", 0x80020000), boot);
    EXPECT_EQ(ResolveConsoleAddressWithFallback(map, kBoot, 0x80020000), boot);
    // The battle module's own record wins over the boot executable.
    EXPECT_EQ(ResolveConsoleAddressWithFallback(map, kBattle, 0x80069C6C), NativeFunction(&NativeFunctionA));
    EXPECT_EQ(ResolveConsoleAddressWithFallback(map, kBoot, 0x80069C6C), nullptr);
    // Without a resident module nothing falls back.
    EXPECT_EQ(ResolveConsoleAddressWithFallback(BuildConsoleAddressMap(f.rows, ""), kBattle, 0x80020000), nullptr);
}

TEST(ModuleDataCopyTest, ARowIsCopiedOnlyWhenItFitsItsSourceAndRecord) {
    const std::vector<uint8_t> module = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t record[6];
    struct Case {
        const char* name;
        ModuleDataRecord row;
        bool valid;
        size_t copied;
    };
    const Case cases[] = {
        {"whole module", {kBattle, 0, 6, record, 6}, true, 6},
        {"to the end of the module", {kBattle, 5, 3, record, 6}, true, 3},
        {"size below capacity", {kBattle, 2, 5, record, 6}, true, 5},
        {"nothing", {kBattle, 8, 0, record, 6}, true, 0},
        {"past the module end", {kBattle, 6, 3, record, 6}, false, 0},
        {"offset overflow", {kBattle, 0xFFFFFFFF, 2, record, 6}, false, 0},
        {"over capacity", {kBattle, 0, 7, record, 6}, false, 0},
        {"no destination", {kBattle, 0, 1, nullptr, 6}, false, 0},
    };
    for (const Case& c : cases) {
        std::memset(record, 0xEE, sizeof record);
        EXPECT_EQ(CopyModuleData(c.row, module), c.valid) << c.name;
        for (size_t i = 0; i < sizeof record; ++i) {
            const uint8_t expected = i < c.copied ? module[c.row.sourceOffset + i] : 0xEE;
            EXPECT_EQ(record[i], expected) << c.name << " byte " << i;
        }
    }
    EXPECT_FALSE(CopyModuleData({kBattle, 0, 1, record, 6}, {}));
}

// A module image takes what the file holds from its offset on and zeroes the rest.
TEST(ModuleDataCopyTest, AModuleImageTakesTheFileToItsEnd) {
    const std::vector<uint8_t> module = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t image[6];
    struct Case {
        uint32_t offset;
        size_t fileBytes;
        bool valid;
    };
    for (const Case c : {Case{3, 8, true}, Case{2, 8, true}, Case{8, 8, true}, Case{1, 8, false}, Case{9, 8, false},
                         Case{0, 0, false}}) {
        std::memset(image, 0xEE, sizeof image);
        const std::span<const uint8_t> file(module.data(), c.fileBytes);
        EXPECT_EQ(CopyModuleData(CopyModuleImage(kBattle, c.offset, image), file), c.valid) << c.offset;
        for (size_t i = 0; i < sizeof image; ++i) {
            const uint8_t expected = !c.valid ? 0xEE : c.offset + i < c.fileBytes ? module[c.offset + i] : 0;
            EXPECT_EQ(image[i], expected) << c.offset << " byte " << i;
        }
    }
}

TEST(PointerTableTest, EntriesTranslateThroughTheMapWithZeroAsNull) {
    AddressFixture f;
    const ConsoleAddressMap map = BuildConsoleAddressMap(f.rows, kBoot);
    std::vector<uint8_t> module(0x40, 0);
    PutU32(module, 0x10, 0x80069C6C);
    PutU32(module, 0x14, 0);
    PutU32(module, 0x18, 0x800E9D3C);
    PutU32(module, 0x1C, 0x80020000);  // a boot-executable function
    const void* table[4] = {};
    const PointerTableRecord row{kBattle, 0x10, 4, table, 4, nullptr};
    LogCapture log;
    EXPECT_TRUE(TranslatePointerTable(row, module, map));
    EXPECT_EQ(table[0], NativeFunction(&NativeFunctionA));
    EXPECT_EQ(table[1], nullptr);
    EXPECT_EQ(table[2], At(f.eventTable, 24));
    EXPECT_EQ(table[3], NativeFunction(&BootFunction));
    EXPECT_TRUE(log.records.empty());
}

// An address map made from the port is incomplete: an entry it cannot map stays
// null, the others are kept, and one line names the table.
TEST(PointerTableTest, AnUnmappedEntryStaysNullAndTheTableKeepsTheRest) {
    AddressFixture f;
    std::vector<uint8_t> module(0x20, 0);
    PutU32(module, 0x8, 0x80069C6C);
    PutU32(module, 0xC, 0x80069C70);  // inside a function
    PutU32(module, 0x10, 0x800E9D36);  // inside a pointer element
    const void* table[3] = {&f, &f, &f};
    LogCapture log;
    EXPECT_TRUE(TranslatePointerTableStandalone({kBattle, 0x8, 3, table, 3, nullptr}, f.rows, module));
    EXPECT_EQ(table[0], NativeFunction(&NativeFunctionA));
    EXPECT_EQ(table[1], nullptr);
    EXPECT_EQ(table[2], nullptr);
    EXPECT_EQ(log.Messages(LogLevel::Error),
              std::vector<std::string>{"pointer table BATTLE/BATTLE.PRG +0x8: 2 of 3 entries have no safe native "
                                       "mapping (first 0x80069C70); they stay null"});
    EXPECT_EQ(log.Messages(LogLevel::Debug),
              (std::vector<std::string>{
                  "pointer table BATTLE/BATTLE.PRG +0x8: [1] 0x80069C70 has no safe native mapping",
                  "pointer table BATTLE/BATTLE.PRG +0x8: [2] 0x800E9D36 has no safe native mapping"}));
}

// A table of native functions takes only function rows: a data address would be
// called as code.
int (*g_FunctionTable[3])(int);
const void* g_DataTable[3];

TEST(PointerTableTest, AFunctionTableRefusesDataAddresses) {
    AddressFixture f;
    const ConsoleAddressMap map = BuildConsoleAddressMap(f.rows, kBoot);
    std::vector<uint8_t> module;
    PutU32(module, 0, 0x80069C6C);
    PutU32(module, 4, 0x800A0004);  // inside a byte-for-byte record
    PutU32(module, 8, 0x80020000);  // a boot-executable function
    LogCapture log;
    EXPECT_TRUE(TranslatePointerTable(PointerTableAt(kBattle, 0, g_FunctionTable), module, map));
    EXPECT_EQ(g_FunctionTable[0], &NativeFunctionA);
    EXPECT_EQ(g_FunctionTable[1], nullptr);
    EXPECT_EQ(g_FunctionTable[2], &BootFunction);
    EXPECT_TRUE(TranslatePointerTable(PointerTableAt(kBattle, 0, g_DataTable), module, map));
    EXPECT_EQ(g_DataTable[1], At(f.bytewise, 4));
    EXPECT_EQ(log.Messages(LogLevel::Error).size(), 1u);
}

// A dispatch that meets a null entry says so once per table and entry.
TEST(PointerTableTest, ANullEntryIsReportedOncePerEntry) {
    ResetModuleDataState();
    LogCapture log;
    for (int i = 0; i < 3; ++i) {
        ReportNullTableEntry("effect", 7);
        ReportNullTableEntry("effect", 8);
        ReportNullTableEntry("amount", 7);
    }
    EXPECT_EQ(log.Messages(LogLevel::Warn),
              (std::vector<std::string>{"effect entry 7 has no native function; it does nothing",
                                        "effect entry 8 has no native function; it does nothing",
                                        "amount entry 7 has no native function; it does nothing"}));
    ResetModuleDataState();
    ReportNullTableEntry("effect", 7);
    EXPECT_EQ(log.Messages(LogLevel::Warn).size(), 4u);
    ResetModuleDataState();
}

TEST(PointerTableTest, BoundsAreCheckedBeforeAnythingIsRead) {
    const std::vector<uint8_t> module(16, 0);
    const void* table[4] = {};
    const ConsoleAddressMap map;
    struct Case {
        PointerTableRecord row;
        const char* message;
    };
    const Case cases[] = {
        {{nullptr, 0, 1, table, 4, nullptr}, "pointer table <missing> +0x0: 1 entries exceed source or capacity 4"},
        {{kBattle, 4, 4, table, 4, nullptr}, "pointer table BATTLE/BATTLE.PRG +0x4: 4 entries exceed source or capacity 4"},
        {{kBattle, 0, 4, table, 3, nullptr}, "pointer table BATTLE/BATTLE.PRG +0x0: 4 entries exceed source or capacity 3"},
        {{kBattle, 0, 1, nullptr, 1, nullptr}, "pointer table BATTLE/BATTLE.PRG +0x0: 1 entries exceed source or capacity 1"},
        {{kBattle, 0xFFFFFFF0, 8, table, 8, nullptr},
         "pointer table BATTLE/BATTLE.PRG +0xFFFFFFF0: 8 entries exceed source or capacity 8"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_FALSE(TranslatePointerTable(c.row, module, map)) << c.message;
        EXPECT_EQ(log.Messages(LogLevel::Error), std::vector<std::string>{c.message});
    }
    EXPECT_TRUE(TranslatePointerTable({kBattle, 16, 0, nullptr, 0, nullptr}, module, map));
}

// LFO tables: the entries point into 16-bit waveform words of the owner's data.
struct LfoFixture {
    alignas(8) uint8_t samples[64] = {};
    ConsoleAddressRecord owner{kBoot, 0x80010000, 64, samples, 64, 2, 2};

    LfoFixture() {
        // offset 0: 5, 7, then (0, 0, -3): jumps to 4 - 6 + 2 = 0, its own start: loops.
        PutU16(samples, 0, 5);
        PutU16(samples, 2, 7);
        PutU16(samples, 8, 0xFFFD);
        // offset 16..63: non-zero words to the end of the data: runs off.
        for (size_t p = 16; p < 64; p += 2) PutU16(samples, p, 0x1111);
        // offset 12: (0, 0, 40) at 12 would jump past the data; offset 40 lies in the
        // run of non-zero words.
        PutU16(samples, 12, 0);
        PutU16(samples, 14, 0);
        PutU16(samples, 16, 40);
    }
};

TEST(LfoTableTest, SelectorsThatLoopAreKeptAndThoseThatRunOffAreNull) {
    LfoFixture f;
    std::vector<uint8_t> module;
    // Loops; runs off; none; jumps out; loops again; joins the first loop; joins the run-off.
    const uint32_t selectors[] = {0x80010000, 0x80010014, 0, 0x8001000C, 0x80010000, 0x80010002, 0x80010012};
    for (size_t i = 0; i < std::size(selectors); ++i) PutU32(module, 0x100 + 4 * i, selectors[i]);
    const void* table[7] = {&f, &f, &f, &f, &f, &f, &f};
    LogCapture log;
    EXPECT_TRUE(TranslatePointerTableStandalone({kBoot, 0x100, 7, table, 7, &f.owner}, {}, module));
    const void* expected[7] = {f.samples, nullptr, nullptr, nullptr, f.samples, f.samples + 2, nullptr};
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(table[i], expected[i]) << i;
    EXPECT_TRUE(log.Messages(LogLevel::Error).empty());
    EXPECT_EQ(log.Messages(LogLevel::Debug),
              (std::vector<std::string>{
                  "LFO selector 1 at 0x80010014 leaves source sample data; selection is unavailable",
                  "LFO selector 3 at 0x8001000C leaves source sample data; selection is unavailable",
                  "LFO selector 6 at 0x80010012 leaves source sample data; selection is unavailable"}));

    // Each selector alone gives the same answer as inside the table.
    for (size_t i = 0; i < 7; ++i) {
        std::vector<uint8_t> single;
        PutU32(single, 0, selectors[i]);
        const void* entry[1] = {&f};
        EXPECT_TRUE(TranslatePointerTableStandalone({kBoot, 0, 1, entry, 1, &f.owner}, {}, single));
        EXPECT_EQ(entry[0], expected[i]) << i;
    }
}

TEST(LfoTableTest, SelectorsOutsideTheSampleDataStayNull) {
    for (uint32_t address : {0x80010001u, 0x8000FFFEu, 0x8001003Fu, 0x80010040u}) {
        LfoFixture f;
        std::vector<uint8_t> module;
        PutU32(module, 0, 0x80010000);
        PutU32(module, 4, address);
        const void* table[2] = {&f, &f};
        LogCapture log;
        EXPECT_TRUE(TranslatePointerTableStandalone({kBoot, 0, 2, table, 2, &f.owner}, {}, module));
        EXPECT_EQ(table[0], f.samples);
        EXPECT_EQ(table[1], nullptr);
        EXPECT_EQ(log.Messages(LogLevel::Error),
                  std::vector<std::string>{fmt::format("LFO table SLUS_077.13 +0x0: 1 of 2 selectors lie outside the "
                                                       "sample data (first 0x{:08X}); they stay null",
                                                       address)});
    }
}

TEST(LfoTableTest, AnInvalidOwnerFailsTheTable) {
    alignas(8) static uint8_t data[64];
    const ConsoleAddressRecord valid{kBoot, 0x80010000, 64, data, 64, 2, 2};
    struct Case {
        const char* name;
        ConsoleAddressRecord owner;
    };
    ConsoleAddressRecord other = valid, noObject = valid, tiny = valid, shortNative = valid, oddNative = valid,
                         oddConsole = valid, bytes = valid;
    other.module = kBattle;
    noObject.nativeObject = nullptr;
    tiny.consoleSize = 1;
    shortNative.nativeSize = 62;
    oddNative.nativeObject = data + 1;
    oddConsole.consoleAddress = 0x80010001;
    bytes.consoleElementSize = bytes.nativeElementSize = 1;
    const Case cases[] = {{"other module", other},   {"no object", noObject},        {"size 1", tiny},
                          {"short native", shortNative}, {"odd native", oddNative}, {"odd console", oddConsole},
                          {"element size 1", bytes}};
    std::vector<uint8_t> module(4, 0);
    for (const Case& c : cases) {
        const void* table[1] = {};
        LogCapture log;
        EXPECT_FALSE(TranslatePointerTableStandalone({kBoot, 0, 1, table, 1, &c.owner}, {}, module)) << c.name;
        EXPECT_EQ(log.Messages(LogLevel::Error),
                  std::vector<std::string>{"LFO table SLUS_077.13 has an invalid sample-data owner"})
            << c.name;
    }
    const void* table[1] = {};
    EXPECT_TRUE(TranslatePointerTableStandalone({kBoot, 0, 1, table, 1, &valid}, {}, module));
}

TEST(ModuleFileCacheTest, EachModuleIsReadOnceAndAMissingOneReportedOnce) {
    FakeModules modules;
    modules.files[kBattle] = {1, 2, 3};
    modules.files["EMPTY.BIN"] = {};
    LogCapture log;
    ModuleFileCache cache(modules.Reader());
    EXPECT_EQ(cache.Find(kBattle), nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cache.Load(kBattle), (std::vector<uint8_t>{1, 2, 3}));
        EXPECT_TRUE(cache.Load("MENU/MENU9.PRG").empty());
        EXPECT_TRUE(cache.Load("EMPTY.BIN").empty());
    }
    ASSERT_NE(cache.Find(kBattle), nullptr);
    EXPECT_EQ(cache.Find("battle/battle.prg"), nullptr);
    EXPECT_EQ(cache.ModuleCount(), 3u);
    EXPECT_EQ(modules.reads, (std::map<std::string, int, std::less<>>{{kBattle, 1}, {"MENU/MENU9.PRG", 1}, {"EMPTY.BIN", 1}}));
    EXPECT_EQ(log.Messages(LogLevel::Error),
              (std::vector<std::string>{"module data: MENU/MENU9.PRG not extracted: no such file",
                                        "module data: EMPTY.BIN not extracted: the file is empty"}));
    EXPECT_EQ(cache.LoadError("MENU/MENU9.PRG"), "no such file");
    EXPECT_EQ(cache.LoadError(kBattle), "");
}

// A miniature game in two sections: two modules present, one missing, a copied
// sample image and tables of every kind. The first section's tables rely on the
// second's record (the sample image) and console address (the handler).
struct MiniGame {
    uint8_t header[8] = {};
    uint8_t tail[4] = {};
    uint8_t menu[2] = {};
    uint8_t menuExtra[3] = {};
    uint8_t oversized[2] = {};
    alignas(8) uint8_t image[32] = {};
    const void* handlers[2] = {};
    const void* waveforms[2] = {};
    const void* menuTable[1] = {};
    ConsoleAddressRecord owner = SampleDataAt(kBoot, 0x80010000, image);
    std::vector<ModuleDataRecord> data;
    std::vector<ModuleDataRecord> bootData;
    std::vector<ConsoleAddressRecord> addresses;
    std::vector<PointerTableRecord> tables;
    std::vector<ModuleDataSection> sections;
    FakeModules modules;

    MiniGame() {
        std::vector<uint8_t> battle(0x40);
        for (size_t i = 0; i < battle.size(); ++i) battle[i] = static_cast<uint8_t>(0xA0 + i);
        PutU32(battle, 0x20, 0x80069C6C);
        PutU32(battle, 0x24, 0);
        modules.files[kBattle] = battle;
        std::vector<uint8_t> boot(0x840, 0);
        // Image words at file 0x800: (0, 0, -1) jumps back to its own start.
        boot[0x804] = 0xFF;
        boot[0x805] = 0xFF;
        PutU32(boot, 0x10, 0x80010000);
        PutU32(boot, 0x14, 0);
        modules.files[kBoot] = boot;

        data = {
            CopyRecord(kBattle, 0, header),
            CopyRecord(kBattle, 0x3C, tail),
            CopyRecord("MENU/MENU9.PRG", 0, menu),
            CopyRecord("MENU/MENU9.PRG", 2, menuExtra),
            {kBattle, 0, 3, oversized, 2},  // over capacity
        };
        bootData = {CopyRecord(kBoot, 0x800, image)};
        addresses = {FunctionAt(kBattle, 0x80069C6C, &NativeFunctionA)};
        tables = {
            PointerTableAt(kBattle, 0x20, handlers),
            LfoTableAt(kBoot, 0x10, waveforms, owner),
            PointerTableAt("MENU/MENU9.PRG", 0, menuTable),
        };
        sections = {{"first", data, {}, tables}, {"second", bootData, addresses, {}}};
    }
    ModuleDataSet Set() const { return {sections, {{}, kBoot}}; }
};

TEST(InitModuleDataTest, CopiesTranslatesAndCountsEveryFailure) {
    MiniGame game;
    const ModuleFileReader reader = game.modules.Reader();
    LogCapture log;
    EXPECT_EQ(InitModuleData(game.Set(), &reader), 4);  // two menu rows, the oversized row, the menu table

    EXPECT_EQ(game.header[0], 0xA0);
    EXPECT_EQ(game.header[7], 0xA7);
    EXPECT_EQ(game.tail[3], 0xA0 + 0x3F);
    EXPECT_EQ(game.oversized[0], 0);
    EXPECT_EQ(game.handlers[0], NativeFunction(&NativeFunctionA));
    EXPECT_EQ(game.handlers[1], nullptr);
    // The waveform selector was judged on the copied image.
    EXPECT_EQ(game.waveforms[0], game.image);
    EXPECT_EQ(game.modules.reads.at("MENU/MENU9.PRG"), 1);
    EXPECT_EQ(log.Messages(LogLevel::Error),
              (std::vector<std::string>{
                  "module data: MENU/MENU9.PRG not extracted: no such file",
                  "module data: BATTLE/BATTLE.PRG +0x0 (3 bytes, capacity 2) is invalid",
                  "pointer table MENU/MENU9.PRG +0x0: 1 entries exceed source or capacity 1",
              }));
    EXPECT_EQ(log.Messages(LogLevel::Info),
              std::vector<std::string>{"module data: 6 globals, 3 pointer tables (1 symbols) from 3 modules; 4 failed"});
    EXPECT_EQ(FirstModuleDataFailure(), "MENU/MENU9.PRG: no such file");
}

TEST(InitModuleDataTest, WithoutExtractedDataEveryRowAndTableFails) {
    MiniGame game;
    LogCapture log;
    EXPECT_EQ(InitModuleData(game.Set(), nullptr), 9);
    const ModuleFileReader empty;
    EXPECT_EQ(InitModuleData(game.Set(), &empty), 9);
    EXPECT_EQ(log.Messages(LogLevel::Error),
              (std::vector<std::string>{"module data: no extracted data", "module data: no extracted data"}));
    EXPECT_EQ(FirstModuleDataFailure(), "no extracted data");
    EXPECT_EQ(game.header[0], 0);
}

TEST(ModuleAddressSpaceTest, ModulesMatchTheirLayoutWithHashAsADigit) {
    const ModuleLayout layouts[] = {
        {kBoot, {0x80010000, 0x800, 335872}},
        {kBattle, {0x80068800, 0, 0x91000}},
        {"EFFECT/PLG###.BIN", {0x800F9800, 0, 0x106800}},
        {nullptr, {0x80000000, 0, 1}},  // no path: never matches
    };
    const ModuleList modules{layouts, kBoot};
    struct Case {
        const char* module;
        uint32_t loadAddress;
        uint32_t fileOffset;
    };
    for (Case c : {Case{kBoot, 0x80010000, 0x800}, Case{kBattle, 0x80068800, 0},
                   Case{"EFFECT/PLG074.BIN", 0x800F9800, 0}}) {
        const ModuleAddressSpace* space = FindModuleAddressSpace(modules, c.module);
        ASSERT_NE(space, nullptr) << c.module;
        EXPECT_EQ(space->loadAddress, c.loadAddress) << c.module;
        EXPECT_EQ(space->fileOffset, c.fileOffset) << c.module;
    }
    for (const char* other : {"TITLE/TITLE.PRG", "EFFECT/PLG74.BIN", "EFFECT/PLGABC.BIN", "EFFECT/PLG0745.BIN",
                              "EFFECT/PLG###.BIN", "slus_077.13", ""}) {
        EXPECT_EQ(FindModuleAddressSpace(modules, other), nullptr) << other;
    }
}

// The makers take sizes and counts from the native types.
TEST(ModuleDataMakerTest, RowsTakeTheirSizesFromTheNativeTypes) {
    static uint8_t record[40];
    static const void* pointers[6];
    static int (*handlers[3])(int);
    const ModuleDataRecord copy = CopyRecord(kBattle, 0x10, record);
    EXPECT_EQ(copy.size, 40u);
    EXPECT_EQ(copy.capacity, 40u);
    EXPECT_EQ(copy.destination, record);

    struct Case {
        const char* name;
        ConsoleAddressRecord row;
        ConsoleAddressRecord expected;
    };
    const Case cases[] = {
        {"function", FunctionAt(kBattle, 0x80069C6C, &NativeFunctionA),
         {kBattle, 0x80069C6C, 0, NativeFunction(&NativeFunctionA), 0, 0, 0}},
        {"byte record", RecordAt(kBattle, 0x800E8F28, 4, record), {kBattle, 0x800E8F28, 4, record, 40, 1, 1}},
        {"start-only record", RecordStartAt(kBattle, 0x80070000, 20, record), {kBattle, 0x80070000, 20, record, 40, 0, 0}},
        {"pointer array", PointerArrayAt(kBattle, 0x800E9D30, pointers), {kBattle, 0x800E9D30, 24, pointers, 48, 4, 8}},
        {"sample data", SampleDataAt(kBoot, 0x80010000, record), {kBoot, 0x80010000, 40, record, 40, 2, 2}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string_view(c.row.module), c.expected.module) << c.name;
        EXPECT_EQ(c.row.consoleAddress, c.expected.consoleAddress) << c.name;
        EXPECT_EQ(c.row.consoleSize, c.expected.consoleSize) << c.name;
        EXPECT_EQ(c.row.nativeObject, c.expected.nativeObject) << c.name;
        EXPECT_EQ(c.row.nativeSize, c.expected.nativeSize) << c.name;
        EXPECT_EQ(c.row.consoleElementSize, c.expected.consoleElementSize) << c.name;
        EXPECT_EQ(c.row.nativeElementSize, c.expected.nativeElementSize) << c.name;
    }

    const PointerTableRecord table = PointerTableAt(kBattle, 0x20, handlers);
    EXPECT_EQ(table.entryCount, 3u);
    EXPECT_EQ(table.capacity, 3u);
    EXPECT_EQ(table.destination, static_cast<void*>(handlers));
    EXPECT_EQ(table.sampleDataOwner, nullptr);
    const ConsoleAddressRecord owner = SampleDataAt(kBoot, 0x80010000, record);
    const PointerTableRecord lfo = LfoTableAt(kBoot, 0x30, pointers, owner);
    EXPECT_EQ(lfo.entryCount, 6u);
    EXPECT_EQ(lfo.capacity, 6u);
    EXPECT_EQ(lfo.sampleDataOwner, &owner);
}

}  // namespace
}  // namespace OV::Content
