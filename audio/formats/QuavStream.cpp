#include "audio/formats/QuavStream.h"

#include "audio/formats/Adpcm.h"
#include "core/ByteOrder.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

namespace OV::Audio {

using Core::ReadU16;
using Core::ReadU32;
namespace {

// Keeps (L / 16) × 28 within 32 bits.
constexpr uint64_t kMaxChannelDataLength = 0x92492491;
constexpr uint32_t kMaxPitch = 16384;

}  // namespace

uint64_t Fnv1a64(std::span<const uint8_t> bytes, uint64_t hash) {
    for (const uint8_t byte : bytes) {
        hash ^= byte;
        hash *= kFnv1a64Prime;
    }
    return hash;
}

StreamIdentity MakeStreamIdentity(std::span<const uint8_t> bytes) { return fmt::format("{:016x}", Fnv1a64(bytes)); }

Core::Result<QuavStreamInfo> ValidateQuavStream(std::span<const uint8_t> bytes) {
    if (bytes.size() < kQuavHeaderBytes || std::memcmp(bytes.data(), "QUAV", 4) != 0) {
        return Core::MakeError("stream requires a complete QUAV header");
    }
    QuavStreamHeader header;
    header.channelDataLength = ReadU32(bytes.data() + 16);
    header.loopOffset = ReadU32(bytes.data() + 20);
    header.format = ReadU32(bytes.data() + 24);
    header.pitch = ReadU32(bytes.data() + 28);
    const uint64_t length = header.channelDataLength;
    if (length == 0 || length % 16 != 0 || header.format > 3 || header.pitch == 0 || header.pitch > kMaxPitch) {
        return Core::MakeError("invalid stream length, format flags or pitch");
    }
    const uint32_t stereo = header.format & 1;
    const uint32_t channels = stereo + 1;
    if (QuavStreamChannelByte(length - 1, stereo, channels) >= bytes.size()) {
        return Core::MakeError("stream channel payload extends outside its block");
    }
    if (length >= kMaxChannelDataLength) return Core::MakeError("stream frame count exceeds native metadata");

    QuavStreamInfo info;
    info.sourcePitch = header.pitch;
    info.sampleRate = (header.pitch * 44100u + 2048u) >> 12;
    info.channels = channels;
    info.frames = static_cast<uint32_t>(length / 16 * kAdpcmBlockSamples);
    info.repeat = header.format >= 2;
    if (info.repeat) {
        const uint64_t loop = header.loopOffset;
        const uint64_t channelOffset = stereo ? loop / 2 : loop;
        if (loop % (stereo ? 2 * kQuavStreamBlockBytes : 16) != 0 || channelOffset >= length) {
            return Core::MakeError("stream loop is outside aligned channel data");
        }
        info.loopFrame = static_cast<uint32_t>(channelOffset / 16 * kAdpcmBlockSamples);
    }
    std::copy_n(bytes.data(), kQuavHeaderBytes, info.sourceHeader.begin());
    info.identity = MakeStreamIdentity(bytes);
    return info;
}

Core::Result<DecodedQuavStream> DecodeQuavStream(std::span<const uint8_t> bytes) {
    auto validated = ValidateQuavStream(bytes);
    if (!validated) return std::move(validated).TakeError();
    DecodedQuavStream stream;
    static_cast<QuavStreamInfo&>(stream) = std::move(validated).Value();
    const uint64_t length = static_cast<uint64_t>(stream.frames) / kAdpcmBlockSamples * 16;
    stream.channelSamples.resize(stream.channels);
    for (uint32_t channel = 0; channel < stream.channels; ++channel) {
        DecodedSample& sample = stream.channelSamples[channel];
        sample.samples.resize(stream.frames);
        sample.loops = stream.repeat;
        sample.loopStart = stream.loopFrame;
        AdpcmHistory history;
        int16_t* out = sample.samples.data();
        // The header's length alone decides the sample count; block flags are not read.
        for (uint64_t offset = 0; offset < length; offset += 16, out += kAdpcmBlockSamples) {
            const uint8_t* block = bytes.data() + QuavStreamChannelByte(offset, channel, stream.channels);
            if (!DecodeAdpcmBlock(history, block, out)) return Core::MakeError(kInvalidAdpcmHeader);
        }
    }
    return stream;
}

}  // namespace OV::Audio
