// The sound driver's sequencer: sequence loading, note byte code, control flow, the
// players' tempo, queue and measure skipping, and voice allocation, observed through
// the voice records the front end hands the engine.

#include "audio/AudioSeams.h"
#include "audio/AudioState.h"
#include "audio/driver/NativeFrontEnd.h"
#include "audio/driver/Sequencer.h"
#include "audio/driver/SoundCommands.h"
#include "support/ResetCheck.h"
#include "support/SequenceBuilder.h"

#include "core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV::Audio {
namespace {

using OV::Test::SeqOp::kConditionJump;
using OV::Test::SeqOp::kExpressionSlide;
using OV::Test::SeqOp::kFixedDuration;
using OV::Test::SeqOp::kInstrument;
using OV::Test::SeqOp::kJump;
using OV::Test::SeqOp::kKeyMode1;
using OV::Test::SeqOp::kOctave;
using OV::Test::SeqOp::kRepeatEnd;
using OV::Test::SeqOp::kRepeatForever;
using OV::Test::SeqOp::kRepeatStart;
using OV::Test::SeqOp::kTempo;
using OV::Test::SeqOp::kTimeSignature;

// A flat copy of what one post carried. It holds values and no reference to the voice record, so
// later changes to that record leave earlier entries as they were.
struct Post {
    FrontEndPost kind;
    uint32_t voice;
    float pitch;
    float left;
    float right;
};
// Shared by Record and every test of the fixture. Entries stay in call order, so a scan that keeps
// its last match finds the newest post. SetUp empties it, and a test that wants the posts of one
// call alone clears it just before that call.
std::vector<Post> g_Posts;

void Record(FrontEndPost kind, uint32_t voice, const NativeVoiceParams& params) {
    g_Posts.push_back({kind, voice, params.parameters.pitchRatio, params.parameters.leftVolume,
                       params.parameters.rightVolume});
}

class SequencerTest : public ::testing::Test {
protected:
    // The order matters: the reset comes first so that nothing done after it is undone, and the
    // observer goes in last so that the set-up itself leaves no posts.
    void SetUp() override {
        ResetAudioState();
        InitSoundDriver();
        OV::Test::InstallSyntheticSequenceTables();
        // The third value is the fine tune and the fourth the root key, so each instrument plays
        // note 60 at pitch 4096, a ratio of 1.0. Tests write octave 5 and note 0 to get that note.
        for (auto& in : g_NativeInstrumentTable) in = {0x1000, 0x1000, 0, 60, 0x80FF, 0x1FC6};
        g_Posts.clear();
        g_AudioSeams.frontEndObserver = Record;
    }
    void TearDown() override { ResetAudioState(); }
    // Builds into data_ because the channels' cursors point straight into these bytes while the
    // sequence plays. A later call replaces them, so a test that needs an earlier sequence's bytes
    // keeps a vector of its own.
    bool Start(const OV::Test::SequenceBuilder& builder) {
        data_ = builder.Build();
        return StartSequence(OV::Test::SpanOf(data_));
    }
    SequenceChannel& Channel(uint32_t i) { return g_SoundDriver.mainChannels[i]; }
    // Runs one sequencer step for a single channel, without the tick handler's tempo. The second
    // argument is the channel's bit, in the same layout as the player's active, keyOn, keyOff and
    // sounding masks.
    void Step(uint32_t i = 0) { StepSequenceChannel(Channel(i), 1u << i); }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) SoundTickHandler();
    }
    // Counts the posts of one kind for one voice; each comparison adds 0 or 1.
    size_t Count(FrontEndPost kind, uint32_t voice) const {
        size_t n = 0;
        for (const Post& p : g_Posts) n += p.kind == kind && p.voice == voice;
        return n;
    }

    std::vector<uint8_t> data_;
};

TEST_F(SequencerTest, HeaderAndTablesMustFitTheData) {
    OV::Test::SequenceBuilder good;
    good.Channel(0).Note(0, 0).End();
    std::vector<uint8_t> bytes = good.Build();
    ASSERT_TRUE(StartSequence(OV::Test::SpanOf(bytes)));
    EXPECT_EQ(g_SoundDriver.mainPlayer.keySplitTable, nullptr);  // offset 0: none
    // The offset table begins at byte 64 and has one two-byte entry here, so the channel's stream
    // begins at 66. An offset counts from its own entry: 64 + 2.
    EXPECT_EQ(Channel(0).cursor, bytes.data() + 66);

    // One way to damage the good bytes. A truncate above 0 cuts the data to that size and leaves
    // at and value unused; otherwise value is written at byte at.
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        size_t truncate;
    };
    const Case cases[] = {
        {"shorter than the header", 0, 0, 40},
        {"offset table past the end", 32, 0xFFFF, 0},
        {"channel offset past the end", 64, 0x7FFF, 0},
        {"drum table past the end", 52, 0x10000, 0},
        {"key-split table before the data", 48, 0xFFFFFF00u, 0},
        {"no magic", 0, 0x12345678, 0},
    };
    for (const Case& c : cases) {
        // Each case damages a fresh copy, so a refusal has just the one cause named in what.
        std::vector<uint8_t> bad = bytes;
        // Truncation is tested first because its at is 0 and would otherwise overwrite the magic.
        // The channel offset at 64 is 16 bits wide, so just two bytes are written there; four
        // would also change the stream behind it. The other fields take four bytes, lowest first:
        // 0x12345678 becomes 78 56 34 12.
        if (c.truncate != 0) bad.resize(c.truncate);
        else if (c.at == 64) bad[64] = c.value & 0xFF, bad[65] = (c.value >> 8) & 0xFF;
        else for (int i = 0; i < 4; ++i) bad[c.at + i] = static_cast<uint8_t>(c.value >> (8 * i));
        EXPECT_FALSE(StartSequence(OV::Test::SpanOf(bad))) << c.what;
    }

    // A channel offset of 0 points at its own entry.
    bytes[64] = bytes[65] = 0;
    ASSERT_TRUE(StartSequence(OV::Test::SpanOf(bytes)));
    EXPECT_EQ(Channel(0).cursor, bytes.data() + 64);
}

