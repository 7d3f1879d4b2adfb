#pragma once
// FLAC streams made in memory for tests and seeds: 16-bit interleaved PCM, its length
// recorded in the stream information as the game's converted tracks have it.

#include <FLAC/stream_encoder.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace OV::Test {

inline std::vector<uint8_t> EncodeFlac(const std::vector<int16_t>& pcm, uint32_t channels, uint32_t rate) {
    std::vector<uint8_t> bytes;
    FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
    if (encoder == nullptr) throw std::runtime_error("no FLAC encoder");
    FLAC__stream_encoder_set_channels(encoder, channels);
    FLAC__stream_encoder_set_bits_per_sample(encoder, 16);
    FLAC__stream_encoder_set_sample_rate(encoder, rate);
    FLAC__stream_encoder_set_total_samples_estimate(encoder, pcm.size() / channels);
    const auto write = [](const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t size, uint32_t, uint32_t,
                          void* client) {
        auto& out = *static_cast<std::vector<uint8_t>*>(client);
        out.insert(out.end(), buffer, buffer + size);
        return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    };
    const bool ok =
        FLAC__stream_encoder_init_stream(encoder, write, nullptr, nullptr, nullptr, &bytes) ==
            FLAC__STREAM_ENCODER_INIT_STATUS_OK &&
        [&] {
            const std::vector<FLAC__int32> wide(pcm.begin(), pcm.end());
            return FLAC__stream_encoder_process_interleaved(encoder, wide.data(), uint32_t(pcm.size() / channels)) != 0;
        }() &&
        FLAC__stream_encoder_finish(encoder);
    FLAC__stream_encoder_delete(encoder);
    if (!ok) throw std::runtime_error("FLAC encoding failed");
    return bytes;
}

// A tone of frames frames on every channel (channel c a little louder than c - 1).
inline std::vector<int16_t> FlacTone(uint32_t frames, uint32_t channels) {
    std::vector<int16_t> pcm;
    for (uint32_t i = 0; i < frames; ++i)
        for (uint32_t c = 0; c < channels; ++c) pcm.push_back(int16_t(((i * 37) % 200 - 100) * 50 * int(c + 1)));
    return pcm;
}

}  // namespace OV::Test
