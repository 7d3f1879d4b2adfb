#pragma once
// The movie's soundtrack: a whole FLAC stream held in memory, decoded at once into
// interleaved signed 16-bit samples.

#include "core/Result.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace OV::Render {

struct DecodedSound {
    int32_t sampleRate = 0;
    int32_t channels = 0;
    std::vector<int16_t> samples;  // interleaved

    uint64_t Frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
};

// Decoded sound beyond this many bytes is refused: FLAC packs silence so tightly that
// a small file could otherwise expand past any memory (about 11 minutes of 48 kHz stereo).
inline constexpr size_t kMaxSoundtrackBytes = size_t(128) << 20;

// Samples of other sizes are scaled to 16 bits as their top bits.
Core::Result<DecodedSound> DecodeFlacSoundtrack(std::span<const uint8_t> flac,
                                                size_t maxBytes = kMaxSoundtrackBytes);

}  // namespace OV::Render
