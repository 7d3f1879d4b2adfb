// Module data: the game's copy rows and pointer tables applied to module files whose
// bytes are the input (the same bytes for every module).
#include "fuzz/FuzzTarget.h"
#include "game/boot/ModuleDataTables.h"

#include <vector>

OV_FUZZ_TARGET(data, size) {
    const std::vector<uint8_t> bytes(data, data + size);
    const OV::Content::ModuleFileReader reader = [&bytes](std::string_view) -> OV::Core::Result<std::vector<uint8_t>> {
        return bytes;
    };
    (void)OV::Game::InitModuleData(&reader);
}