// The gate depends on what plays after the note, so the step has to look ahead through repeats and
// jumps as playback would follow them, not just at the next byte.
TEST_F(SequencerTest, DurationAndGateFollowTheNextEvent) {
    struct Case {
        const char* what;
        std::vector<uint8_t> stream;
        bool legato;
        // The gate is 2 below the duration when the note is let go before the next event (48 and
        // 46), and equal to it when the note is held into a tie, by key mode 1 or by legato.
        uint16_t duration, gate;
    };
    // The two repeat cases differ only in the count. With 2, the first pass returns to the pitch,
    // so the gate is 46; with 1, the pass is already the last and the tie follows, so it is 48.
    // The jump's 6 is a position counted from the stream's start, here that of the tie, past the
    // pitch in between.
    const std::vector<Case> cases = {
        {"pitch then pitch", OV::Test::ChannelStream().Note(0, 2).Note(1, 2).bytes, false, 48, 46},
        {"pitch then tie", OV::Test::ChannelStream().Note(0, 2).Tie(2).bytes, false, 48, 48},
        {"pitch then rest", OV::Test::ChannelStream().Note(0, 2).Rest(2).bytes, false, 48, 46},
        {"key mode 1 holds", OV::Test::ChannelStream().Op(kKeyMode1).Note(0, 2).Note(0, 2).bytes, false, 48, 48},
        {"explicit duration", OV::Test::ChannelStream().NoteFor(3, 30).Rest(0).bytes, false, 30, 28},
        {"fixed duration", OV::Test::ChannelStream().Op(kFixedDuration, {20}).Note(0, 9).Note(0, 2).bytes, false, 20, 18},
        {"legato", OV::Test::ChannelStream().Note(0, 2).Note(1, 2).bytes, true, 48, 48},
        {"131 is the last pitch of code 10", {131, 0}, false, 4, 2},
        {"before the end", OV::Test::ChannelStream().Note(0, 5).End().bytes, false, 24, 22},
        {"repeat goes back to a pitch",
         OV::Test::ChannelStream().Op(kRepeatStart).Note(0, 2).Op(kRepeatEnd, {2}).Tie(2).bytes, false, 48, 46},
        {"last repeat goes on to a tie",
         OV::Test::ChannelStream().Op(kRepeatStart).Note(0, 2).Op(kRepeatEnd, {1}).Tie(2).bytes, false, 48, 48},
        {"jump to a tie", OV::Test::ChannelStream().Note(0, 2).JumpOp(OV::Test::SeqOp::kJump, {}, 6).Note(0, 0).Tie(2).bytes,
         false, 48, 48},
    };
    for (const Case& c : cases) {
        OV::Test::SequenceBuilder b;
        // With no channel fixed to a voice, the gate keeps the full 48 where the same stream gives
        // 46 in the first case.
        if (c.legato) b.fixedVoiceMask = 0;
        b.Channel(0).bytes = c.stream;
        // Every case starts over. The later results also depend on this start undoing the key mode
        // and the fixed duration that earlier streams set.
        ASSERT_TRUE(Start(b)) << c.what;
        Step();
        EXPECT_EQ(Channel(0).duration, c.duration) << c.what;
        EXPECT_EQ(Channel(0).gate, c.gate) << c.what;
    }
}

TEST_F(SequencerTest, NoteClassesOfBytes) {
    OV::Test::SequenceBuilder b;
    // Octave 5 and note 0 make note 60, the root key. Ties begin at byte 132 and rests at 143.
    b.Channel(0).Op(kOctave, {5}).Note(0, 0).Byte(132).Byte(143).End();
    ASSERT_TRUE(Start(b));
    Step();  // a pitch
    EXPECT_EQ(g_SoundDriver.mainPlayer.keyOn, 1u);
    EXPECT_EQ(g_SoundDriver.mainPlayer.sounding, 1u);
    // Step leaves the bit set, so it is cleared by hand; a bit seen after the next step could then
    // come only from the tie.
    g_SoundDriver.mainPlayer.keyOn = 0;
    Step();  // 132: a tie, no retrigger
    EXPECT_EQ(g_SoundDriver.mainPlayer.keyOn, 0u);
    EXPECT_EQ(g_SoundDriver.mainPlayer.keyOff, 0u);
    // The pitch is still that of the first note, 4096 for the root key.
    EXPECT_EQ(Channel(0).basePitch, 4096u);
    Step();  // 143: a rest
    // Only the rest takes the channel out of sounding; the tie before it left the note on.
    EXPECT_EQ(g_SoundDriver.mainPlayer.sounding, 0u);
}

