#pragma once
// The smallest effect package the extractor converts: one block holding a QUAV stream
// of 2,048 bytes of ADPCM in one channel, then the end block.

#include <cstdint>
#include <cstring>
#include <string>

namespace OV::Test {

inline std::string OneStreamEffectPackage() {
    std::string stream(64 + 2048, '\0');
    std::memcpy(stream.data(), "QUAV", 4);
    stream[17] = 0x08;  // 2,048 bytes of ADPCM in one channel
    stream[29] = 0x10;  // pitch 4,096
    std::string package;
    const uint16_t size = static_cast<uint16_t>(stream.size() + 4);
    package += static_cast<char>(size & 0xFF);
    package += static_cast<char>(size >> 8);
    package += std::string("\x0D\x00", 2) + stream + std::string("\x04\x00\x00\x00", 4);
    return package;
}

}  // namespace OV::Test
