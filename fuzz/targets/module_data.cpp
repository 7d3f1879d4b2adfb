// Module data: the game's copy rows and pointer tables applied to module files. Every
// module starts as its synthetic form (patterned bytes, pointer tables of registered
// addresses); the input then picks one module, an offset and a length to cut it to,
// and overwrites its bytes from there, so that translation meets both near-valid and
// arbitrary addresses and files of every length.
#include "fuzz/FuzzTarget.h"
#include "game/boot/ModuleDataTables.h"
#include "tests/support/SyntheticModules.h"

#include <algorithm>
#include <cstring>
#include <vector>

OV_FUZZ_TARGET(data, size) {
    static const OV::Test::SyntheticModules synthetic = OV::Test::MakeSyntheticModules(OV::Game::GameModuleDataSet());
    if (synthetic.files.empty()) return;
    OV::Fuzz::ByteCursor in(data, size);
    auto chosen = synthetic.files.begin();
    std::advance(chosen, in.U8() % synthetic.files.size());
    std::vector<uint8_t> bytes = chosen->second;
    const uint32_t offset = in.U32() % uint32_t(bytes.size() + 1);
    const uint32_t length = in.U32();
    const std::span<const uint8_t> patch = in.Rest();
    // Length 0 keeps the file's size; otherwise the file is cut or zero-extended first.
    if (length != 0) bytes.resize(std::min<uint64_t>(length % (bytes.size() * 2 + 64), 1u << 24));
    if (offset < bytes.size() && !patch.empty())
        std::memcpy(bytes.data() + offset, patch.data(), std::min<size_t>(patch.size(), bytes.size() - offset));
    const std::string& module = chosen->first;
    const OV::Content::ModuleFileReader reader =
        [&](std::string_view path) -> OV::Core::Result<std::vector<uint8_t>> {
        if (path == module) return bytes;
        auto found = synthetic.files.find(path);
        if (found == synthetic.files.end()) return OV::Core::MakeError("no module " + std::string(path));
        return found->second;
    };
    (void)OV::Game::InitModuleData(&reader);
}
