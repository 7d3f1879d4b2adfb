// Soundtrack decoding: FLAC streams made here with libFLAC's encoder, decoded back
// from memory into interleaved 16-bit samples.
#include "render/movie/MovieSoundtrack.h"

#include <FLAC/stream_encoder.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace OV::Render {
namespace {

using Bytes = std::vector<uint8_t>;

FLAC__StreamEncoderWriteStatus Collect(const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes, uint32_t,
                                       uint32_t, void* user) {
    auto* out = static_cast<Bytes*>(user);
    out->insert(out->end(), buffer, buffer + bytes);
    return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

// Interleaved samples of the given width encoded as one FLAC stream.
Bytes Encode(const std::vector<int32_t>& samples, uint32_t channels, uint32_t bits, uint32_t rate) {
    Bytes out;
    FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
    FLAC__stream_encoder_set_channels(encoder, channels);
    FLAC__stream_encoder_set_bits_per_sample(encoder, bits);
    FLAC__stream_encoder_set_sample_rate(encoder, rate);
    FLAC__stream_encoder_set_blocksize(encoder, 1152);
    EXPECT_EQ(FLAC__stream_encoder_init_stream(encoder, Collect, nullptr, nullptr, nullptr, &out),
              FLAC__STREAM_ENCODER_INIT_STATUS_OK);
    EXPECT_TRUE(FLAC__stream_encoder_process_interleaved(encoder, samples.data(), uint32_t(samples.size() / channels)));
    EXPECT_TRUE(FLAC__stream_encoder_finish(encoder));
    FLAC__stream_encoder_delete(encoder);
    return out;
}

std::vector<int32_t> Tone(size_t frames, uint32_t channels, int32_t amplitude) {
    std::vector<int32_t> s(frames * channels);
    for (size_t i = 0; i < frames; ++i)
        for (uint32_t c = 0; c < channels; ++c)
            s[i * channels + c] = int32_t(std::lround(amplitude * std::sin(0.05 * double(i) * (c + 1))));
    return s;
}

TEST(MovieSoundtrack, DecodesEverySampleWidthToSixteenBits) {
    struct Case {
        uint32_t channels, bits, rate;
        int32_t amplitude;
    } cases[] = {{1, 16, 22050, 32767}, {2, 16, 48000, 20000}, {2, 24, 44100, 8388607}, {1, 8, 11025, 127},
                 {6, 12, 32000, 2047}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " ch " << c.bits << " bits");
        const std::vector<int32_t> input = Tone(3000, c.channels, c.amplitude);
        auto sound = DecodeFlacSoundtrack(Encode(input, c.channels, c.bits, c.rate));
        ASSERT_TRUE(sound) << sound.ErrorText();
        EXPECT_EQ(sound->sampleRate, int32_t(c.rate));
        EXPECT_EQ(sound->channels, int32_t(c.channels));
        EXPECT_EQ(sound->Frames(), 3000u);
        ASSERT_EQ(sound->samples.size(), input.size());
        for (size_t i = 0; i < input.size(); ++i) {
            const int32_t want = c.bits >= 16 ? input[i] >> (c.bits - 16) : input[i] * (1 << (16 - c.bits));
            ASSERT_EQ(sound->samples[i], want) << i;
        }
    }
}

TEST(MovieSoundtrack, RefusesDamagedAndOversizedStreams) {
    const Bytes good = Encode(Tone(5000, 2, 10000), 2, 16, 44100);
    struct Case {
        const char* what;
        Bytes flac;
        size_t maxBytes;
        const char* cause;
    } cases[] = {
        {"empty", {}, kMaxSoundtrackBytes, nullptr},
        {"not FLAC", Bytes{'O', 'g', 'g', 'S', 1, 2, 3, 4, 5, 6, 7, 8}, kMaxSoundtrackBytes, nullptr},
        {"header only", Bytes(good.begin(), good.begin() + 42), kMaxSoundtrackBytes, "no sound frames"},
        {"over the limit", good, 5000 * 4 - 2, "decoded sound too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto sound = DecodeFlacSoundtrack(c.flac, c.maxBytes);
        ASSERT_FALSE(sound);
        EXPECT_TRUE(sound.ErrorText().starts_with("soundtrack: FLAC decode failed (")) << sound.ErrorText();
        if (c.cause) {
            EXPECT_NE(sound.ErrorText().find(c.cause), std::string::npos) << sound.ErrorText();
        }
    }
    ASSERT_TRUE(DecodeFlacSoundtrack(good, 5000 * 4));

    // A damaged frame is reported, not played as noise.
    Bytes damaged = good;
    damaged[good.size() / 2] ^= 0x5A;
    EXPECT_FALSE(DecodeFlacSoundtrack(damaged));
}

}  // namespace
}  // namespace OV::Render
