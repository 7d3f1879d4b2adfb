/*
 * Drives the voice engine from both of its ends: the game side pushes commands into a ring, and
 * the render side takes them out block by block. A typical test posts a voice's parameters, loads
 * its instrument, publishes the tick with AdvanceShadowEnvelopes and then renders; until that
 * publish, RenderBlock does not see the commands. The first tests cover the ring itself: its
 * capacity, its ticks, resets and who destroys a handle. The others check the sound, against known
 * values, against a second engine or against a plain frame-by-frame model that has to match
 * exactly.
 */
#include "audio/NativeVoiceEngine.h"
#include "audio/Noise.h"
#include "audio/SfzLoad.h"

#include "AudioFixtures.h"
#include "PlainReverb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace OV::Audio {
namespace {

namespace fx = OV::Test;

// Instant attack, held at the top, instant release.
EnvelopeParams FlatEnvelope() {
    EnvelopeParams e;
    e.phases[kEnvelopeAttack] = {0, 0, 0, 0, 0};
    e.phases[kEnvelopeDecay] = {0, 0, 1, 1, 1};  // held: the level stays at the top
    e.phases[kEnvelopeSustain] = {31, 3, 0, 0, 1};
    e.phases[kEnvelopeRelease] = {0, 0, 0, 1, 0};
    // Full scale, the same level the attack reaches, which the tests read back as 0x7FFF.
    e.sustainLevel = 0x7FFF;
    return e;
}

// With the flat envelope, the output is in effect the instrument times the two volumes. An empty
// path is accepted here but keys on only if the caller also sets noise.
NativeVoiceParams Params(const std::filesystem::path& path, float ratio = 1.0f, float left = 1.0f,
                         float right = 1.0f) {
    NativeVoiceParams p;
    p.instrumentPath = path;
    p.parameters.pitchRatio = ratio;
    p.parameters.leftVolume = left;
    p.parameters.rightVolume = right;
    p.parameters.envelope = FlatEnvelope();
    return p;
}

struct Blocks {
    std::vector<float> left, right;
};

// Each RenderBlock call applies at most one published tick, so the block count also decides how
// many waiting ticks are used up. The samples arrive interleaved, left at even and right at odd
// indexes.
Blocks Render(NativeVoiceEngine& engine, int blocks) {
    Blocks out;
    float block[kBlockSamples];
    for (int b = 0; b < blocks; ++b) {
        engine.RenderBlock(block);
        for (int i = 0; i < kBlockFrames; ++i) {
            out.left.push_back(block[2 * i]);
            out.right.push_back(block[2 * i + 1]);
        }
    }
    return out;
}

// The status word holds the key-on serial in its upper 16 bits, the active flag in bit 15 and the
// envelope level below it. A first key-on at full level reads 0x0001FFFF, and 0x00010000 once the
// voice has ended.
bool StatusActive(const NativeVoiceEngine& engine, uint32_t voice) { return (engine.VoiceStatus(voice) & 0x8000) != 0; }

class VoiceEngineTest : public testing::Test {
protected:
    // The order matters: LoadVoiceInstrument loads the path that the posted parameters carry.
    // Nothing is published here, so a test can gather several key-ons in one tick. A failed ASSERT
    // leaves only this helper, not the calling test.
    void KeyOn(uint32_t voice, const NativeVoiceParams& params) {
        engine->PostVoiceCommand(voice, params);
        const Core::Status status = engine->LoadVoiceInstrument(voice);
        ASSERT_TRUE(status.Ok()) << status.ErrorText();
    }

