#include "audio/formats/Adpcm.h"

#include <algorithm>

namespace OV::Audio {
namespace {

// Prediction filters in units of 1/64: K0 weighs the latest sample, K1 the one before.
constexpr int32_t kFilterK0[5] = {0, 60, 115, 98, 122};
constexpr int32_t kFilterK1[5] = {0, 0, -52, -55, -60};

}  // namespace

bool DecodeAdpcmBlock(AdpcmHistory& history, const uint8_t* block, int16_t* out) {
    const uint8_t header = block[0];
    if (header >= 0x50 || (header & 0x0F) >= 13) return false;
    const int32_t k0 = kFilterK0[header >> 4];
    const int32_t k1 = kFilterK1[header >> 4];
    const int32_t shift = header & 0x0F;
    int32_t s1 = history.s1;
    int32_t s2 = history.s2;
    for (size_t i = 0; i < kAdpcmBlockSamples; ++i) {
        const int32_t nibble = (block[2 + i / 2] >> (4 * (i & 1))) & 0x0F;
        const int32_t code = nibble < 8 ? nibble : nibble - 16;
        const int32_t error = (code * 4096) >> shift;
        const int32_t prediction = (k0 * s1 + k1 * s2 + 32) >> 6;
        const int32_t x = std::clamp(error + prediction, -32768, 32767);
        out[i] = static_cast<int16_t>(x);
        s2 = s1;
        s1 = x;
    }
    history.s1 = s1;
    history.s2 = s2;
    return true;
}

Core::Result<AdpcmBlockSamples> DecodeAdpcmBlock(AdpcmHistory& history, const uint8_t* block) {
    AdpcmBlockSamples samples{};
    if (!DecodeAdpcmBlock(history, block, samples.data())) return Core::MakeError(kInvalidAdpcmHeader);
    return samples;
}

}  // namespace OV::Audio
