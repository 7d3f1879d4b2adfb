#include "audio/formats/EffectPackage.h"

#include "core/ByteOrder.h"

namespace OV::Audio {

using Core::ReadU16;
using Core::ReadU32;

Core::Result<std::vector<EffectStreamBlock>> WalkEffectPackage(std::span<const uint8_t> bytes) {
    std::vector<EffectStreamBlock> blocks;
    uint64_t position = 0;
    while (true) {
        const uint64_t remaining = bytes.size() - position;
        if (remaining < 4) return Core::MakeError("effect package has no terminator");
        const uint8_t* block = bytes.data() + position;
        const uint16_t type = ReadU16(block + 2);
        if (type == kEffectBlockTerminator) return blocks;
        const uint16_t size = ReadU16(block);
        if (size < 4 || size > remaining) return Core::MakeError("effect block extends outside package");
        if (type == kEffectBlockQuavStream) blocks.push_back({position + 4, bytes.subspan(position + 4, size - 4u)});
        position += size;
    }
}

}  // namespace OV::Audio