TEST_F(SequencerTest, NotePitchFollowsRootFineTuneAndOctaves) {
    struct Case {
        int16_t root;
        int16_t fine;
        int32_t n;
        uint16_t pitch;
    };
    // Each 12 keys from the root double or halve 4096, and the keys between follow the twelfth
    // root of two: 7 keys up give 4096 x 1.4983 = 6137. For fine tune 64 the sum is 4096 x 64 /
    // 128 + 4096 x 256 = 1,050,624, and shifted down by 8 that is 4104.
    const Case cases[] = {
        {60, 0, 60, 4096},  {60, 0, 72, 8192},  {60, 0, 48, 2048}, {60, 0, 67, 6137}, {60, 0, 59, 3866},
        {60, -32768, 60, 2048},                 // fine tune 0x8000: f x p >> 8
        {60, 64, 60, 4104},                     // f x p / 128 + p x 256
        {-32768, 0, 32767, 0}, {32767, 0, -32768, 0},  // any distance: a clamped shift
    };
    for (const Case& c : cases) {
        // Instrument 7 is rewritten for each case, so a result depends on this root and fine tune
        // alone.
        g_NativeInstrumentTable[7] = {0, 0, c.fine, c.root, 0, 0};
        EXPECT_EQ(NotePitch(7, c.n, 0, nullptr), c.pitch) << c.root << " " << c.fine << " " << c.n;
    }
    g_NativeInstrumentTable[7] = {0, 0, 0, 60, 0, 0};
    int32_t detune = 0;
    NotePitch(7, 72, 0x40, &detune);  // 64 / 128 of the pitch
    // Note 72 is an octave above the root, pitch 8192, and half of that is 4096.
    EXPECT_EQ(detune, 4096);
    NotePitch(7, 60, 0xC0, &detune);  // 192 / 256 - 1 of the pitch
    // From 0x80 upward the detune byte lowers the pitch: 4096 x (0.75 - 1) = -1024.
    EXPECT_EQ(detune, -1024);
    g_NativeInstrumentTable[7] = {0, 0, 0x7FFF, -32768, 0, 0};
    // The largest table entries meet the extreme root, fine tune and note. The two calls below
    // compare no value; they are there for builds that report undefined arithmetic. SetUp installs
    // the tables again for the next test.
    for (uint32_t& p : g_SequenceTables.pitch) p = 0xFFFFFFFFu;  // table values from the disc
    NotePitch(7, 32767, 0x7F, &detune);  // products and shifts of any size stay defined
    NotePitch(7, 32767, 0xFF, &detune);
}

TEST_F(SequencerTest, KeyOnPostsThePitchAndRestKeysOff) {
    OV::Test::SequenceBuilder b;
    b.Channel(0).Op(kOctave, {5}).Op(kInstrument, {3}).Note(7, 10).Tie(10).Rest(10).End();
    ASSERT_TRUE(Start(b));
    Ticks(8);
    ASSERT_EQ(Count(FrontEndPost::KeyOn, 0), 1u);
    const Post* voice = nullptr;
    // The loop does not stop at the first match, so voice ends up at the newest parameter post for
    // voice 0.
    for (const Post& p : g_Posts)
        if (p.kind == FrontEndPost::Voice && p.voice == 0) voice = &p;
    ASSERT_NE(voice, nullptr);
    // Note 67 has pitch 6137, and the voice record holds it as a ratio to 4096.
    EXPECT_FLOAT_EQ(voice->pitch, 6137.0f / 4096.0f);
    EXPECT_EQ(g_NativeVoiceInstrument[0], 3u);
    Ticks(20);  // the tie does not key on again; the rest keys off
    EXPECT_EQ(Count(FrontEndPost::KeyOn, 0), 1u);
    EXPECT_GE(Count(FrontEndPost::KeyOff, 0), 1u);
}

// Each block starts its own sequence, so repeat depth, flags and the condition value are tested
// apart from each other.
TEST_F(SequencerTest, RepeatsAndConditionJump) {
    {
        OV::Test::SequenceBuilder b;
        OV::Test::ChannelStream& s = b.Channel(0);
        s.Op(kRepeatStart).Note(0, 0).Op(kRepeatEnd, {3}).End();
        ASSERT_TRUE(Start(b));
        int notes = 0;
        // The bound of 10 keeps a repeat that never ends from hanging the test. The step that
        // reaches the end is counted too, which makes four for a repeat count of 3.
        for (int i = 0; i < 10 && (g_SoundDriver.mainPlayer.active & 1); ++i, ++notes) Step();
        EXPECT_EQ(notes, 4);  // three notes, then the end
    }
    {
        OV::Test::SequenceBuilder b;  // forever, until the channel is marked to end at its loop
        b.Channel(0).Op(kRepeatStart).Note(0, 0).Op(kRepeatForever).End();
        ASSERT_TRUE(Start(b));
        for (int i = 0; i < 6; ++i) Step();
        EXPECT_TRUE(g_SoundDriver.mainPlayer.active & 1);
        // The mark does not stop the channel at once; it takes effect when the stream gets to its
        // loop, within the two steps below.
        Channel(0).flags |= kChannelEndAtLoop;
        Step();
        Step();
        EXPECT_FALSE(g_SoundDriver.mainPlayer.active & 1);
    }
    {
        OV::Test::SequenceBuilder b;  // a fifth nested start overwrites the first
        OV::Test::ChannelStream& s = b.Channel(0);
        for (int i = 0; i < 5; ++i) s.Op(kRepeatStart);
        s.Note(0, 0).End();
        ASSERT_TRUE(Start(b));
        Step();
        // The depth wraps after four levels: five starts take it through 1, 2, 3, 0 and back to 1,
        // so the fifth writes the slot that the first one used.
        EXPECT_EQ(Channel(0).repeatDepth, 1);
        // A repeat start is one byte and the stored position is the byte after it: the stream
        // begins at 66, and five starts lead to 71.
        EXPECT_EQ(Channel(0).repeatStart[1], data_.data() + 66 + 5);
    }
    // The two values lie on either side of the operand 5. At 4 the channel falls through to note
    // 1; at 5 the jump is taken to stream position 6, which is note 2. The comparison therefore
    // includes equality.
    for (uint16_t condition : {uint16_t{4}, uint16_t{5}}) {
        OV::Test::SequenceBuilder b;
        OV::Test::ChannelStream& s = b.Channel(0);
        s.JumpOp(kConditionJump, {5}, 6).Note(1, 0).Note(2, 0);
        ASSERT_TRUE(Start(b));
        g_SoundDriver.mainPlayer.conditionValue = condition;
        Step();
        EXPECT_EQ(Channel(0).currentNote, condition < 5 ? 1 : 2) << condition;
    }
}

