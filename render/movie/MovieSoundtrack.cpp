// FLAC decoding from memory through libFLAC's stream decoder.
#include "render/movie/MovieSoundtrack.h"

#include <FLAC/stream_decoder.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace OV::Render {

namespace {

struct DecodeState {
    std::span<const uint8_t> input;
    size_t position = 0;
    size_t maxSamples = 0;
    DecodedSound sound;
    std::string failure;
};

FLAC__StreamDecoderReadStatus ReadInput(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* user) {
    auto& state = *static_cast<DecodeState*>(user);
    const size_t n = std::min(*bytes, state.input.size() - state.position);
    if (n == 0) {
        *bytes = 0;
        return FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    }
    std::memcpy(buffer, state.input.data() + state.position, n);
    state.position += n;
    *bytes = n;
    return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

void TakeMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* user) {
    auto& state = *static_cast<DecodeState*>(user);
    if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO) return;
    state.sound.sampleRate = int32_t(metadata->data.stream_info.sample_rate);
    state.sound.channels = int32_t(metadata->data.stream_info.channels);
}

FLAC__StreamDecoderWriteStatus TakeFrame(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                         const FLAC__int32* const buffer[], void* user) {
    auto& state = *static_cast<DecodeState*>(user);
    const auto& header = frame->header;
    if (state.sound.channels == 0) state.sound.channels = int32_t(header.channels);
    if (state.sound.sampleRate == 0) state.sound.sampleRate = int32_t(header.sample_rate);
    if (int32_t(header.channels) != state.sound.channels) {
        state.failure = "channel count changes within the stream";
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    const size_t count = size_t(header.blocksize) * header.channels;
    if (count > state.maxSamples - std::min(state.maxSamples, state.sound.samples.size())) {
        state.failure = "decoded sound too long";
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    const uint32_t bits = header.bits_per_sample;
    if (bits < 4 || bits > 32) {
        state.failure = fmt::format("{} bits per sample", bits);
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    std::vector<int16_t>& out = state.sound.samples;
    const size_t base = out.size();
    try {
        out.resize(base + count);
    } catch (const std::bad_alloc&) {
        state.failure = "not enough memory";
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    int16_t* dst = out.data() + base;
    for (uint32_t i = 0; i < header.blocksize; ++i)
        for (uint32_t c = 0; c < header.channels; ++c) {
            const int32_t s = buffer[c][i];
            *dst++ = int16_t(bits >= 16 ? s >> (bits - 16) : s * (1 << (16 - bits)));
        }
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void TakeError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* user) {
    auto& state = *static_cast<DecodeState*>(user);
    if (state.failure.empty()) state.failure = FLAC__StreamDecoderErrorStatusString[status];
}

}  // namespace

Core::Result<DecodedSound> DecodeFlacSoundtrack(std::span<const uint8_t> flac, size_t maxBytes) {
    const auto failed = [](const std::string& cause) {
        return Core::MakeError(fmt::format("soundtrack: FLAC decode failed ({})", cause));
    };
    struct Deleter {
        void operator()(FLAC__StreamDecoder* d) const { FLAC__stream_decoder_delete(d); }
    };
    std::unique_ptr<FLAC__StreamDecoder, Deleter> decoder(FLAC__stream_decoder_new());
    if (!decoder) return failed("no decoder");
    DecodeState state;
    state.input = flac;
    state.maxSamples = maxBytes / sizeof(int16_t);
    if (FLAC__stream_decoder_init_stream(decoder.get(), ReadInput, nullptr, nullptr, nullptr, nullptr, TakeFrame,
                                         TakeMetadata, TakeError, &state) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return failed("decoder set-up");
    FLAC__stream_decoder_process_until_end_of_stream(decoder.get());
    const FLAC__StreamDecoderState end = FLAC__stream_decoder_get_state(decoder.get());
    FLAC__stream_decoder_finish(decoder.get());
    if (!state.failure.empty()) return failed(state.failure);
    if (end != FLAC__STREAM_DECODER_END_OF_STREAM) return failed(FLAC__StreamDecoderStateString[end]);
    if (state.sound.channels <= 0 || state.sound.sampleRate <= 0 || state.sound.samples.empty())
        return failed("no sound frames");
    return std::move(state.sound);
}

}  // namespace OV::Render
