#include "game/boot/ModuleDataTables.h"

#include "content/ModuleDataStore.h"
#include "render/math/MathTables.h"

#include <array>
#include <cstring>

namespace OV::Game {

using Content::ConsoleAddressRecord;
using Content::ModuleDataRecord;
using Content::PointerTableRecord;

namespace {
constexpr const char* kBoot = Content::kBootExecutablePath;
}

alignas(8) uint8_t MainExecutableImage[kMainExecutableImageSize] = {};

const ConsoleAddressRecord LfoSampleOwner{
    kBoot, 0x80010000, kMainExecutableImageSize, MainExecutableImage, kMainExecutableImageSize, 2, 2};

// ---------------------------------------------------------------------------
// Module data: {module, source offset, size, destination, capacity}. Grouped by
// module; the whole boot image stays the last row.
// ---------------------------------------------------------------------------
const uint32_t ModuleDataTableCount = 2;
namespace {
const std::array<ModuleDataRecord, ModuleDataTableCount> kModuleDataTable{{
    // game/* (battle module, effect plug-ins, ending, menus): none yet

    // render/math: the fixed-point library's arctangent and reciprocal-root tables
    {kBoot, 0x31214, Render::kConsoleTableBlockSize, Render::g_ConsoleTableBlock, sizeof Render::g_ConsoleTableBlock},

    // game/boot: the boot image, the LFO waveform data
    {kBoot, 0x800, kMainExecutableImageSize, MainExecutableImage, sizeof MainExecutableImage},
}};
}  // namespace

// ---------------------------------------------------------------------------
// Console addresses: {module, console address, console size, native object,
// native size, console element size, native element size}. Functions as
// {module, address, 0, Content::NativeFunction(&F), 0, 0, 0}.
// ---------------------------------------------------------------------------
const uint32_t ConsoleAddressTableCount = 0;
namespace {
const std::array<ConsoleAddressRecord, ConsoleAddressTableCount> kConsoleAddressTable{{
    // BATTLE/BATTLE.PRG functions and records of game/*: none yet
    // SLUS_077.13 functions and records: none yet
}};
}  // namespace

// ---------------------------------------------------------------------------
// Pointer tables: {module, source offset, entry count, native table, capacity,
// sample-data owner}. The LFO selector table has &LfoSampleOwner.
// ---------------------------------------------------------------------------
const uint32_t ModulePointerTablesCount = 0;
namespace {
const std::array<PointerTableRecord, ModulePointerTablesCount> kModulePointerTables{{
    // BATTLE/BATTLE.PRG tables of game/*: none yet
    // SLUS_077.13 tables of the sound driver: none yet
}};
}  // namespace

std::span<const ModuleDataRecord> ModuleDataRows() { return kModuleDataTable; }
std::span<const ConsoleAddressRecord> ConsoleAddressRows() { return kConsoleAddressTable; }
std::span<const PointerTableRecord> ModulePointerTableRows() { return kModulePointerTables; }

Content::ModuleDataTables GameModuleDataTables() {
    return {ModuleDataRows(), ConsoleAddressRows(), ModulePointerTableRows()};
}

int32_t InitModuleData() { return Content::InitModuleDataFromContentStore(GameModuleDataTables()); }

int32_t InitModuleData(const Content::ModuleFileReader* reader) {
    return Content::InitModuleData(GameModuleDataTables(), reader);
}

void ResetBootGlobals() { std::memset(MainExecutableImage, 0, sizeof MainExecutableImage); }

}  // namespace OV::Game