TEST_F(SequencerTest, SlideOfZeroTicksRunsOver256) {
    OV::Test::SequenceBuilder b;
    b.Channel(0).Op(kExpressionSlide, {0, 0}).Note(0, 0).End();
    ASSERT_TRUE(Start(b));
    Step();
    EXPECT_EQ(Channel(0).expressionTicks, 256);
    // The slides are stepped directly, so the count of 256 runs down without the channel reading
    // further events.
    for (int i = 0; i < 256; ++i) StepChannelSlides(Channel(0));
    EXPECT_EQ(Channel(0).expressionTicks, 0);
    // The target is 0, but the check leaves room for a rounding remainder and does not ask for
    // exactly 0.
    EXPECT_LT(Channel(0).expression, 0x100);
}

TEST_F(SequencerTest, TempoAndTempoScaleSetTheStepRate) {
    struct Case {
        uint16_t tempo;
        int8_t scale;
        int steps;
    };
    // A step falls due each time the scaled tempo adds up to 65,536. Over 512 ticks, 0x0100 gives
    // 131,072, two steps. Scale -128 halves 0x0200 to the same rate. Scale 127 nearly doubles
    // 0x0100 to 510, which gives 261,120, just short of a fourth step.
    const Case cases[] = {{0x0100, 0, 2}, {0x0200, -128, 2}, {0x0100, 127, 3}};
    for (const Case& c : cases) {
        OV::Test::SequenceBuilder b;
        b.Channel(0).Op(kTempo, {static_cast<uint32_t>(c.tempo & 0xFF), static_cast<uint32_t>(c.tempo >> 8)})
            .Op(OV::Test::SeqOp::kRepeatStart).NoteFor(0, 1).Op(kRepeatForever);
        g_SoundDriver.tempoScale = 0;
        ASSERT_TRUE(Start(b));
        Ticks(8);  // the first steps run at the start tempo and set the new one
        // Fixes the phase. The remainder from the eight ticks above could otherwise move a step
        // into or out of the measured window.
        g_SoundDriver.mainPlayer.accumulator = 1;
        // The signed scale sits in bits 16 to 23. Going through uint8_t keeps the sign out of the
        // bits above: -128 becomes 0x800000.
        g_SoundDriver.tempoScale = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(c.scale)) << 16);
        const int32_t before = Channel(0).stepCounter;
        Ticks(512);
        // stepCounter rises by 2 for each step, hence the division.
        EXPECT_EQ((Channel(0).stepCounter - before) / 2, c.steps) << c.tempo << " " << int{c.scale};
    }
}

TEST_F(SequencerTest, QueuedSequenceStartsAfterTheLastChannelEnds) {
    OV::Test::SequenceBuilder first;
    first.Channel(0).Note(0, 10).End();
    OV::Test::SequenceBuilder second;
    second.id = 2;
    second.reverbPreset = 7;
    second.Channel(1).Note(0, 0).End();
    // Kept apart from data_, which holds the first sequence while this one waits in the queue.
    const std::vector<uint8_t> queued = second.Build();
    ASSERT_TRUE(Start(first));
    g_SoundDriver.status.word0 = 0x0200;  // a layer switch state the start clears
    g_SoundDriver.pendingSequence = OV::Test::SpanOf(queued);
    g_SoundDriver.mainPlayer.flags |= kPlayerQueuedWaits;
    int tick = 0;
    while (g_SoundDriver.mainPlayer.active & 1) {
        SoundTickHandler();
        // Ends the test with a failure if the first sequence does not finish.
        ASSERT_LT(++tick, 100);
    }
    // The tick that ends the last channel does not yet start the queued sequence: the player still
    // has the first one's id, and the change comes with the next tick.
    EXPECT_EQ(g_SoundDriver.mainPlayer.id, 0);
    SoundTickHandler();
    EXPECT_EQ(g_SoundDriver.mainPlayer.id, 2);
    // Just bit 1 is set, since the second sequence uses channel 1 alone.
    EXPECT_EQ(g_SoundDriver.mainPlayer.active, 2u);
    // Started as command 16 starts a sequence.
    EXPECT_EQ(g_SoundDriver.status.word0 & 0x7700u, 0u);
    EXPECT_EQ(GetNativeReverbPreset(), 7u);
}

TEST_F(SequencerTest, SkipCountRunsMeasuresInOneTick) {
    OV::Test::SequenceBuilder b;
    b.Channel(0).Op(kTimeSignature, {4, 2}).Op(kRepeatStart).NoteFor(0, 1).Op(kRepeatForever);
    ASSERT_TRUE(Start(b));
    // Lets the channel read its time signature first. Without one a skip has no measure to count,
    // as NoteLessLoopsAndSkippingWithoutMeasuresEnd shows.
    Ticks(8);
    g_SoundDriver.skipCount = 3;
    const uint16_t measure = g_SoundDriver.mainPlayer.measure;
    SoundTickHandler();
    EXPECT_EQ(g_SoundDriver.skipCount, 0u);
    EXPECT_EQ(g_SoundDriver.mainPlayer.measure, measure + 3);  // the current measure and two whole ones
}

