// One input checked as an effect package's texture block, in both the shared-table
// form and the plain one; a valid layout's tables and descriptors must lie inside it.
#include "fuzz/FuzzTarget.h"
#include "game/effects/TextureBlock.h"

#include <cstdlib>
#include <vector>

OV_FUZZ_TARGET(data, size) {
    namespace Game = OV::Game;
    const std::vector<uint8_t> payload(data, data + size);  // aligned copy
    for (bool share : {false, true}) {
        Game::TextureBlockLayout layout{};
        if (Game::CheckEffectTextureBlock(payload.empty() ? nullptr : payload.data(), uint32_t(payload.size()), share,
                                          layout) != nullptr)
            continue;
        if (layout.descriptorOffset + layout.descriptorCount * Game::kTextureDescriptorBytes > size) std::abort();
        for (uint32_t i = 0; i < layout.tableCount; ++i)
            if (layout.tableStart[i] + layout.tableBytes[i] > layout.descriptorOffset) std::abort();
    }
}
