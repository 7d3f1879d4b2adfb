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

// Each table has one section per subsystem, in the same order in all three; a
// subsystem keeps its rows together in its own section. Rows name records and
// functions through the subsystem's headers (included above).

// ---------------------------------------------------------------------------
// Module data: {module, source offset, size, destination, capacity}.
// ---------------------------------------------------------------------------
const uint32_t ModuleDataTableCount = 2;
namespace {
const std::array<ModuleDataRecord, ModuleDataTableCount> kModuleDataTable{{
    // render: the fixed-point library's arctangent and reciprocal-root tables
    {kBoot, 0x31214, Render::kConsoleTableBlockSize, Render::g_ConsoleTableBlock, sizeof Render::g_ConsoleTableBlock},

    // game/field
    // game/script
    // game/combat
    // game/ai
    // game/effects
    // game/menu
    // game/screens
    // game/save
    // audio (sound driver)

    // game/boot: the whole boot image, the LFO waveform data; kept the last row
    {kBoot, 0x800, kMainExecutableImageSize, MainExecutableImage, sizeof MainExecutableImage},
}};
}  // namespace

// ---------------------------------------------------------------------------
// Console addresses: {module, console address, console size, native object,
// native size, console element size, native element size}. A function is
// {module, address, 0, Content::NativeFunction(&Function), 0, 0, 0}.
// ---------------------------------------------------------------------------
const uint32_t ConsoleAddressTableCount = 0;
namespace {
const std::array<ConsoleAddressRecord, ConsoleAddressTableCount> kConsoleAddressTable{{
    // game/field
    // game/script
    // game/combat
    // game/ai
    // game/effects
    // game/menu
    // game/screens
    // game/save
    // audio (sound driver)
}};
}  // namespace

// ---------------------------------------------------------------------------
// Pointer tables: {module, source offset, entry count, native table, capacity,
// sample-data owner}. The LFO selector table's owner is &LfoSampleOwner.
// ---------------------------------------------------------------------------
const uint32_t ModulePointerTablesCount = 0;
namespace {
const std::array<PointerTableRecord, ModulePointerTablesCount> kModulePointerTables{{
    // game/field
    // game/script
    // game/combat
    // game/effects
    // game/screens
    // audio (sound driver)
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
