/*
 * Checks the generator, the shuffle table and the quick random state against worked values and
 * ranges. The draws share global state, so the fixture resets the field state around each test,
 * and a test that needs a certain table or seed sets it before drawing. An expected value
 * therefore holds only for that number and order of earlier draws.
 */
#include "game/base/Random.h"

#include "game/session/FieldReset.h"

#include <gtest/gtest.h>

#include <set>

namespace OV::Game {
namespace {

class RandomTest : public ::testing::Test {
protected:
    void SetUp() override { ResetFieldState(); }
    void TearDown() override { ResetFieldState(); }
};

TEST_F(RandomTest, FirstDrawFromStateOneIsTheWorkedValue) {
    // From state 1 the new state is kRandomMultiplier + kRandomIncrement = 1103527590, and
    // (1103527590 >> 16) & 0x7FFF = 16838.
    EXPECT_EQ(NextRandom(), 16838);
    EXPECT_EQ(GetRandomState(), 1103527590u);
}

TEST_F(RandomTest, ShuffledRandomOfZeroStillAdvancesTableAndGenerator) {
    InitRandomShuffle();
    const uint32_t state = GetRandomState();
    const RandomShuffleTable before = g_RandomShuffleTable;
    EXPECT_EQ(ShuffledRandom(0), 0);
    EXPECT_EQ(GetRandomState(), state * kRandomMultiplier + kRandomIncrement);
    // The old entry picks the slot: 0 to 32767 times 97 over 32768 gives 0 to 96. That slot is
    // then refilled from the new state.
    const int32_t j = before.entries[before.index] * 97 / 32768;
    EXPECT_EQ(g_RandomShuffleTable.index, j);
    EXPECT_EQ(g_RandomShuffleTable.entries[j], static_cast<int32_t>((GetRandomState() >> 16) & 0x7FFF));
}

TEST_F(RandomTest, RandomBetweenStaysInsideTheHalfOpenRangeEitherWay) {
    EXPECT_EQ(RandomBetween(7, 7), 7);
    std::set<int32_t> seen;
    for (int i = 0; i < 200; ++i) seen.insert(RandomBetween(5, 3));
    for (int i = 0; i < 200; ++i) seen.insert(RandomBetween(3, 5));
    EXPECT_EQ(seen, (std::set<int32_t>{3, 4}));
    // The full span of 32-bit values wraps as the console's arithmetic does, without overflow.
    SeedRandom(1);
    EXPECT_EQ(RandomBetween(INT32_MIN, INT32_MAX), static_cast<int32_t>(0x80000000u + 16838u));
}

TEST_F(RandomTest, SeededRecordDrawsWhatTheGlobalsDrawAfterTheShuffleStarts) {
    InitRandomShuffle();
    RandomRecord record{};
    InitRandomRecord(&record, 1);
    EXPECT_EQ(record.state, GetRandomState());
    for (int i = 0; i < 1000; ++i) {
        // Ranges run from 1 to 36964, past what a 15-bit draw can hold.
        const int32_t range = 1 + i * 37;
        if (i % 3 == 0)
            ASSERT_EQ(RecordBellCurveRandom(&record, range), BellCurveRandom(range)) << "draw " << i;
        else
            ASSERT_EQ(RecordShuffledRandom(&record, range), ShuffledRandom(range)) << "draw " << i;
    }
    EXPECT_EQ(record.state, GetRandomState());
}

TEST_F(RandomTest, RangesNearTwoToTheTwentyWrapAsThirtyTwoBitProducts) {
    // Every entry 0: the draw reads entry 0, and (32767 - 0) * (2^20 + 5) = 34,358,853,627
    // wraps to -884,741, which divides to -27.
    g_RandomShuffleTable = {};
    // -884741 / 32768 is just below -27, so the division must truncate; an arithmetic shift would
    // give -28.
    EXPECT_EQ(ShuffledRandom((1 << 20) + 5), -27);
    g_RandomShuffleTable = {};
    EXPECT_EQ(BellCurveRandom((1 << 20) + 5), -27);
}

TEST_F(RandomTest, QuickBitsTakeTheTopBitsAndAllOfItForZeroAndThirtyTwo) {
    struct Case {
        int32_t n;
        uint32_t expected;
    };
    // The bits come from the state before the multiply, and n = 0 acts as 32.
    for (const Case c : {Case{0, 0x80000003u}, Case{1, 1u}, Case{31, 0x40000001u}, Case{32, 0x80000003u}}) {
        g_QuickRandomState = 0x80000003u;
        EXPECT_EQ(NextQuickRandomBits(c.n), c.expected) << "n=" << c.n;
        EXPECT_EQ(g_QuickRandomState, 0x80000003u * kQuickRandomMultiplier);
    }
    g_QuickRandomState = 0;
    for (int32_t n : {0, 1, 16, 31, 32}) EXPECT_EQ(NextQuickRandomBits(n), 0u);
    EXPECT_EQ(g_QuickRandomState, 0u);
}

}  // namespace
}  // namespace OV::Game
