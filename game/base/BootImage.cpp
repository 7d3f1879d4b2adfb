#include "game/base/BootImage.h"

#include "audio/driver/DriverRecords.h"

#include <cstring>

namespace OV::Game {

alignas(8) uint8_t MainExecutableImage[kMainExecutableImageSize] = {};
alignas(8) uint8_t BattleDataImage[kBattleDataSize] = {};

constinit const Content::ConsoleAddressRecord LfoSampleOwner =
    Content::SampleDataAt(kBootExecutablePath, kMainExecutableLoadAddress, MainExecutableImage);

std::span<const uint8_t> BattleDataFrom(const void* p) {
    const auto address = reinterpret_cast<uintptr_t>(p);
    const auto begin = reinterpret_cast<uintptr_t>(BattleDataImage);
    if (p == nullptr || address < begin || address >= begin + kBattleDataSize) return {};
    return {BattleDataImage + (address - begin), kBattleDataSize - (address - begin)};
}

namespace {

constexpr Content::ModuleDataRecord kBootRecords[] = {
    Content::CopyModuleImage(kBattleModulePath, kBattleDataOffset, BattleDataImage),
    Content::CopyRecord(kBootExecutablePath, kMainExecutableHeaderSize, MainExecutableImage),
};

// The battle data image byte for byte, around the records of its area whose native
// form differs (only the nearest record below an address is asked): the event
// opcode table at 0x800E9D30 (256 addresses, 1,024 bytes, held natively as pointers).
constexpr uint32_t kEventTableAddress = 0x800E9D30, kEventTableEnd = kEventTableAddress + 1024;
constexpr uint32_t kBattleDataEnd = kBattleDataAddress + kBattleDataSize;
constexpr Content::ConsoleAddressRecord kBootAddresses[] = {
    Content::BytesAt(kBattleModulePath, kBattleDataAddress, BattleDataImage, 0, kEventTableAddress - kBattleDataAddress),
    Content::BytesAt(kBattleModulePath, kEventTableEnd, BattleDataImage, kEventTableEnd - kBattleDataAddress,
                     kBattleDataEnd - kEventTableEnd),
};

// The sound driver's LFO waveform selectors (256 addresses at +0x209A0, console
// 0x800301A0) point into the boot image.
constexpr Content::PointerTableRecord kBootTables[] = {
    Content::LfoTableAt(kBootExecutablePath, 0x209A0, Audio::g_LfoWaveformTable, LfoSampleOwner),
};

}  // namespace

Content::ModuleDataSection BootModuleData() { return {"game/boot", kBootRecords, kBootAddresses, kBootTables}; }

void ClearBootImage() {
    std::memset(MainExecutableImage, 0, sizeof MainExecutableImage);
    std::memset(BattleDataImage, 0, sizeof BattleDataImage);
}

}  // namespace OV::Game