TEST_F(SequencerTest, AMeasureEndsAtItsBeatCountAndSwitchesTheLayers) {
    OV::Test::SequenceBuilder b;
    b.Channel(0).Op(kTimeSignature, {4, 2}).Op(kRepeatStart).NoteFor(0, 1).Op(kRepeatForever);
    ASSERT_TRUE(Start(b));
    g_SoundDriver.status.word0 = 0x0400;  // a layer switch waits for the measure's end
    // A marker value: it must stay at 77 on every tick before the measure ends, and the end of the
    // measure sets it to 0.
    g_SoundCommandArgs.a5 = 77;
    for (int i = 0; i < 100 && g_SoundDriver.mainPlayer.measure == 0; ++i) {
        SoundTickHandler();
        if (g_SoundDriver.mainPlayer.measure == 0) {
            ASSERT_EQ(g_SoundCommandArgs.a5, 77);
        }
    }
    ASSERT_EQ(g_SoundDriver.mainPlayer.measure, 1);
    EXPECT_EQ(g_SoundCommandArgs.a5, 0) << "the position reads as a measure's start";
    // The waiting state 0x0400 moves on to 0x0200 at the measure's end, the same change that
    // SwitchLayersAtMeasureEnd makes when called directly in LayerSwitchStateMasksThePlayers.
    EXPECT_EQ(g_SoundDriver.status.word0, 0x0200u);

    // No beats per measure: the beats count on, and no measure ends.
    OV::Test::SequenceBuilder none;
    none.Channel(0).Op(kTimeSignature, {1, 0}).Op(kRepeatStart).NoteFor(0, 1).Op(kRepeatForever);
    ASSERT_TRUE(Start(none));
    const uint16_t measure = g_SoundDriver.mainPlayer.measure;
    Ticks(40);
    EXPECT_EQ(g_SoundDriver.mainPlayer.measure, measure);
    EXPECT_GT(g_SoundDriver.mainPlayer.beat, 10);
}

TEST_F(SequencerTest, AHeldEffectPlaysThroughAnEffectPause) {
    OV::Test::ChannelStream s;
    s.Op(kOctave, {5}).Op(kRepeatStart).NoteFor(0, 4).Op(kRepeatForever);
    const ByteSpan data{s.bytes.data(), s.bytes.data() + s.bytes.size()};
    SequenceChannel& plain = g_SoundDriver.sfxChannels[3];
    SequenceChannel& held = g_SoundDriver.sfxChannels[4];
    for (SequenceChannel* c : {&plain, &held}) {
        InitSequenceChannel(*c, s.bytes.data(), data, false);
        c->duration = 2;
        c->sfxVolume = 0x7F00;
    }
    held.sfxFlag = kSfxChannelFlag | kSfxHeld;
    // Effect channels use the bits and voices from 12 up, so effect channels 3 and 4 are bits 15
    // and 16.
    g_SoundDriver.sfxActive = (1u << 15) | (1u << 16);
    PauseSoundEffects();
    // The pause moves a channel's bit from sfxActive to sfxPaused. The held channel's bit stays
    // where it was, so the ticks below go on stepping it.
    EXPECT_EQ(g_SoundDriver.sfxActive, 1u << 16);
    EXPECT_EQ(g_SoundDriver.sfxPaused, 1u << 15);
    const int32_t plainSteps = plain.stepCounter, heldSteps = held.stepCounter;
    Ticks(12);
    EXPECT_EQ(plain.stepCounter, plainSteps);
    EXPECT_GT(held.stepCounter, heldSteps);
}

TEST_F(SequencerTest, NoteLessLoopsAndSkippingWithoutMeasuresEnd) {
    OV::Test::SequenceBuilder b;
    b.Channel(0).JumpOp(kJump, {}, 0);  // jumps to itself
    b.Channel(1).Op(kRepeatStart).Op(kRepeatForever);
    ASSERT_TRUE(Start(b));
    // The look-ahead must give up on a loop that holds no note and report an end; following the
    // jump would never return.
    EXPECT_EQ(PeekNextEvent(Channel(0)), kPeekEnd);
    Ticks(8);
    // Both channels are ended by the driver although neither stream has an end code; otherwise the
    // tick handler would spin inside them.
    EXPECT_EQ(g_SoundDriver.mainPlayer.active, 0u);

    OV::Test::SequenceBuilder plain;  // no time signature
    plain.Channel(0).Op(kRepeatStart).NoteFor(0, 1).Op(kRepeatForever);
    ASSERT_TRUE(Start(plain));
    Ticks(8);
    g_SoundDriver.skipCount = 3;
    const int32_t before = Channel(0).stepCounter;
    SoundTickHandler();  // returns after one step
    EXPECT_LE(Channel(0).stepCounter - before, 2);
    // The count is dropped as well, so the next ticks do not try the same skip again.
    EXPECT_EQ(g_SoundDriver.skipCount, 0u);
}

TEST_F(SequencerTest, JumpsAndReadsStayInsideTheData) {
    OV::Test::SequenceBuilder b;
    b.Channel(0).JumpOp(kJump, {}, 5000);
    b.Channel(1).Op(kOctave);  // operand past the end
    ASSERT_TRUE(Start(b));
    Step(0);
    Step(1);
    EXPECT_EQ(g_SoundDriver.mainPlayer.active, 0u);
    // An ended channel is left pointing at the driver's own end code and not outside the data, so
    // reading its cursor again just meets another end.
    EXPECT_EQ(Channel(0).cursor, g_SequenceTables.endByteCode);
}

