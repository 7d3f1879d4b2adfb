#pragma once
// The sound processor's 4-bit ADPCM: 16-byte blocks of 28 samples each, with two
// history samples that carry the prediction from one block to the next.

#include "core/Result.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace OV::Audio {

constexpr size_t kAdpcmBlockBytes = 16;
constexpr size_t kAdpcmBlockSamples = 28;

// Flag byte (offset 1) of a block; read by the wave-bank walk, not by the decoder.
constexpr uint8_t kAdpcmFlagEnd = 0x01;
constexpr uint8_t kAdpcmFlagRepeat = 0x02;
constexpr uint8_t kAdpcmFlagRepeatStart = 0x04;

// s1 is the most recent output sample, s2 the one before. Both start at 0 for the
// first block of a sample or channel; the same pair is passed to every later block.
struct AdpcmHistory {
    int32_t s1 = 0;
    int32_t s2 = 0;
};

using AdpcmBlockSamples = std::array<int16_t, kAdpcmBlockSamples>;

// Decodes the 16 bytes at `block`. On error the history is left unchanged.
Core::Result<AdpcmBlockSamples> DecodeAdpcmBlock(AdpcmHistory& history, const uint8_t* block);

// The same decode into caller storage for the bulk decoders: writes 28 samples to `out`
// and returns true, or returns false (history and `out` untouched) for an invalid
// filter or shift.
bool DecodeAdpcmBlock(AdpcmHistory& history, const uint8_t* block, int16_t* out);

inline constexpr const char* kInvalidAdpcmHeader = "invalid ADPCM predictor or shift";

}  // namespace OV::Audio
