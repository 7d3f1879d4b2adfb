#include "audio/formats/Adpcm.h"

#include "AudioFormatFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace OV::Audio {
namespace {

using Test::AdpcmBlock;
using Test::Bytes;

struct BlockCase {
    const char* name;
    uint8_t header;
    std::vector<uint8_t> codes;
    AdpcmHistory history;
    std::vector<int16_t> expectedPrefix;
};

class AdpcmBlockCases : public ::testing::TestWithParam<BlockCase> {};

TEST_P(AdpcmBlockCases, DecodesExpectedSamples) {
    const BlockCase& c = GetParam();
    Bytes block(16, 0);
    block[0] = c.header;
    for (size_t i = 0; i < c.codes.size(); ++i) block[2 + i / 2] |= static_cast<uint8_t>(c.codes[i] << (4 * (i & 1)));
    AdpcmHistory history = c.history;
    auto samples = DecodeAdpcmBlock(history, block.data());
    ASSERT_TRUE(samples) << samples.ErrorText();
    for (size_t i = 0; i < c.expectedPrefix.size(); ++i) EXPECT_EQ((*samples)[i], c.expectedPrefix[i]) << "sample " << i;
    EXPECT_EQ(history.s1, (*samples)[27]);
    EXPECT_EQ(history.s2, (*samples)[26]);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AdpcmBlockCases,
    ::testing::Values(
        // Filter 0 is the sign-extended code scaled by 4096 >> shift.
        BlockCase{"Shift12", 0x0C, {0x7, 0x8, 0xF, 0x1}, {}, {7, -8, -1, 1, 0}},
        BlockCase{"Shift0", 0x00, {0x7, 0x8}, {}, {28672, -32768, 0}},
        BlockCase{"Shift4", 0x04, {0x1, 0x9}, {}, {256, -1792}},
        // Filter 1: p = (60 s1 + 32) >> 6; the rounding term matters: 60*7+32 = 452 -> 7.
        BlockCase{"Filter1Rounds", 0x1C, {0x7, 0x7, 0x0}, {}, {7, 14, 13}},
        // Filter 1 from a full history clamps, and the clamped value is carried on.
        BlockCase{"Filter1Clamps", 0x10, {0x7, 0x0}, {32767, 0}, {32767, 30719}},
        BlockCase{"Filter1ClampsLow", 0x10, {0x8}, {-32768, 0}, {-32768}},
        // Filter 2: (115 s1 - 52 s2 + 32) >> 6 with s1 = 1000, s2 = 500: 89032 >> 6 = 1391.
        BlockCase{"Filter2", 0x2C, {0x0}, {1000, 500}, {1391}},
        // Filter 3: (98*1000 - 55*500 + 32) >> 6 = 70532 >> 6 = 1102.
        BlockCase{"Filter3", 0x3C, {0x0}, {1000, 500}, {1102}},
        // Filter 4 with shift 12 (the largest valid header): 1 + ((122*1000 - 60*500 + 32) >> 6).
        BlockCase{"Filter4", 0x4C, {0x1}, {1000, 500}, {1439}},
        // Negative predictions floor: (60 * -1 + 32) >> 6 = -1.
        BlockCase{"FloorsNegative", 0x1C, {0x0}, {-1, 0}, {-1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Adpcm, RejectsFilterAboveFourAndShiftAboveTwelveKeepingHistory) {
    for (const uint8_t header : {0x0D, 0x0F, 0x4D, 0x50, 0xFC}) {
        Bytes block = AdpcmBlock(header, 0, {1, 2, 3});
        AdpcmHistory history{123, -45};
        auto samples = DecodeAdpcmBlock(history, block.data());
        ASSERT_FALSE(samples) << int(header);
        EXPECT_EQ(samples.ErrorText(), "invalid ADPCM predictor or shift");
        EXPECT_EQ(history.s1, 123);
        EXPECT_EQ(history.s2, -45);
    }
}

TEST(Adpcm, FlagByteDoesNotChangeSamples) {
    uint32_t seed = 7;
    Bytes block = OV::Test::NoiseBlock(0x38, 0, seed);
    AdpcmHistory plainHistory{300, -200};
    auto plain = DecodeAdpcmBlock(plainHistory, block.data());
    for (const uint8_t flags : {0x01, 0x02, 0x03, 0x04, 0x07, 0xFF}) {
        block[1] = flags;
        AdpcmHistory history{300, -200};
        auto flagged = DecodeAdpcmBlock(history, block.data());
        ASSERT_TRUE(plain && flagged);
        EXPECT_EQ(*plain, *flagged);
    }
}

TEST(Adpcm, HistoryCarriesAcrossBlocks) {
    uint32_t seed = 99;
    const Bytes first = OV::Test::NoiseBlock(0x29, 0, seed);
    const Bytes second = OV::Test::NoiseBlock(0x2A, 0, seed);
    AdpcmHistory shared;
    auto a = DecodeAdpcmBlock(shared, first.data());
    auto b = DecodeAdpcmBlock(shared, second.data());
    AdpcmHistory restarted;
    auto c = DecodeAdpcmBlock(restarted, second.data());
    ASSERT_TRUE(a && b && c);
    EXPECT_NE(*b, *c);  // a fresh history predicts from 0
    // Decoding into caller storage gives the same 56 samples in one continuous run.
    int16_t run[56];
    AdpcmHistory bulk;
    ASSERT_TRUE(DecodeAdpcmBlock(bulk, first.data(), run));
    ASSERT_TRUE(DecodeAdpcmBlock(bulk, second.data(), run + 28));
    EXPECT_TRUE(std::equal(a->begin(), a->end(), run));
    EXPECT_TRUE(std::equal(b->begin(), b->end(), run + 28));
    EXPECT_EQ(bulk.s1, shared.s1);
    EXPECT_EQ(bulk.s2, shared.s2);
}

}  // namespace
}  // namespace OV::Audio