TEST_F(SequencerTest, LayerSwitchStateMasksThePlayers) {
    struct Case {
        uint32_t status;
        uint32_t main, secondary;
    };
    // Bit 0x0100 cuts the main player to 0xF0 and silences the secondary one, unless 0x2000 lets
    // the secondary keep its layerMaskA, 0x03. Bit 0x1000 takes 0x03 away from the secondary, 0xFF
    // to 0xFC, and the main player is whole again once 0x0200 or 0x0400 is set too.
    const Case cases[] = {
        {0x0000, 0xFF, 0xFF}, {0x0100, 0xF0, 0x00}, {0x2100, 0xF0, 0x03},
        {0x1000, 0xF0, 0xFC}, {0x1200, 0xFF, 0xFC}, {0x1400, 0xFF, 0xFC},
    };
    for (const Case& c : cases) {
        SequencePlayerState& m = g_SoundDriver.mainPlayer;
        SequencePlayerState& s = g_SoundDriver.secondaryPlayer;
        g_SoundDriver.secondary = &s;
        m.layerMaskA = 0x0F, m.layerMaskB = 0xF0, s.layerMaskA = 0x03;
        // Refilled for each case, because the call clears bits in place.
        m.keyOn = m.sounding = s.keyOn = s.sounding = 0xFF;
        g_SoundDriver.status.word0 = c.status;
        ApplyLayerSwitchMasks();
        EXPECT_EQ(m.keyOn, c.main) << std::hex << c.status;
        EXPECT_EQ(m.sounding, c.main) << std::hex << c.status;
        EXPECT_EQ(s.keyOn, c.secondary) << std::hex << c.status;
    }

    struct Transition {
        uint32_t before, after;
        uint32_t mainKeyOff, secondaryKeyOff;
    };
    // Each row is one measure end. Going from 0x0300 to 0x1200 keys off the main channels outside
    // layerMaskB, 0xFF without 0xF0; going from 0x2000 to 0x2100 keys off all six active secondary
    // channels. A state with nothing waiting, such as 0x1000, stays as it is.
    const Transition transitions[] = {
        {0x4100, 0x2100, 0, 0}, {0x0300, 0x1200, 0x0F, 0}, {0x0400, 0x0200, 0, 0},
        {0x2000, 0x2100, 0, 0x3F}, {0x1000, 0x1000, 0, 0},
    };
    for (const Transition& t : transitions) {
        SequencePlayerState& m = g_SoundDriver.mainPlayer;
        SequencePlayerState& s = g_SoundDriver.secondaryPlayer;
        m.active = 0xFF, m.layerMaskB = 0xF0, m.keyOff = 0;
        s.active = 0x3F, s.keyOff = 0, s.sounding = 0x3F;
        g_SoundDriver.status.word0 = t.before;
        SwitchLayersAtMeasureEnd();
        EXPECT_EQ(g_SoundDriver.status.word0, t.after) << std::hex << t.before;
        EXPECT_EQ(m.keyOff, t.mainKeyOff) << std::hex << t.before;
        EXPECT_EQ(s.keyOff, t.secondaryKeyOff) << std::hex << t.before;
    }
}

TEST_F(SequencerTest, PitchLfoFollowsItsWaveform) {
    OV::Test::SequenceBuilder b;
    b.Channel(0).Op(kOctave, {5}).Op(OV::Test::SeqOp::kPitchLfo, {0, 2, 1})
        .Op(OV::Test::SeqOp::kPitchLfoDepth, {0x40}).Note(0, 0).End();
    ASSERT_TRUE(Start(b));
    Step();
    // In numbers: 4096 x 15 >> 8 is 240, and 64 x 240 >> 7 is 120.
    EXPECT_EQ(Channel(0).plDepth, 120);  // 64 x (4096 x 15 >> 8) >> 7
    std::vector<int> offsets;
    for (int i = 0; i < 10; ++i) {
        // Each call moves the waveform on. With depth 120 a value of 0x4000 gives 30, doubled to
        // 60, while -0x4000 gives -30 and is not doubled. The pattern starts over after eight
        // calls.
        StepChannelSlides(Channel(0));
        offsets.push_back(Channel(0).pitchLfoOffset);
    }
    // value x depth >> 16, doubled when not negative; two zeros jump back by the offset after them.
    EXPECT_EQ(offsets, (std::vector<int>{60, 60, 60, 60, -30, -30, -30, -30, 60, 60}));

    std::vector<std::string> logged;
    const Core::LogSink previous = Core::SetLogSink([&](const Core::LogRecord& r) {
        if (r.channel == "audio.lfo") logged.emplace_back(r.message);
    });
    OV::Test::SequenceBuilder missing;
    missing.Channel(0).Op(kOctave, {5}).Op(OV::Test::SeqOp::kPitchLfo, {0, 2, 9}).Note(0, 0).Note(2, 0).End();
    ASSERT_TRUE(Start(missing));
    Step();
    Step();
    // The sink holds a reference to the local vector logged, so the earlier sink goes back in
    // while that vector still exists.
    Core::SetLogSink(previous);
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged[0], "unsupported source waveform selector=9");
    // Octave 5 and note 2 make 5 x 12 + 2 = 62, the second note, so the refused waveform cost the
    // channel no event.
    EXPECT_EQ(Channel(0).currentNote, 62);  // the channel goes on
}

