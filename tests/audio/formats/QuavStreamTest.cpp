#include "audio/formats/QuavStream.h"

#include "audio/formats/Adpcm.h"

#include "AudioFormatFixtures.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstring>
#include <string>

namespace OV::Audio {
namespace {

using namespace OV::Test;

Bytes Span(const std::string& text) { return {text.begin(), text.end()}; }

TEST(StreamIdentity, Fnv1a64Vectors) {
    struct Case {
        const char* input;
        uint64_t hash;
    };
    const Case cases[] = {{"", 0xCBF29CE484222325ull}, {"a", 0xAF63DC4C8601EC8Cull}, {"foobar", 0x85944171F73967E8ull}};
    for (const Case& c : cases) {
        const Bytes bytes = Span(c.input);
        EXPECT_EQ(Fnv1a64(View(bytes)), c.hash) << c.input;
    }
    EXPECT_EQ(MakeStreamIdentity({}), "cbf29ce484222325");
    EXPECT_EQ(MakeStreamIdentity(View(Span("a"))), "af63dc4c8601ec8c");
    // Continuing a hash equals hashing the concatenation.
    EXPECT_EQ(Fnv1a64(View(Span("bar")), Fnv1a64(View(Span("foo")))), 0x85944171F73967E8ull);
}

TEST(StreamIdentity, KeepsLeadingZeros) {
    // Find a two-byte input whose hash has a zero top nibble.
    for (uint32_t v = 0;; ++v) {
        const Bytes bytes = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
        if (Fnv1a64(View(bytes)) >> 60 != 0) continue;
        const StreamIdentity identity = MakeStreamIdentity(View(bytes));
        EXPECT_EQ(identity.size(), 16u);
        EXPECT_EQ(identity[0], '0');
        EXPECT_EQ(identity, fmt::format("{:016x}", Fnv1a64(View(bytes))));
        break;
    }
}

Bytes MonoStream(uint32_t length, uint32_t loopOffset = 0, uint32_t format = 0, uint32_t pitch = 4096) {
    Bytes stream = StreamHeader(length, loopOffset, format, pitch);
    stream.resize(64 + length, 0);
    return stream;
}

TEST(QuavStream, ValidationErrors) {
    struct Case {
        const char* name;
        Bytes bytes;
        const char* error;
    };
    Bytes badMagic = StreamHeader(0, 0, 9, 0);
    badMagic[0] = 'W';
    const char* header = "stream requires a complete QUAV header";
    const char* fields = "invalid stream length, format flags or pitch";
    const char* payload = "stream channel payload extends outside its block";
    const char* loop = "stream loop is outside aligned channel data";
    Bytes short63 = StreamHeader(16, 0, 0);
    short63.resize(63);
    Bytes mono64 = StreamHeader(16, 0, 0);
    Bytes stereo8255 = StreamHeader(4096, 0, 1);
    stereo8255.resize(8255);
    Bytes stereo6223 = StreamHeader(2064, 0, 1);
    stereo6223.resize(6223);
    // L = 2^31 stereo: the last byte's offset is 2^32 + 63, which 32-bit arithmetic
    // would wrap to 63 and accept.
    Bytes wrapping = StreamHeader(0x80000000u, 0, 1);
    wrapping.resize(4096);
    const Case cases[] = {
        {"63 bytes", short63, header},
        {"bad magic, bad fields", badMagic, header},
        {"length 0", MonoStream(0), fields},
        {"length 24", MonoStream(24), fields},
        {"format 4", MonoStream(16, 0, 4), fields},
        {"pitch 0", MonoStream(16, 0, 0, 0), fields},
        {"pitch 16385", MonoStream(16, 0, 0, 16385), fields},
        {"mono 64 bytes", mono64, payload},
        {"stereo L=4096, 8255 bytes", stereo8255, payload},
        {"stereo L=2064, 6223 bytes", stereo6223, payload},
        {"32-bit wrap", wrapping, payload},
        {"stereo loop 2048", InterleavedStream({Bytes(8192, 0), Bytes(8192, 0)}, 2048, 3), loop},
        {"stereo loop 2L", InterleavedStream({Bytes(8192, 0), Bytes(8192, 0)}, 16384, 3), loop},
        {"mono loop L", MonoStream(64, 64, 2), loop},
        {"mono loop 8", MonoStream(64, 8, 2), loop},
        {"mono loop 2^32-16", MonoStream(64, 0xFFFFFFF0u, 2), loop},
    };
    for (const Case& c : cases) {
        auto info = ValidateQuavStream(View(c.bytes));
        ASSERT_FALSE(info) << c.name;
        EXPECT_EQ(info.ErrorText(), c.error) << c.name;
    }
}

TEST(QuavStream, FrameCountMustFit32Bits) {
    // The smallest rejected length, 0x924924A0, in a mapped, untouched region big enough
    // for it: validation must stop before hashing (or reading) the data.
    const size_t size = 64 + 0x924924A0ull;
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    const Bytes header = StreamHeader(0x924924A0u, 0, 0);
    std::memcpy(memory, header.data(), header.size());
    auto info = ValidateQuavStream({static_cast<const uint8_t*>(memory), size});
    munmap(memory, size);
    ASSERT_FALSE(info);
    EXPECT_EQ(info.ErrorText(), "stream frame count exceeds native metadata");
}

TEST(QuavStream, DerivedNumbers) {
    struct Case {
        const char* name;
        Bytes bytes;
        uint32_t channels, frames, sampleRate, loopFrame;
        bool repeat;
    };
    const Case cases[] = {
        {"mono 80 bytes", MonoStream(16), 1, 28, 44100, 0, false},
        {"stereo L=4096 exactly 8256", InterleavedStream({Bytes(4096, 0), Bytes(4096, 0)}, 0, 1), 2, 7168, 44100, 0,
         false},
        {"stereo L=2064 exactly 6224", InterleavedStream({Bytes(2064, 0), Bytes(2064, 0)}, 0, 1), 2, 3612, 44100, 0,
         false},
        {"stereo loop 4096", InterleavedStream({Bytes(8192, 0), Bytes(8192, 0)}, 4096, 3, 2048), 2, 14336, 22050, 3584,
         true},
        {"stereo no repeat ignores loop", InterleavedStream({Bytes(4096, 0), Bytes(4096, 0)}, 7, 1), 2, 7168, 44100, 0,
         false},
        {"mono loop 16", MonoStream(64, 16, 2, 16384), 1, 112, 176400, 28, true},
        {"mono loop 0, pitch 1", MonoStream(64, 0, 2, 1), 1, 112, 11, 0, true},
    };
    for (const Case& c : cases) {
        auto info = ValidateQuavStream(View(c.bytes));
        ASSERT_TRUE(info) << c.name << ": " << info.ErrorText();
        EXPECT_EQ(info->channels, c.channels) << c.name;
        EXPECT_EQ(info->frames, c.frames) << c.name;
        EXPECT_EQ(info->sampleRate, c.sampleRate) << c.name;
        EXPECT_EQ(info->loopFrame, c.loopFrame) << c.name;
        EXPECT_EQ(info->repeat, c.repeat) << c.name;
        EXPECT_EQ(info->sourcePitch, c.bytes[28] | c.bytes[29] << 8) << c.name;
        EXPECT_TRUE(std::equal(info->sourceHeader.begin(), info->sourceHeader.end(), c.bytes.begin())) << c.name;
        EXPECT_EQ(info->identity, MakeStreamIdentity(View(c.bytes))) << c.name;
    }
}

TEST(QuavStream, IdentityCoversEveryByte) {
    const Bytes base = MonoStream(32);
    const StreamIdentity identity = ValidateQuavStream(View(base))->identity;
    for (const size_t offset : {4u, 15u, 32u, 63u, 70u, 95u}) {
        Bytes changed = base;
        changed[offset] ^= 1;
        auto info = ValidateQuavStream(View(changed));
        ASSERT_TRUE(info) << offset;
        EXPECT_NE(info->identity, identity) << offset;
    }
    // Bytes past the channel data are hashed as well.
    Bytes longer = base;
    longer.push_back(0);
    EXPECT_NE(ValidateQuavStream(View(longer))->identity, identity);
}

// Channel c, block b of a test stream: filter 0, shift 12, first code c + 1, second b & 7.
Bytes TestChannel(uint32_t channel, size_t blocks, uint8_t flags = 0) {
    Bytes data;
    for (size_t b = 0; b < blocks; ++b) {
        Append(data, AdpcmBlock(0x0C, flags, {static_cast<uint8_t>(channel + 1), static_cast<uint8_t>(b & 7)}));
    }
    return data;
}

TEST(QuavStream, DecodesInterleavedChannels) {
    // 300 blocks per channel: two whole 2,048-byte blocks and a partial third.
    const std::vector<Bytes> channels = {TestChannel(0, 300), TestChannel(1, 300)};
    const Bytes bytes = InterleavedStream(channels, 4096, 3);
    auto stream = DecodeQuavStream(View(bytes));
    ASSERT_TRUE(stream) << stream.ErrorText();
    ASSERT_EQ(stream->channelSamples.size(), 2u);
    for (uint32_t c = 0; c < 2; ++c) {
        const DecodedSample& sample = stream->channelSamples[c];
        ASSERT_EQ(sample.samples.size(), 300u * 28);
        EXPECT_TRUE(sample.loops);
        EXPECT_EQ(sample.loopStart, 3584u);
        for (size_t b = 0; b < 300; ++b) {
            ASSERT_EQ(sample.samples[b * 28], static_cast<int16_t>(c + 1)) << c << " " << b;
            ASSERT_EQ(sample.samples[b * 28 + 1], static_cast<int16_t>(b & 7)) << c << " " << b;
        }
    }
}

TEST(QuavStream, DecodeIgnoresBlockFlagsAndCarriesHistory) {
    // Every block flagged as an end block: the length alone decides the sample count.
    uint32_t seed = 5;
    Bytes channel;
    for (int b = 0; b < 6; ++b) Append(channel, NoiseBlock(static_cast<uint8_t>(0x10 * (b % 5) + 6), 0x03, seed));
    auto stream = DecodeQuavStream(View(InterleavedStream({channel}, 0, 0)));
    ASSERT_TRUE(stream) << stream.ErrorText();
    ASSERT_EQ(stream->channelSamples[0].samples.size(), 6u * 28);
    AdpcmHistory history;
    for (int b = 0; b < 6; ++b) {
        auto samples = DecodeAdpcmBlock(history, channel.data() + 16 * b);
        ASSERT_TRUE(samples);
        EXPECT_TRUE(std::equal(samples->begin(), samples->end(), stream->channelSamples[0].samples.begin() + 28 * b));
    }
}

TEST(QuavStream, DecodeErrors) {
    std::vector<Bytes> channels = {TestChannel(0, 4), TestChannel(1, 4)};
    channels[1][32] = 0x0D;
    auto stream = DecodeQuavStream(View(InterleavedStream(channels, 0, 1)));
    ASSERT_FALSE(stream);
    EXPECT_EQ(stream.ErrorText(), "invalid ADPCM predictor or shift");
    stream = DecodeQuavStream(View(MonoStream(16, 0, 5)));
    ASSERT_FALSE(stream);
    EXPECT_EQ(stream.ErrorText(), "invalid stream length, format flags or pitch");
}

}  // namespace
}  // namespace OV::Audio