    // Has to stay the first member: the paths below are written into this directory while the
    // fixture is built, and members are destroyed in reverse order, so the engine is gone before
    // the directory.
    fx::TempDir dir;
    std::unique_ptr<NativeVoiceEngine> engine = std::make_unique<NativeVoiceEngine>();
    std::filesystem::path sine = fx::WriteInstrument(dir.Path(), "sine", fx::SinePeriod441(), true, 0);
    // Two equal samples in a loop give a constant signal, so the expected mix can be worked out by
    // hand.
    std::filesystem::path dc = fx::WriteInstrument(dir.Path(), "dc", {32767, 32767}, true, 0);
    std::filesystem::path negative = fx::WriteInstrument(dir.Path(), "neg", {-32768, -32768}, true, 0);
    std::filesystem::path shortOnce = fx::WriteInstrument(dir.Path(), "once", std::vector<int16_t>(100, 9000), false);
};

// ---- the ring --------------------------------------------------------------------------

std::atomic<int> g_destroyed{0};
// Counts calls instead of freeing, so a handle may point at a plain local variable.
void CountDestroy(void*) { ++g_destroyed; }

// Nothing is published or rendered here, so no slot is ever freed and command 4097 finds the ring
// full. The i % 64 keeps each clock in 0 to 63; 64 would be fatal for another reason.
TEST_F(VoiceEngineTest, TheRingTakes4096CommandsAndTheNextIsFatal) {
    // The thread-safe style runs the test again from its start in a new process, so the code
    // before each EXPECT_DEATH must give the same state when repeated.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (uint64_t i = 0; i < VoiceCommandQueue::kCapacity; ++i) engine->SetNativeNoiseClock(i % 64);
    EXPECT_EQ(engine->Queue().Written() - engine->Queue().Read(), 4096u);
    EXPECT_DEATH(engine->SetNativeNoiseClock(1), "native voice command queue exhausted");
}

// Three rounds push at least 9,000 commands through 4,096 slots, which works only if the slots
// consumed in one round are used again in the next.
TEST_F(VoiceEngineTest, ConsumedSlotsAreReclaimedForNewCommands) {
    for (int tick = 0; tick < 3; ++tick) {
        for (int i = 0; i < 3000; ++i) engine->SetNativeOutputMono(false);
        engine->AdvanceShadowEnvelopes();
        Render(*engine, 1);
    }
    EXPECT_EQ(engine->Queue().Read(), engine->Queue().Written());
}

TEST_F(VoiceEngineTest, BrokenInvariantsAreFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(engine->PostVoiceCommand(24, Params(sine)), "invalid native voice 24");
    EXPECT_DEATH(engine->KeyOffVoice(99), "invalid native voice 99");
    EXPECT_DEATH(engine->SetNativeNoiseClock(64), "invalid native noise clock 64");
    // The first control runs from 0 to 9, so 10 is the first bad value. NaN needs its own case:
    // each comparison with it is false, so a test of the form x < low || x > high would let it
    // through.
    EXPECT_DEATH(engine->SetNativeReverbControls({10, 1, 0.5f, 0.5f}, false), "invalid native reverb controls");
    EXPECT_DEATH(engine->SetNativeReverbControls({1, 1, std::nanf(""), 0.5f}, false), "invalid native reverb controls");
}

TEST_F(VoiceEngineTest, HandlesAreDestroyedOnTheGameSideWhenWithdrawnOrReclaimed) {
    // The counter is a global and outlives a test run, so it is set back before use.
    g_destroyed = 0;
    int token = 0;
    VoiceCommand carried;
    carried.kind = VoiceCommandKind::SetParameters;
    // The callback and handle travel with the command. Whoever retires the slot calls the callback
    // once, so the ring owns the handle from the push on.
    carried.callback = &CountDestroy;
    carried.handle = &token;

    // Withdrawn: pushed, never published, taken back by the reset.
    engine->Queue().Push(carried);
    engine->ResetNativeVoices();
    EXPECT_EQ(g_destroyed, 1);
    Render(*engine, 1);

    // Consumed: destroyed by the producer's next push, never by the renderer.
    engine->Queue().Push(carried);
    engine->AdvanceShadowEnvelopes();
    Render(*engine, 1);
    EXPECT_EQ(g_destroyed, 1);
    // Any push would do; this one carries no handle of its own, so the step from 1 to 2 can come
    // only from the slot being reclaimed.
    engine->SetNativeOutputMono(false);
    EXPECT_EQ(g_destroyed, 2);
}

TEST_F(VoiceEngineTest, EachBlockAppliesOnePublishedTick) {
    KeyOn(0, Params(sine));
    engine->AdvanceShadowEnvelopes();  // tick 1: voice 0
    KeyOn(1, Params(sine));
    engine->AdvanceShadowEnvelopes();  // tick 2: voice 1
    KeyOn(2, Params(sine));            // not yet published
    // A tick is the batch of commands between two calls of AdvanceShadowEnvelopes. Two are
    // waiting, yet each block takes one, so a renderer that falls behind still keeps the key-ons a
    // block apart.
    EXPECT_EQ(engine->Queue().PendingTicks(), 2u);

    Render(*engine, 1);
    EXPECT_TRUE(StatusActive(*engine, 0));
    EXPECT_FALSE(StatusActive(*engine, 1));
    Render(*engine, 1);
    EXPECT_TRUE(StatusActive(*engine, 1));
    Render(*engine, 1);  // no tick published: nothing applied
    EXPECT_FALSE(StatusActive(*engine, 2));
    EXPECT_EQ(engine->Queue().PendingTicks(), 0u);
    engine->AdvanceShadowEnvelopes();
    Render(*engine, 1);
    EXPECT_TRUE(StatusActive(*engine, 2));
}

TEST_F(VoiceEngineTest, NothingPushedBeforeAResetTakesEffect) {
    KeyOn(0, Params(dc));
    engine->AdvanceShadowEnvelopes();  // published, not yet rendered
    KeyOn(1, Params(dc));              // unpublished
    // The reset has to cover both kinds of leftover: voice 0 is already published and can no
    // longer be taken back, while voice 1 is still on the game side.
    engine->ResetNativeVoices();
    engine->AdvanceShadowEnvelopes();
    // One tick was published on each side of the reset, and two blocks are enough to use up both.
    const Blocks out = Render(*engine, 2);
    for (float v : out.left) ASSERT_EQ(v, 0.0f);
    EXPECT_FALSE(StatusActive(*engine, 0));
    EXPECT_FALSE(StatusActive(*engine, 1));

    KeyOn(0, Params(dc));  // the new generation plays
    engine->AdvanceShadowEnvelopes();
    Render(*engine, 1);
    EXPECT_TRUE(StatusActive(*engine, 0));
}

TEST_F(VoiceEngineTest, KeyOnReusesTheSynthesizerAndAReplacedOneIsFreedAfterUse) {
    auto held = LoadSfzInstrument(sine);  // the cached sample, shared with the voice's synthesizer
    ASSERT_TRUE(held.Ok());
    // A reference, not a copy, so that looking at the shared pointer adds nothing to its use
    // count.
    const auto& sample = (*held)->sample;
    // The baseline is taken before any voice uses the sample; each synthesizer that holds it then
    // shows up as one more.
    const long alone = sample.use_count();

    KeyOn(0, Params(sine));
    EXPECT_EQ(sample.use_count(), alone + 1);
    KeyOn(0, Params(sine));  // same path: no second synthesizer
    EXPECT_EQ(sample.use_count(), alone + 1);
    engine->AdvanceShadowEnvelopes();
    Render(*engine, 1);

    // The count falls only at the next push, not in the block that swaps the synthesizers. This
    // keeps the freeing of memory out of RenderBlock and on the game side.
    KeyOn(0, Params(dc));  // new path: the sine synthesizer goes back through the ring
    engine->AdvanceShadowEnvelopes();
    EXPECT_EQ(sample.use_count(), alone + 1);
    Render(*engine, 1);
    EXPECT_EQ(sample.use_count(), alone + 1);  // consumed, still owned by its slot
    engine->SetNativeOutputMono(false);        // the next push reclaims the slot
    EXPECT_EQ(sample.use_count(), alone);
}

TEST_F(VoiceEngineTest, KeyOnErrors) {
    // Without noise an empty path is an error; NoiseVoiceWithoutInstrumentKeysOn shows the same
    // path accepted when noise is set.
    engine->PostVoiceCommand(0, Params(""));
    Core::Status status = engine->LoadVoiceInstrument(0);
    EXPECT_EQ(status.ErrorText(), "voice has no imported instrument");

    engine->PostVoiceCommand(0, Params(dir / "missing.sfz"));
    status = engine->LoadVoiceInstrument(0);
    ASSERT_FALSE(status.Ok());
    // rfind with position 0 succeeds only at the start of the text, so this is a prefix test and
    // the reason after the path may vary.
    EXPECT_EQ(status.ErrorText().rfind("sfizz cannot load " + (dir / "missing.sfz").string(), 0), 0u)
        << status.ErrorText();
    // The posted parameters are still published after the failed load, and the voice must stay
    // silent even so.
    engine->AdvanceShadowEnvelopes();
    Render(*engine, 1);
    EXPECT_FALSE(engine->IsVoiceSounding(0));
}

TEST_F(VoiceEngineTest, NoiseVoiceWithoutInstrumentKeysOn) {
    NativeVoiceParams params = Params("");
    params.parameters.noise = 1;
    engine->SetNativeNoiseClock(63);
    KeyOn(3, params);
    engine->AdvanceShadowEnvelopes();
    const Blocks out = Render(*engine, 1);
    EXPECT_TRUE(StatusActive(*engine, 3));
    EXPECT_NE(out.left[100], 0.0f);
    // Both volumes are 1, and a noise voice feeds one value to both sides, so the channels match
    // exactly.
    EXPECT_EQ(out.left, out.right);
}

// The mix of a noise voice under a moving envelope, sample for sample: the noise times the
// envelope level of each frame (stepped frame by frame here) times the volume, through the
// attack, the decay, the sustain and a key-off; the shadow's level follows the same steps.
TEST_F(VoiceEngineTest, TheMixFollowsTheEnvelopeFrameByFrame) {
    NativeVoiceParams params = Params("", 1.0f, 0.75f, 0.5f);
    params.parameters.noise = 1;
    params.parameters.envelope = DecodeEnvelopeWords(0x2A63, 0x40C8);  // linear attack, decay, sustain
    engine->SetNativeNoiseClock(40);
    KeyOn(2, params);
    // Must run in step with the engine's own generator from the first rendered frame. A block
    // rendered before the loop would shift the two against each other and break each comparison.
    NoiseGenerator noise;
    noise.clock = 40;
    EnvelopeState envelope;
    envelope.Start(params.parameters.envelope);
    for (int block = 0; block < 60; ++block) {
        if (block == 45) {
            engine->KeyOffVoice(2);
            // Mirrors what the key-off does to the envelope. The counter goes back to 0 with the
            // phase, or the first release step would come at the wrong frame.
            envelope.phase = kEnvelopeRelease, envelope.counter = 0;
        }
        engine->AdvanceShadowEnvelopes();
        const Blocks out = Render(*engine, 1);
        for (int i = 0; i < kBlockFrames; ++i) {
            const float sample = noise.Next();
            // The level is stepped before it is used, so the first frame of a voice already has
            // one step of the attack.
            AdvanceEnvelopeFrame(envelope);
            const float gain = static_cast<float>(envelope.level) / 32768.0f;
            // An exact comparison of floats, so the order sample, gain, volume matters: another
            // grouping may round differently in the last bit. The clamp comes last, after the
            // volume.
            ASSERT_EQ(out.left[i], std::clamp(sample * gain * 0.75f, -1.0f, kMaxOutputSample)) << block << " " << i;
            ASSERT_EQ(out.right[i], std::clamp(sample * gain * 0.5f, -1.0f, kMaxOutputSample)) << block << " " << i;
        }
        ASSERT_EQ(engine->GetVoiceEnvelopeLevel(2), envelope.phase == kEnvelopeOff ? 0 : envelope.level) << block;
    }
}

// A busy mix pinned to the plain path frame by frame: synthesized voices at steps below
// one, near two and above two (the vector and portable interpolation), a seam-crossing
// saw, a one-shot that ends, noise voices, envelopes that move, half the voices feeding a
// running reverb that is fed nothing for a while; the reference renders each voice
// frame by frame (the per-frame wheel path), sums the voices in their order and runs
// the plain reverb.
TEST_F(VoiceEngineTest, ABusyMixFollowsThePlainPathFrameByFrame) {
    std::vector<int16_t> saw(300);
    // The values run from -29,000 to 299 * 199 - 29,000 = 30,501, which fits 16 bits, so the cast
    // changes nothing.
    for (int i = 0; i < 300; ++i) saw[i] = static_cast<int16_t>(i * 199 - 29000);
    const std::filesystem::path sawLoop = fx::WriteInstrument(dir.Path(), "saw", saw, true, 40);
    struct Voice {
        uint32_t voice;
        std::filesystem::path path;  // empty: noise
        float ratio, left, right;
        bool reverb;
        uint16_t lower, upper;  // envelope words
    };
    // The entries rise by voice number, so the reference loop adds them in the order 0, 1, 3, 4,
    // 7, 9. Float sums depend on their order, and the result is compared exactly.
    const Voice voices[] = {
        {0, sine, 0.83f, 0.3f, 0.2f, true, 0x00FF, 0x1FC6},  {1, sawLoop, 1.9f, 0.25f, 0.3f, false, 0x2A63, 0x40C8},
        {3, "", 1.0f, 0.1f, 0.05f, true, 0x2A63, 0x40C8},     {4, sawLoop, 0.61f, 0.2f, 0.2f, true, 0x00FF, 0x1FC6},
        {7, sine, 2.7f, 0.2f, 0.25f, false, 0x00FF, 0x1FC6},  {9, shortOnce, 1.13f, 0.3f, 0.3f, true, 0x00FF, 0x1FC6},
    };
    const ReverbControls controls{5, 1, 0.7f, 0.6f};
    engine->SetNativeReverbControls(controls, true);
    engine->SetNativeNoiseClock(33);
    struct Reference {
        std::unique_ptr<SfzSynth> synth;
        EnvelopeState envelope;
        float wheel = 0.0f;
    };
    // Sized once and never grown, because each synthesizer is given the address of the wheel value
    // in its own element.
    std::vector<Reference> reference(std::size(voices));
    // Keys on the engine voice and sets up its reference side by side. The synthesizer is built
    // anew each time, so the key-on in block 150 starts the note from its beginning; a noise voice
    // has none and returns early.
    auto keyOn = [&](size_t k) {
        const Voice& v = voices[k];
        NativeVoiceParams params = Params(v.path, v.ratio, v.left, v.right);
        params.parameters.noise = v.path.empty() ? 1 : 0;
        params.parameters.reverb = v.reverb ? 1 : 0;
        params.parameters.envelope = DecodeEnvelopeWords(v.lower, v.upper);
        KeyOn(v.voice, params);
        Reference& r = reference[k];
        r.envelope.Start(params.parameters.envelope);
        if (v.path.empty()) return;
        r.synth = std::make_unique<SfzSynth>();
        r.synth->SetSampleRate(48000.0f);
        r.synth->SetSamplesPerBlock(kBlockFrames);
        r.synth->SetVolume(0.0f);
        ASSERT_TRUE(r.synth->LoadFile(v.path).Ok());
        r.wheel = PitchWheelForRatio(v.ratio);
        // A table of one entry, read through an index of zeros, holds the pitch constant while
        // still going through the per-frame wheel path.
        r.synth->SetWheelTable(&r.wheel, 1);
        r.synth->HdPitchWheel(0, r.wheel);
        r.synth->NoteOn(0, 60, 127);
    };
    for (size_t k = 0; k < std::size(voices); ++k) keyOn(k);
    NoiseGenerator noise;
    noise.clock = 33;
    PlainReverb plain(controls);
    const std::vector<uint16_t> index(kBlockFrames, 0);
    bool sent = false;
    for (int block = 0; block < 240; ++block) {
        if (block == 70)
            for (size_t k = 0; k < std::size(voices); ++k) {
                // The key-off is pushed before this block's tick is published, so engine and
                // reference both begin the release at frame 0 of block 70.
                engine->KeyOffVoice(voices[k].voice);
                reference[k].envelope.phase = kEnvelopeRelease, reference[k].envelope.counter = 0;
            }
        if (block == 150)
            for (size_t k = 0; k < std::size(voices); ++k) keyOn(k);
        engine->AdvanceShadowEnvelopes();
        const Blocks out = Render(*engine, 1);
        std::vector<float> sound[std::size(voices)];
        for (size_t k = 0; k < std::size(voices); ++k) {
            sound[k].assign(kBlockFrames, 0.0f);
            std::vector<float> right(kBlockFrames);
            // Runs for each synthesized voice in each block, even when its envelope is off. Just
            // the left output is used below; the right one is a scratch buffer.
            if (reference[k].synth)
                reference[k].synth->RenderBlockWithWheelIndex(sound[k].data(), right.data(), index.data(), kBlockFrames);
        }
        for (int i = 0; i < kBlockFrames; ++i) {
            // Drawn once a frame and outside the voice loop, since the generator runs on even
            // while the noise voice is off.
            const float n = noise.Next();
            float left = 0.0f, right = 0.0f, sendLeft = 0.0f, sendRight = 0.0f;
            for (size_t k = 0; k < std::size(voices); ++k) {
                EnvelopeState& e = reference[k].envelope;
                // Tested before the step, so the frame in which the envelope ends is still mixed,
                // with the level that step left.
                if (e.phase == kEnvelopeOff) continue;  // an ended voice adds nothing
                AdvanceEnvelopeFrame(e);
                const float gain = static_cast<float>(e.level) / 32768.0f;
                const float source = voices[k].path.empty() ? n : sound[k][i];
                const float l = source * gain, r = source * gain;
                left += l * voices[k].left;
                right += r * voices[k].right;
                if (voices[k].reverb) {
                    sendLeft += source * gain * voices[k].left;
                    sendRight += source * gain * voices[k].right;
                }
            }
            // The reverb is stepped in each frame, even with nothing sent to it, because its tail
            // keeps sounding after the voices stop. It joins the sum before the clamp.
            const StereoFrame wet = plain.Frame({sendLeft, sendRight});
            sent = sent || sendLeft != 0.0f;
            ASSERT_EQ(out.left[i], std::clamp(left + wet.left, -1.0f, kMaxOutputSample)) << block << " " << i;
            ASSERT_EQ(out.right[i], std::clamp(right + wet.right, -1.0f, kMaxOutputSample)) << block << " " << i;
        }
    }
    // Guards the test itself: with no signal sent to the reverb, the comparison would say nothing
    // about the wet path.
    EXPECT_TRUE(sent);
}

TEST_F(VoiceEngineTest, EnvelopeLevelIsTheShadowUntilTheRendererHasTheKeyOn) {
    KeyOn(0, Params(shortOnce));
    engine->AdvanceShadowEnvelopes();
    // The renderer has not seen the key-on: the shadow answers.
    EXPECT_EQ(engine->GetVoiceEnvelopeLevel(0), 0x7FFF);
    EXPECT_TRUE(engine->IsVoiceSounding(0));
    // The 100-sample instrument ends inside the block: the renderer's answer wins.
    Render(*engine, 1);
    // The shadow follows the envelope alone, which is still held at 0x7FFF with no key-off, so
    // this 0 can come only from the renderer.
    EXPECT_EQ(engine->GetVoiceEnvelopeLevel(0), 0);
    EXPECT_FALSE(engine->IsVoiceSounding(0));
    EXPECT_EQ(engine->VoiceStatus(0) & 0xFFFF, 0u);
}

// ---- rendering -------------------------------------------------------------------------

TEST_F(VoiceEngineTest, NoVoiceAndNoReverbIsExactSilence) {
    float block[kBlockSamples];
    // Filled with ones so that a sample the engine fails to write shows up.
    for (float& v : block) v = 1.0f;
    EXPECT_EQ(engine->RenderBlock(block), 0.0f);
    for (float v : block) ASSERT_EQ(v, 0.0f);
}

TEST_F(VoiceEngineTest, TheMixIsClampedToTheSixteenBitRange) {
    struct Case {
        std::filesystem::path* instrument;
        float expected;
    };
    // Two voices at about 0.9999 add up to nearly 2 and are cut to 32767/32768; two negative ones
    // reach nearly -2 and are cut to -1. Frame 300 lies past the short attack.
    for (const Case& c : {Case{&dc, 32767.0f / 32768.0f}, Case{&negative, -1.0f}}) {
        auto e = std::make_unique<NativeVoiceEngine>();
        for (uint32_t v = 0; v < 2; ++v) {
            e->PostVoiceCommand(v, Params(*c.instrument));
            ASSERT_TRUE(e->LoadVoiceInstrument(v).Ok());
        }
        e->AdvanceShadowEnvelopes();
        const Blocks out = Render(*e, 2);
        EXPECT_EQ(out.left[300], c.expected);
        EXPECT_EQ(out.right[300], c.expected);
    }
}

TEST_F(VoiceEngineTest, MonoOutputIsTheAverageOfTheStereoMix) {
    KeyOn(0, Params(sine, 1.0f, 0.8f, 0.2f));
    engine->AdvanceShadowEnvelopes();
    const Blocks stereo = Render(*engine, 1);
    // The switch is a command like the others and takes effect with the next published tick, so
    // the first block is still stereo.
    engine->SetNativeOutputMono(true);
    engine->AdvanceShadowEnvelopes();

    auto twin = std::make_unique<NativeVoiceEngine>();  // the same sound without the mono switch
    twin->PostVoiceCommand(0, Params(sine, 1.0f, 0.8f, 0.2f));
    ASSERT_TRUE(twin->LoadVoiceInstrument(0).Ok());
    twin->AdvanceShadowEnvelopes();
    Render(*twin, 1);
    // The twin needs the same two ticks and two blocks, so that its second block covers the same
    // stretch of the sine as the mono one.
    twin->AdvanceShadowEnvelopes();
    const Blocks reference = Render(*twin, 1);

    const Blocks mono = Render(*engine, 1);
    // Shows that the two sides differed at first; with equal volumes the average would prove
    // nothing.
    EXPECT_NE(stereo.left[50], stereo.right[50]);
    for (int i = 0; i < kBlockFrames; ++i) {
        ASSERT_EQ(mono.left[i], mono.right[i]);
        ASSERT_FLOAT_EQ(mono.left[i], (reference.left[i] + reference.right[i]) * 0.5f);
    }
}

TEST_F(VoiceEngineTest, PitchRatioIsHeardOnTheRenderedSignal) {
    for (float ratio : {0.5f, 1.0f, 2.0f}) {
        auto e = std::make_unique<NativeVoiceEngine>();
        e->PostVoiceCommand(0, Params(sine, ratio));
        ASSERT_TRUE(e->LoadVoiceInstrument(0).Ok());
        e->AdvanceShadowEnvelopes();
        const Blocks out = Render(*e, 48);
        // The tolerance is a thousandth of the target: at ratio 2.0 the target is 882 Hz, give or
        // take 0.882.
        EXPECT_NEAR(fx::MeasureFrequency(out.left, 48000.0), 441.0 * ratio, 441.0 * ratio * 1e-3) << ratio;
    }
}

TEST_F(VoiceEngineTest, FmWithASilentModulatorKeepsThePitchAndVoiceZeroIgnoresFm) {
    auto plain = std::make_unique<NativeVoiceEngine>();
    plain->PostVoiceCommand(1, Params(sine));
    ASSERT_TRUE(plain->LoadVoiceInstrument(1).Ok());
    plain->AdvanceShadowEnvelopes();
    const Blocks reference = Render(*plain, 3);

    NativeVoiceParams fm = Params(sine);
    // With fm set, a voice is modulated by the one numbered just below it: voice 0 for voice 1.
    // Voice 0 has none below, so the flag does nothing there.
    fm.parameters.fm = 1;
    KeyOn(1, fm);  // voice 0 is silent: factor 0x8000, the ratio is unchanged
    engine->AdvanceShadowEnvelopes();
    EXPECT_EQ(Render(*engine, 3).left, reference.left);

    auto zero = std::make_unique<NativeVoiceEngine>();
    zero->PostVoiceCommand(0, fm);
    ASSERT_TRUE(zero->LoadVoiceInstrument(0).Ok());
    zero->AdvanceShadowEnvelopes();
    EXPECT_EQ(Render(*zero, 3).left, reference.left);
}

TEST_F(VoiceEngineTest, FmDrivenToStepZeroHoldsTheLastSample) {
    KeyOn(1, Params(sine));
    engine->AdvanceShadowEnvelopes();
    const Blocks before = Render(*engine, 1);

    // Voice 0 plays full negative DC at zero volume: its modulator output drives voice 1's step to 0.
    KeyOn(0, Params(negative, 1.0f, 0.0f, 0.0f));
    NativeVoiceParams fm = Params(sine);
    fm.parameters.fm = 1;
    // Only the parameters are posted, without LoadVoiceInstrument, so the running note goes on
    // from where it stands. A new key-on would restart the sine and spoil the comparison with the
    // block before.
    engine->PostVoiceCommand(1, fm);
    engine->AdvanceShadowEnvelopes();
    const Blocks held = Render(*engine, 2);
    const float last = before.left.back();
    // A held sample of 0 would look the same as silence, so the value before the hold must not be
    // 0.
    EXPECT_NE(last, 0.0f);
    // Voice 0's attack takes a few frames; once its level is up, voice 1 stands still.
    for (size_t i = 10; i < held.left.size(); ++i) ASSERT_FLOAT_EQ(held.left[i], held.left[10]) << i;
    // Voice 1 still moves during the few frames of voice 0's attack, hence a tolerance rather than
    // an exact match.
    EXPECT_NEAR(held.left[10], last, 0.05f);
}

// The exact output of an FM chain, recorded from the engine: a loud square drives its
// carrier both to step 0 (held samples) and past the top step, a looping saw with a seam,
// a one-shot that ends mid-block, a 48,000 Hz sample and a key-on in a later block.
// Any change to the FM render path must keep every sample bit for bit.
TEST_F(VoiceEngineTest, FmChainOutputIsPinnedBitForBit) {
    std::vector<int16_t> square(100), saw(300);
    for (int i = 0; i < 100; ++i) square[i] = i < 50 ? 32767 : -32768;
    for (int i = 0; i < 300; ++i) saw[i] = static_cast<int16_t>(i * 200 - 30000);
    const auto squarePath = fx::WriteInstrument(dir.Path(), "square", square, true, 0);
    const auto sawPath = fx::WriteInstrument(dir.Path(), "saw", saw, true, 50);
    const auto fastSine = fx::WriteInstrument(dir.Path(), "fast", fx::SinePeriod441(30000.0), true, 0, 48000);
    struct Voice {
        std::filesystem::path path;
        float ratio;
        bool fm;
    };
    // Each fm voice takes the one above it in this list as its modulator, so voices 0 to 6 form
    // one chain and the square, voice 2, drives voice 3. Reordering the entries changes the sound
    // and the hash.
    const Voice chain[] = {
        {sine, 1.3f, false},       {sawPath, 0.7f, true},   {squarePath, 0.25f, true}, {sine, 3.5f, true},
        {fastSine, 0.9f, true},    {shortOnce, 2.0f, true}, {sawPath, 1.1f, true},     {sine, 0.5f, false},
    };
    for (uint32_t v = 0; v < std::size(chain); ++v) {
        // The right volume grows with the voice number, from 0.2 to 0.55, while the left stays at
        // 0.3, so an exchange of two voices or two sides alters the output.
        NativeVoiceParams p = Params(chain[v].path, chain[v].ratio, 0.3f, 0.2f + 0.05f * static_cast<float>(v));
        p.parameters.fm = chain[v].fm ? 1 : 0;
        p.parameters.reverb = v % 2;
        KeyOn(v, p);
    }
    engine->SetNativeReverbControls({5, 1, 0.5f, 0.5f}, true);
    engine->AdvanceShadowEnvelopes();
    Blocks out = Render(*engine, 3);
    // A later key-on of an FM voice lands in the same block as its per-frame pitch.
    NativeVoiceParams again = Params(sawPath, 1.7f, 0.4f, 0.4f);
    again.parameters.fm = 1;
    KeyOn(6, again);
    engine->AdvanceShadowEnvelopes();
    const Blocks more = Render(*engine, 3);
    out.left.insert(out.left.end(), more.left.begin(), more.left.end());
    out.right.insert(out.right.end(), more.right.begin(), more.right.end());

    uint64_t hash = 0xCBF29CE484222325ull;  // FNV-1a over the sample bits
    double energy = 0.0;
    for (size_t i = 0; i < out.left.size(); ++i) {
        for (float sample : {out.left[i], out.right[i]}) {
            uint32_t bits;
            // Hashing the bits rather than the values tells even 0.0 from -0.0. The loop below
            // takes the lowest byte first by shifting, so the byte order of the machine does not
            // matter.
            std::memcpy(&bits, &sample, 4);
            for (int b = 0; b < 4; ++b) hash = (hash ^ ((bits >> (8 * b)) & 0xFF)) * 0x100000001B3ull;
            energy += static_cast<double>(sample) * sample;
        }
    }
    // Keeps the recorded hash from ever being that of silence.
    EXPECT_GT(energy, 1.0);
    EXPECT_EQ(hash, 0xC5E1F4D5A20BF6D1ull);
}

TEST_F(VoiceEngineTest, AVoiceWhoseEnvelopeEndsIsInactiveWithLevelZero) {
    KeyOn(5, Params(sine));
    engine->AdvanceShadowEnvelopes();
    Render(*engine, 1);
    EXPECT_TRUE(StatusActive(*engine, 5));
    EXPECT_EQ(engine->VoiceStatus(5) & 0x7FFF, 0x7FFFu);
    engine->KeyOffVoice(5);  // instant release
    engine->AdvanceShadowEnvelopes();
    Render(*engine, 1);
    EXPECT_EQ(engine->VoiceStatus(5) & 0xFFFF, 0u);
    // The serial stays after the voice has ended; only the active flag and the level go to 0.
    EXPECT_EQ(engine->VoiceStatus(5) >> 16, 1u);  // the serial of its key-on
    EXPECT_FALSE(engine->IsVoiceSounding(5));
    for (float v : Render(*engine, 1).left) ASSERT_EQ(v, 0.0f);
}

// One producer, one consumer thread, as in demand mode (run under ThreadSanitizer by hand).
TEST_F(VoiceEngineTest, ProducerAndRenderThreadShareOnlyTheRing) {
    std::atomic<bool> done{false};
    std::thread consumer([&] {
        float block[kBlockSamples];
        // Both conditions are needed: done alone could leave published ticks in the ring, and an
        // empty ring alone may just mean that the producer is slower.
        while (!done.load() || engine->Queue().PendingTicks() > 0) {
            engine->RenderBlock(block);
            std::this_thread::yield();
        }
    });
    const std::filesystem::path paths[] = {sine, dc, shortOnce};
    for (int tick = 0; tick < 600; ++tick) {
        const uint32_t voice = static_cast<uint32_t>(tick % kVoiceCount);
        KeyOn(voice, Params(paths[tick % 3], 1.0f + (tick % 5) * 0.25f, 0.1f, 0.1f));
        if (tick % 7 == 0) engine->KeyOffVoice((voice + 3) % kVoiceCount);
        // Runs at ticks 0, 50, 100 and so on; the % 10 keeps the first control in 0 to 9, since
        // tick 500 would otherwise give 10 and be fatal.
        if (tick % 50 == 0) engine->SetNativeReverbControls({static_cast<uint32_t>(tick / 50 % 10), 1, 0.5f, 0.5f}, false);
        if (tick == 300) engine->ResetNativeVoices();
        engine->AdvanceShadowEnvelopes();
        (void)engine->GetVoiceEnvelopeLevel(voice);
        while (engine->Queue().PendingTicks() > 16) std::this_thread::yield();
    }
    // Set after the last tick is published, so the consumer uses up all ticks before it leaves.
    // The join then makes the final reading of both counters free of races.
    done = true;
    consumer.join();
    EXPECT_EQ(engine->Queue().Read(), engine->Queue().Written());
}

}  // namespace
}  // namespace OV::Audio