TEST_F(SequencerTest, HeldLayerResumesOnTheNewData) {
    OV::Test::SequenceBuilder a;
    a.id = 3;
    a.Channel(0).Note(0, 0).Note(1, 0).Note(2, 0).End();
    const std::vector<uint8_t> first = a.Build();
    ASSERT_TRUE(StartSequence(OV::Test::SpanOf(first)));
    Step();
    // Kept as a distance from the start of the data, because the resumed channel has to stand at
    // the same place in a copy at another address.
    const ptrdiff_t at = Channel(0).cursor - first.data();
    const uint16_t duration = Channel(0).duration;
    // The main layer is held as the secondary layer while another sequence plays.
    std::swap(g_SoundDriver.mainPlayer, g_SoundDriver.secondaryPlayer);
    std::swap(g_SoundDriver.mainChannels, g_SoundDriver.secondaryChannels);
    // The swap moves only the contents; this pointer is what marks the secondary layer as present.
    g_SoundDriver.secondary = &g_SoundDriver.secondaryPlayer;
    OV::Test::SequenceBuilder other;
    other.id = 4;
    other.Channel(2).Note(5, 0).End();
    ASSERT_TRUE(Start(other));

    const std::vector<uint8_t> again = first;  // the same sequence, loaded elsewhere
    // The held layer has id 3, like the sequence being started, so it is taken back as the main
    // layer and does not begin from the top. Its cursor is moved over to the new bytes.
    ASSERT_TRUE(StartSequenceWithResume(OV::Test::SpanOf(again), false));
    EXPECT_EQ(g_SoundDriver.secondary, nullptr);
    EXPECT_EQ(g_SoundDriver.mainPlayer.id, 3);
    EXPECT_EQ(Channel(0).cursor, again.data() + at);
    EXPECT_EQ(Channel(0).duration, duration + 2);
    // Only these bits are required; others may be set as well.
    EXPECT_EQ(Channel(0).updateFlags & 0x1FF93u, 0x1FF93u);
}

TEST_F(SequencerTest, PauseSavesAndResumeRestoresTheChannels) {
    OV::Test::SequenceBuilder b;
    b.Channel(0).Note(0, 0).End();
    b.Channel(3).Note(0, 0).End();
    ASSERT_TRUE(Start(b));
    g_SoundDriver.sfxActive = 1u << 12;
    // Drops the posts made so far, so the counts below belong to PauseMusic alone.
    g_Posts.clear();
    PauseMusic();
    EXPECT_EQ(g_SoundDriver.mainPlayer.active, 0u);
    // Channels 0 and 3 are bits 1 and 8, together 9. The pause moves them from active to paused,
    // and the resume moves them back.
    EXPECT_EQ(g_SoundDriver.mainPlayer.paused, 9u);
    EXPECT_EQ(Count(FrontEndPost::Voice, 12), 0u);  // effect voices keep playing
    EXPECT_EQ(Count(FrontEndPost::Voice, 0), 4u);   // volume 0, pitch 0, attack and sustain held
    const VoiceParameters& paused = g_NativeVoiceParams[0].parameters;
    EXPECT_FLOAT_EQ(paused.leftVolume, 0.0f);
    EXPECT_FLOAT_EQ(paused.pitchRatio, 0.0f);
    EXPECT_EQ(paused.envelope.phases[kEnvelopeAttack], (EnvelopePhase{31, 3, 0, 0, 1}));
    EXPECT_EQ(paused.envelope.phases[kEnvelopeSustain], (EnvelopePhase{31, 3, 0, 1, 1}));
    ResumeMusic();
    EXPECT_EQ(g_SoundDriver.mainPlayer.active, 9u);
    EXPECT_EQ(Channel(3).updateFlags & 0x2B13u, 0x2B13u);
    EXPECT_FALSE(g_SoundDriver.pauseFlags & kPauseMusic);
}

TEST(SequencerFade, AFadingSecondaryLayerPlaysAtItsVolumeScaledByTheFade) {
    struct Case {
        int32_t volume, fade, played;
    };
    // Full scale is 0x7F0000, so a fade of 0x3F8000, 63.5 of 127, takes volume 64 to 32. Results
    // are cut down, not rounded: 1 x 1 / 127 would be 516 in these units, and 512 is expected.
    for (const Case& c : {Case{127 << 16, 0x7F0000, 0x7F0000}, Case{127 << 16, 0, 0}, Case{64 << 16, 0x3F8000, 32 << 16},
                          // The fade's low bits count before the shift: 6,413,568 when they are dropped first.
                          Case{100 << 16, 0x7C4AAB, 6413824}, Case{1 << 16, 0x10000, 512}, Case{0x7FFFFF, 0x7F0000, 0x7F0000}})
        EXPECT_EQ(FadedLayerVolume(c.volume, c.fade), c.played) << c.volume << " " << c.fade;
}

TEST_F(SequencerTest, EffectChannelsStepAtTheEffectTempoOnTheirOwnVoice) {
    OV::Test::ChannelStream s;
    s.Op(kOctave, {5}).NoteFor(0, 4).End();
    SequenceChannel& c = g_SoundDriver.sfxChannels[3];
    InitSequenceChannel(c, s.bytes.data(), {s.bytes.data(), s.bytes.data() + s.bytes.size()}, false);
    c.duration = 2;
    c.sfxVolume = 0x7F00;
    g_SoundDriver.sfxActive = 1u << 15;
    Ticks(12);
    // Effect channel 3 plays on voice 12 + 3 = 15, and the whole effect keys on once.
    EXPECT_EQ(Count(FrontEndPost::KeyOn, 15), 1u);
    EXPECT_EQ(c.voice, 15u);
    Ticks(40);
    EXPECT_EQ(g_SoundDriver.sfxActive, 0u);  // the effect ended
    EXPECT_GE(Count(FrontEndPost::KeyOff, 15), 1u);
}

