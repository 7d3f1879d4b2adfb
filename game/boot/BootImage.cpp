#include "game/boot/BootImage.h"

#include <cstring>

namespace OV::Game {

alignas(8) uint8_t MainExecutableImage[kMainExecutableImageSize] = {};

constinit const Content::ConsoleAddressRecord LfoSampleOwner =
    Content::SampleDataAt(kBootExecutablePath, kMainExecutableLoadAddress, MainExecutableImage);

namespace {
constexpr Content::ModuleDataRecord kBootRecords[] = {
    Content::CopyRecord(kBootExecutablePath, kMainExecutableHeaderSize, MainExecutableImage),
};
}  // namespace

Content::ModuleDataSection BootModuleData() { return {"game/boot", kBootRecords, {}, {}}; }

void ClearBootImage() { std::memset(MainExecutableImage, 0, sizeof MainExecutableImage); }

}  // namespace OV::Game
