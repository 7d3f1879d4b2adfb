#include "audio/Envelope.h"
#include "audio/Noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace OV::Audio {
namespace {

EnvelopePhase Phase(int shift, int step, bool exponential, bool decreasing, bool hold = false) {
    return EnvelopePhase{shift, step, static_cast<uint8_t>(exponential), static_cast<uint8_t>(decreasing),
                         static_cast<uint8_t>(hold)};
}

struct StepCase {
    const char* name;
    int32_t phase;
    EnvelopePhase record;
    int32_t level;
    int32_t sustainLevel;
    int steps;
    int32_t expectLevel;
    int32_t expectPhase;
    int32_t expectCounter;
};

TEST(EnvelopeStep, Table) {
    const StepCase cases[] = {
        // 7 << 11 per step at full tick rate: 14336, 28672, then clamped at the top -> decay.
        {"linear attack to the top", kEnvelopeAttack, Phase(0, 0, false, false), 0, 0, 3, 0x7FFF, kEnvelopeDecay, 0},
        {"linear attack step 3", kEnvelopeAttack, Phase(0, 3, false, false), 0, 0, 1, 4 << 11, kEnvelopeAttack, 0},
        // Slow rates add to the counter: 0x8000 >> 4 = 2048 per step, 16 steps per change of 7.
        {"slow attack, 15 steps", kEnvelopeAttack, Phase(15, 0, false, false), 100, 0, 15, 100, kEnvelopeAttack,
         15 * 2048},
        {"slow attack, 16 steps", kEnvelopeAttack, Phase(15, 0, false, false), 100, 0, 16, 107, kEnvelopeAttack, 0},
        {"shift 31 ticks at least 1", kEnvelopeAttack, Phase(31, 0, false, false), 100, 0, 3, 100, kEnvelopeAttack, 3},
        // Exponential attack above 0x6000: shift <= 9 quarters the step (7 << 3 = 56 -> 14).
        {"exp attack high, shift 8", kEnvelopeAttack, Phase(8, 0, true, false), 0x6001, 0, 1, 0x6001 + 14,
         kEnvelopeAttack, 0},
        {"exp attack low, shift 8", kEnvelopeAttack, Phase(8, 0, true, false), 0x6000, 0, 1, 0x6000 + 56,
         kEnvelopeAttack, 0},
        // Shift 10: step 14 >> 1 = 7 and 0x4000 ticks, so two steps per change.
        {"exp attack high, shift 10, 1 step", kEnvelopeAttack, Phase(10, 0, true, false), 0x7000, 0, 1, 0x7000,
         kEnvelopeAttack, 0x4000},
        {"exp attack high, shift 10, 2 steps", kEnvelopeAttack, Phase(10, 0, true, false), 0x7000, 0, 2, 0x7007,
         kEnvelopeAttack, 0},
        // Shift 12: 0x2000 >> 1 = 4096 ticks instead of 0x4000.
        {"exp attack high, shift 12", kEnvelopeAttack, Phase(12, 0, true, false), 0x7000, 0, 7, 0x7000,
         kEnvelopeAttack, 7 * 4096},
        // Exponential decrease: (-16384 * level) >> 15, arithmetic.
        {"exp decay from the top", kEnvelopeDecay, Phase(0, 0, true, true), 0x7FFF, 0, 1, 0x7FFF - 16384,
         kEnvelopeDecay, 0},
        {"decay reaches sustain", kEnvelopeDecay, Phase(0, 0, true, true), 0x7FFF, 0x4000, 1, 0x7FFF - 16384,
         kEnvelopeSustain, 0},
        {"decay at sustain moves on", kEnvelopeDecay, Phase(31, 0, true, true), 0x2000, 0x4000, 1, 0x2000,
         kEnvelopeSustain, 1},
        {"sustain never ends by itself", kEnvelopeSustain, Phase(0, 0, false, true), 100, 0, 1, 0, kEnvelopeSustain,
         0},
        {"linear release shift 6", kEnvelopeRelease, Phase(6, 0, false, true), 1000, 0, 2, 1000 - 2 * 256,
         kEnvelopeRelease, 0},
        {"release to off", kEnvelopeRelease, Phase(0, 0, false, true), 1000, 0, 1, 0, kEnvelopeOff, 0},
        {"hold changes nothing", kEnvelopeAttack, Phase(0, 0, false, false, true), 0, 0, 5, 0, kEnvelopeAttack, 0},
        {"off does not step", kEnvelopeOff, Phase(0, 0, false, false), 0, 0, 5, 0, kEnvelopeOff, 0},
    };
    for (const StepCase& c : cases) {
        EnvelopeState envelope;
        for (EnvelopePhase& p : envelope.phases) p = c.record;
        envelope.sustainLevel = c.sustainLevel;
        envelope.phase = c.phase;
        envelope.level = c.level;
        for (int i = 0; i < c.steps; ++i) StepEnvelope(envelope);
        EXPECT_EQ(envelope.level, c.expectLevel) << c.name;
        EXPECT_EQ(envelope.phase, c.expectPhase) << c.name;
        EXPECT_EQ(envelope.counter, c.expectCounter) << c.name;
    }
}

TEST(EnvelopeStep, RateAccumulatorSteps44100Per48000Frames) {
    EnvelopeState envelope;
    envelope.phases[kEnvelopeAttack] = Phase(31, 0, false, false);  // one counter tick per step
    envelope.phase = kEnvelopeAttack;
    for (int i = 0; i < 30000; ++i) AdvanceEnvelopeFrame(envelope);
    EXPECT_EQ(envelope.counter, 27562);  // 30,000 x 44,100 / 48,000 steps, no level change yet
    EXPECT_EQ(envelope.rateAccumulator, 24000);
    EXPECT_EQ(envelope.level, 0);
}

// The block forms (the quiet ticks counted at once) against frame-by-frame stepping, for
// envelopes of every kind decoded from random words: the same state after every block and
// the same level after every frame, through key-off and a parameter change mid-envelope.
TEST(EnvelopeStep, BlocksMatchFrameByFrameStepping) {
    std::mt19937 random(75);
    auto same = [](const EnvelopeState& a, const EnvelopeState& b) {
        return a.phase == b.phase && a.level == b.level && a.counter == b.counter &&
               a.rateAccumulator == b.rateAccumulator;
    };
    for (int trial = 0; trial < 3000; ++trial) {
        const EnvelopeParams params = DecodeEnvelopeWords(uint16_t(random()), uint16_t(random()));
        EnvelopeState frames, levels, whole;
        for (EnvelopeState* e : {&frames, &levels, &whole}) e->Start(params);
        const int keyOff = int(random() % 80), change = int(random() % 80);
        const EnvelopeParams other = DecodeEnvelopeWords(uint16_t(random()), uint16_t(random()));
        for (int block = 0; block < 80; ++block) {
            for (EnvelopeState* e : {&frames, &levels, &whole}) {
                if (block == change) e->TakeParams(other);
                if (block == keyOff && e->phase != kEnvelopeRelease && e->phase != kEnvelopeOff)
                    e->phase = kEnvelopeRelease, e->counter = 0;
            }
            int32_t expected[200], got[200];
            for (int32_t& level : expected) {
                AdvanceEnvelopeFrame(frames);
                level = frames.level;
            }
            AdvanceEnvelopeFrames(levels, 200, got);
            AdvanceEnvelopeFrames(whole, 200);
            ASSERT_TRUE(std::equal(expected, expected + 200, got)) << "trial " << trial << " block " << block;
            ASSERT_TRUE(same(frames, levels) && same(frames, whole)) << "trial " << trial << " block " << block;
        }
    }
}

struct DecodeCase {
    uint16_t lower, upper;
    EnvelopePhase attack, decay, sustain, release;
    int32_t sustainLevel;
};

TEST(DecodeEnvelopeWords, Table) {
    const DecodeCase cases[] = {
        // The stream voices' envelope: instant attack, decay shift 15, held full sustain, linear release 6.
        {0x00FF, 0x1FC6, Phase(0, 0, false, false), Phase(15, 0, true, true), Phase(31, 3, false, false, true),
         Phase(6, 0, false, true), 0x7FFF},
        {0xFFFF, 0xFFFF, Phase(31, 3, true, false, true), Phase(15, 0, true, true), Phase(31, 3, true, true, true),
         Phase(31, 0, true, true, true), 0x7FFF},
        {0x8A37, 0x4321, Phase(2, 2, true, false), Phase(3, 0, true, true), Phase(3, 0, false, true),
         Phase(1, 0, true, true), 8 * 2048},
        {0x0000, 0x0000, Phase(0, 0, false, false), Phase(0, 0, true, true), Phase(0, 0, false, false),
         Phase(0, 0, false, true), 2048},
        {0x7F0E, 0x001F, Phase(31, 3, false, false, true), Phase(0, 0, true, true), Phase(0, 0, false, false),
         Phase(31, 0, false, true, true), 15 * 2048},
    };
    for (const DecodeCase& c : cases) {
        const EnvelopeParams params = DecodeEnvelopeWords(c.lower, c.upper);
        SCOPED_TRACE(testing::Message() << std::hex << c.lower << " " << c.upper);
        EXPECT_EQ(params.phases[kEnvelopeAttack], c.attack);
        EXPECT_EQ(params.phases[kEnvelopeDecay], c.decay);
        EXPECT_EQ(params.phases[kEnvelopeSustain], c.sustain);
        EXPECT_EQ(params.phases[kEnvelopeRelease], c.release);
        EXPECT_EQ(params.sustainLevel, c.sustainLevel);
    }
}

TEST(NoiseGenerator, FirstOutputs) {
    struct Case {
        int32_t clock;
        std::vector<int16_t> levels;
    };
    const Case cases[] = {
        // Fastest clock: the register shifts on every 44,100 Hz step; frame 12 has no step.
        {63, {0, 1, 3, 7, 15, 31, 63, 127, 255, 511, 1023, 2047, 2047, 4094, 8189, 16378}},
        {61, {0, 1, 3, 7, 15, 31, 63, 127, 255, 511, 1023, 2047, 2047, 4094, 8189, 16378, 32756, -24, -47, -93}},
        // Slowest clock: one shift, then a long wait.
        {0, {0, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        NoiseGenerator noise;
        noise.clock = c.clock;
        for (size_t i = 0; i < c.levels.size(); ++i)
            EXPECT_EQ(noise.Next(), c.levels[i] / 32768.0f) << "clock " << c.clock << " frame " << i;
    }
}

}  // namespace
}  // namespace OV::Audio
