#pragma once
// QUAV sound streams: a 64-byte header and one or two channels of ADPCM data, stereo
// interleaved in 2,048-byte blocks. A stream is named by the FNV-1a 64 hash of its bytes.

#include "audio/formats/WaveBank.h"
#include "core/Result.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace OV::Audio {

// 16 lower-case hexadecimal digits of the FNV-1a 64 hash of a stream's bytes.
using StreamIdentity = std::string;

constexpr uint64_t kFnv1a64OffsetBasis = 0xCBF29CE484222325ull;
constexpr uint64_t kFnv1a64Prime = 0x100000001B3ull;
constexpr size_t kQuavStreamBlockBytes = 2048;

uint64_t Fnv1a64(std::span<const uint8_t> bytes, uint64_t hash = kFnv1a64OffsetBasis);
StreamIdentity MakeStreamIdentity(std::span<const uint8_t> bytes);

// The header fields as the stream's 64 bytes hold them.
struct QuavStreamHeader {
    uint32_t channelDataLength = 0;  // L, ADPCM bytes per channel
    uint32_t loopOffset = 0;         // into the interleaved data (stereo) or the channel (mono)
    uint32_t format = 0;             // bit 0 stereo; 2 and 3 repeat
    uint32_t pitch = 0;              // 4,096 = 44,100 Hz
};

struct QuavStreamInfo {
    StreamIdentity identity;
    uint32_t sourcePitch = 0;
    uint32_t sampleRate = 0;
    uint32_t channels = 0;
    uint32_t frames = 0;  // samples per channel
    bool repeat = false;
    uint32_t loopFrame = 0;  // 0 when the stream does not repeat
    std::array<uint8_t, 64> sourceHeader{};
};

struct DecodedQuavStream : QuavStreamInfo {
    std::vector<DecodedSample> channelSamples;  // one per channel, `frames` samples each
};

// Checks a stream held in memory and derives its numbers; reads the bytes only.
Core::Result<QuavStreamInfo> ValidateQuavStream(std::span<const uint8_t> bytes);

// Validates, then decodes every channel. No partial result on error.
Core::Result<DecodedQuavStream> DecodeQuavStream(std::span<const uint8_t> bytes);

// Byte offset in the stream of byte `offset` of channel `channel` (64-bit: the header's
// length may reach 4 GiB, beyond what 32-bit arithmetic can hold).
inline uint64_t QuavStreamChannelByte(uint64_t offset, uint32_t channel, uint32_t channels) {
    return kQuavHeaderBytes + ((offset >> 11) * channels + channel) * kQuavStreamBlockBytes + (offset & 2047);
}

}  // namespace OV::Audio