// ---- voices ---------------------------------------------------------------------------

TEST_F(SequencerTest, VoiceAllocationAndStealing) {
    OV::Test::SequenceBuilder b;
    // With no fixed channels, each key-on has to be given a voice by UpdateVoices.
    b.fixedVoiceMask = 0;
    b.Channel(0).Op(kOctave, {5}).Note(0, 0).End();
    b.Channel(1).Op(kOctave, {5}).Note(0, 0).End();
    ASSERT_TRUE(Start(b));
    Step(0);
    Step(1);
    UpdateVoices();
    EXPECT_NE(Channel(0).voice, Channel(1).voice);
    EXPECT_LT(Channel(0).voice, kNoVoice);
    EXPECT_LT(Channel(1).voice, kNoVoice);

    // Every voice held at 0x7FFF: no voice, the shortage flag.
    ASSERT_TRUE(Start(b));
    Step(0);
    // 0x7FFF is the highest level an int16_t can hold, so no voice counts as quieter than another
    // or as free to take.
    std::fill(std::begin(g_VoiceUsage), std::end(g_VoiceUsage), int16_t{0x7FFF});
    g_SoundDriver.mainPlayer.keyOn &= ~0u;
    g_SoundDriver.mainPlayer.active = 0;  // no level refresh
    UpdateVoices();
    EXPECT_EQ(Channel(0).voice, kNoVoice);
    EXPECT_TRUE(g_SoundDriver.mainPlayer.flags & kPlayerVoiceShortage);

    // The voice with the lowest level is stolen.
    ASSERT_TRUE(Start(b));
    Step(0);
    // Levels run from 1000 to 1023 and voice 9 is then set to 5, so there is exactly one lowest
    // voice and the result does not depend on how ties are settled.
    for (uint32_t v = 0; v < 24; ++v) g_VoiceUsage[v] = static_cast<int16_t>(1000 + v);
    g_VoiceUsage[9] = 5;
    g_SoundDriver.mainPlayer.active = 0;
    UpdateVoices();
    EXPECT_EQ(Channel(0).voice, 9u);
    EXPECT_TRUE(g_SoundDriver.mainPlayer.flags & kPlayerVoiceStolen);
}

TEST_F(SequencerTest, FixedChannelsAbove23GetNoVoice) {
    OV::Test::SequenceBuilder b;  // every channel fixed to its own voice
    b.Channel(30).Op(kOctave, {5}).Note(0, 0).End();
    ASSERT_TRUE(Start(b));
    // There are 24 voices, 0 to 23, so channel 30 has none of its own number, although its key-on
    // bit is set like any other.
    Step(30);
    g_Posts.clear();
    UpdateVoices();
    Ticks(4);
    EXPECT_EQ(Channel(30).voice, kNoVoice);
    for (const Post& p : g_Posts) EXPECT_NE(p.kind, FrontEndPost::KeyOn);
}

TEST_F(SequencerTest, MonoPlaysHardPanAtTheCentreGain) {
    OV::Test::SequenceBuilder b;
    b.Channel(0).Op(OV::Test::SeqOp::kPan, {0xC0}).Op(kOctave, {5}).Note(0, 0).End();
    for (bool mono : {false, true}) {
        // Set before the start, so that the step and the voice update both run under the chosen
        // output mode: 2 is mono and 1 is stereo.
        g_SoundDriver.status.word1 = mono ? 2 : 1;
        ASSERT_TRUE(Start(b));
        Step();
        UpdateVoices();
        // The expected level before panning: 0x3FFF x 127 >> 7 is 16,255, and again x 127 >> 7 is
        // 16,128.
        const int64_t v = (int64_t{0x3FFF} * 0x7F >> 7) * 127 >> 7;
        // 0xC0 + 64 is 0x100, which wraps to 0, one end of the pan table. The other side reads the
        // mirrored entry, 0 ^ 0xFF = 255. In mono both sides use entry 128, the middle.
        const uint32_t index = ((0xC0 + 64) & 0xFF);
        if (mono) {
            EXPECT_EQ(Channel(0).outputLeft, (v * g_SequenceTables.panLaw[128]) >> 15);
            EXPECT_EQ(Channel(0).outputRight, Channel(0).outputLeft);
        } else {
            EXPECT_EQ(Channel(0).outputLeft, (v * g_SequenceTables.panLaw[index]) >> 15);
            EXPECT_EQ(Channel(0).outputRight, (v * g_SequenceTables.panLaw[index ^ 0xFF]) >> 15);
        }
    }
}

// The sound library's reset takes back the front end's voice instruments and sample
// count and the driver table, whatever was written into them.
TEST(SoundDriverResetTest, FrontEndCountsAndTheDriverTableComeBackFromAnyBytes) {
    // Runs without the fixture, whose tests call this same reset before and after themselves and
    // depend on it for a known start.
    const OV::Test::ResetRecord records[] = {
        OV::Test::Record("voice instruments", g_NativeVoiceInstrument),
        OV::Test::Record("sample counter", g_NativeSampleCounter),
        OV::Test::Record("driver table", g_SoundDriverTable),
    };
    EXPECT_TRUE(OV::Test::ResetRestores(records, &ResetAudioState));
}

}  // namespace
}  // namespace OV::Audio
