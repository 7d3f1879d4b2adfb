#include "audio/SfzLoad.h"
#include "audio/SfzPlayer.h"

#include "AudioFixtures.h"
#include "support/Fifo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace OV::Audio {
namespace {

namespace fx = OV::Test;
using fx::TempDir;
using fx::WriteFile;
using fx::WriteInstrument;

std::unique_ptr<SfzSynth> MakeSynth(const std::filesystem::path& sfz) {
    auto synth = std::make_unique<SfzSynth>();
    synth->SetSampleRate(48000.0f);
    synth->SetSamplesPerBlock(200);
    synth->SetNumVoices(1);
    synth->SetVolume(0.0f);
    const Core::Status loaded = synth->LoadFile(sfz);
    EXPECT_TRUE(loaded.Ok()) << loaded.ErrorText();
    return synth;
}

// 300 samples rising from start by step: a saw whose loop seam is a jump.
std::vector<int16_t> Ramp(int start, int step) {
    std::vector<int16_t> samples(300);
    for (int i = 0; i < 300; ++i) samples[i] = static_cast<int16_t>(start + i * step);
    return samples;
}

std::vector<float> Render(SfzSynth& synth, int frames, int chunk = 200) {
    std::vector<float> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
    for (int at = 0; at < frames; at += chunk) synth.RenderBlock(&left[at], &right[at], std::min(chunk, frames - at));
    EXPECT_EQ(left, right);  // mono sample, centred at unity on both sides
    return left;
}

TEST(SfzLoad, ReadsTheConvertedInstrument) {
    TempDir dir;
    const std::vector<int16_t> samples = {-32768, 0, 32767, 5};
    const auto sfz = WriteInstrument(dir.Path(), "12", samples, true, 3);
    auto instrument = LoadSfzInstrument(sfz);
    ASSERT_TRUE(instrument.Ok()) << instrument.ErrorText();
    EXPECT_EQ((*instrument)->key, 60);
    EXPECT_EQ((*instrument)->loopMode, SfzLoopMode::LoopContinuous);
    EXPECT_EQ((*instrument)->loopStart, 3u);  // a one-sample loop
    EXPECT_EQ((*instrument)->loopEnd, 3u);
    EXPECT_EQ((*instrument)->bendUpCents, 14400);
    EXPECT_EQ((*instrument)->bendDownCents, -14400);
    EXPECT_EQ((*instrument)->sample->sampleRate, 44100);
    EXPECT_EQ((*instrument)->sample->pcm, (std::vector<float>{-1.0f, 0.0f, 32767 / 32768.0f, 5 / 32768.0f}));

    // CR LF line ends (written in text mode on Windows) and a non-looping sample.
    WriteFile(dir / "n.wav", fx::WavBytes({1, 2}, 22050));
    std::string crlf = fx::SfzLine("n.wav", false, 0, 2);
    crlf.insert(crlf.size() - 1, "\r");
    WriteFile(dir / "n.sfz", crlf);
    auto plain = LoadSfzInstrument(dir / "n.sfz");
    ASSERT_TRUE(plain.Ok()) << plain.ErrorText();
    EXPECT_EQ((*plain)->loopMode, SfzLoopMode::NoLoop);
    EXPECT_EQ((*plain)->sample->sampleRate, 22050);
}

TEST(SfzLoad, VoicesLoadingOneFileShareItsSamples) {
    TempDir dir;
    const auto sfz = WriteInstrument(dir.Path(), "0", {1, 2, 3}, false);
    auto a = LoadSfzInstrument(sfz);
    auto b = LoadSfzInstrument(sfz);
    ASSERT_TRUE(a.Ok() && b.Ok());
    EXPECT_EQ((*a)->sample.get(), (*b)->sample.get());
}

TEST(SfzLoad, RefusesWhatTheExtractorDoesNotWrite) {
    TempDir dir;
    WriteFile(dir / "ok.wav", fx::WavBytes({1, 2, 3}, 44100));
    std::string stereo = fx::WavBytes({1, 2, 3, 4}, 44100);
    stereo[22] = 2;
    WriteFile(dir / "stereo.wav", stereo);
    std::string truncated = fx::WavBytes({1, 2, 3}, 44100);
    truncated.resize(truncated.size() - 2);
    WriteFile(dir / "short.wav", truncated);

    const std::string good = fx::SfzLine("ok.wav", true, 0, 3);
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    struct Case {
        const char* name;
        std::string text;
        const char* cause;
        bool inText = true;  // refused by the text alone, so the extractor's check refuses it too
    };
    const Case cases[] = {
        {"parent folder", replace("sample=ok.wav", "sample=../ok.wav"), "not a bare file name"},
        {"sub folder", replace("sample=ok.wav", "sample=sub/ok.wav"), "not a bare file name"},
        {"backslash", replace("sample=ok.wav", "sample=sub\\ok.wav"), "not a bare file name"},
        {"absolute", replace("sample=ok.wav", "sample=/tmp/ok.wav"), "not a bare file name"},
        {"missing sample", replace("sample=ok.wav", "sample=gone.wav"), "gone.wav: cannot open", false},
        {"stereo sample", replace("sample=ok.wav", "sample=stereo.wav"), "not mono 16-bit PCM", false},
        {"truncated sample", replace("sample=ok.wav", "sample=short.wav"), "past the end", false},
        {"loop past the end", replace("loop_end=2", "loop_end=3"), "outside the 3 samples", false},
        {"loop backwards", replace("loop_start=0", "loop_start=3"), "loop_start 3 lies after loop_end 2"},
        {"own envelope", replace("ampeg_attack=0", "ampeg_attack=1"), "unsupported ampeg_attack=1"},
        {"unknown opcode", replace("bend_smooth=0", "cutoff=500"), "unsupported opcode cutoff"},
        {"no header", good.substr(9), "does not start with <region>"},
        {"loop without points", replace(" loop_start=0 loop_end=2", ""), "needs loop_start and loop_end"},
        {"no loop mode", replace(" loop_mode=loop_continuous", ""), "no loop_mode="},
        {"tab separator", replace(" pitch_keytrack=0", "\tpitch_keytrack=0"), "key must be 0..127"},
        {"default path", replace("key=60", "default_path=../"), "unsupported opcode default_path"},
        {"two samples", replace("key=60", "sample=ok.wav"), "more than one sample="},
        {"two lines", good + good, "more than one line"},
    };
    for (const Case& c : cases) {
        const auto sfz = dir / "bad.sfz";
        WriteFile(sfz, c.text);
        auto loaded = LoadSfzInstrument(sfz);
        ASSERT_FALSE(loaded.Ok()) << c.name;
        EXPECT_NE(loaded.ErrorText().find(c.cause), std::string::npos) << c.name << ": " << loaded.ErrorText();
        EXPECT_NE(loaded.ErrorText().find("bad.sfz"), std::string::npos) << c.name << ": " << loaded.ErrorText();
        // The extractor's check of converted streams reads .sfz files with the same parser.
        auto checked = ReadSfzSamplePath(sfz);
        if (c.inText) EXPECT_EQ(checked.Ok() ? "" : checked.ErrorText(), loaded.ErrorText()) << c.name;
        else EXPECT_TRUE(checked.Ok()) << c.name << ": " << checked.ErrorText();
    }
    // The synthesizer keeps no instrument after a failed load.
    SfzSynth synth;
    EXPECT_FALSE(synth.LoadFile(dir / "bad.sfz").Ok());
    EXPECT_EQ(synth.Instrument(), nullptr);
}

// A FIFO or a device at the instrument's or the sample's name is refused at once.
TEST(SfzLoad, RefusesSpecialFiles) {
    TempDir dir;
    fx::MakeFifo(dir / "fifo.sfz");
    std::filesystem::create_symlink("/dev/zero", dir / "zero.sfz");
    fx::MakeFifo(dir / "fifo.wav");
    WriteFile(dir / "plays-fifo.sfz", fx::SfzLine("fifo.wav", false, 0, 3));
    const std::pair<const char*, const char*> cases[] = {
        {"fifo.sfz", "fifo.sfz: not a regular file"},
        {"zero.sfz", "zero.sfz: not a regular file"},
        {"plays-fifo.sfz", "fifo.wav: not a regular file"},
    };
    for (const auto& [name, cause] : cases) {
        auto loaded = fx::CallBounded(dir / "fifo.sfz", [&] { return LoadSfzInstrument(dir / name); });
        ASSERT_FALSE(loaded.Ok()) << name;
        EXPECT_NE(loaded.ErrorText().find(cause), std::string::npos) << name << ": " << loaded.ErrorText();
    }
    auto wav = fx::CallBounded(dir / "fifo.wav", [&] { return LoadWavSample(dir / "fifo.wav"); });
    ASSERT_FALSE(wav.Ok());
    EXPECT_EQ(wav.ErrorText(), "audio sample " + (dir / "fifo.wav").string() + ": not a regular file");
}

TEST(SfzPlayer, PlaysTheSampleAtItsOwnPitchThroughTheWheel) {
    TempDir dir;
    auto synth = MakeSynth(WriteInstrument(dir.Path(), "sine", fx::SinePeriod441(), true, 0));
    // Wheel values over the +-14,400-cent range: -1200, 0 and +1200 cents.
    for (const auto& [wheel, expected] : {std::pair{-1.0f / 12.0f, 220.5}, {0.0f, 441.0}, {1.0f / 12.0f, 882.0}}) {
        synth->AllSoundOff();
        synth->HdPitchWheel(0, wheel);
        synth->NoteOn(0, 60, 127);
        const std::vector<float> out = Render(*synth, 9600);
        EXPECT_NEAR(fx::MeasureFrequency(out, 48000.0), expected, expected * 1e-3) << wheel;
        float peak = 0.0f;
        for (float v : out) peak = std::max(peak, std::fabs(v));
        EXPECT_NEAR(peak, 16000.0f / 32768.0f, 0.01f);  // 0 dB: no pan or velocity attenuation
    }
}

TEST(SfzPlayer, OneSampleLoopHoldsItsLevel) {
    TempDir dir;
    auto synth = MakeSynth(WriteInstrument(dir.Path(), "step", {0, 8000, -8000, 12000}, true, 3));
    synth->NoteOn(0, 60, 127);
    const std::vector<float> out = Render(*synth, 400);
    for (int i = 10; i < 400; ++i) ASSERT_FLOAT_EQ(out[i], 12000 / 32768.0f) << i;
    EXPECT_EQ(synth->NumActiveVoices(), 1);
}

TEST(SfzPlayer, WithoutLoopTheVoiceEndsAtTheSampleEnd) {
    TempDir dir;
    std::vector<int16_t> samples(441, 10000);
    auto synth = MakeSynth(WriteInstrument(dir.Path(), "once", samples, false));
    synth->NoteOn(0, 60, 127);
    // 441 samples at 44,100 Hz last 480 frames at 48,000 Hz.
    std::vector<float> out = Render(*synth, 400);
    EXPECT_EQ(synth->NumActiveVoices(), 1);
    out = Render(*synth, 200);
    EXPECT_EQ(synth->NumActiveVoices(), 0);
    EXPECT_EQ(out[150], 0.0f);
    EXPECT_NE(out[50], 0.0f);
}

TEST(SfzPlayer, OnlyTheRegionKeyStartsAVoice) {
    TempDir dir;
    auto synth = MakeSynth(WriteInstrument(dir.Path(), "k", {100, 100, 100}, true, 0));
    synth->NoteOn(0, 61, 127);
    Render(*synth, 200);
    EXPECT_EQ(synth->NumActiveVoices(), 0);
    synth->NoteOn(0, 60, 127);
    Render(*synth, 200);
    EXPECT_EQ(synth->NumActiveVoices(), 1);
    synth->AllSoundOff();
    EXPECT_EQ(synth->NumActiveVoices(), 0);
}

TEST(SfzPlayer, StateCarriesAcrossPartialBlocksAndWheelEventsLandAtTheirOffset) {
    TempDir dir;
    const auto sfz = WriteInstrument(dir.Path(), "sine", fx::SinePeriod441(), true, 0);
    auto whole = MakeSynth(sfz);
    auto pieces = MakeSynth(sfz);
    whole->NoteOn(0, 60, 127);
    pieces->NoteOn(0, 60, 127);

    // One block with a wheel change at frame 70 ...
    whole->HdPitchWheel(70, 0.05f);
    std::vector<float> a = Render(*whole, 200);
    // ... equals the same sound rendered as 70 frames, the change, then 130 frames in odd pieces.
    std::vector<float> b(200), right(200);
    pieces->RenderBlock(b.data(), right.data(), 70);
    pieces->HdPitchWheel(0, 0.05f);
    pieces->RenderBlock(b.data() + 70, right.data() + 70, 33);
    pieces->RenderBlock(b.data() + 103, right.data() + 103, 97);
    for (int i = 0; i < 200; ++i) ASSERT_FLOAT_EQ(a[i], b[i]) << i;
    // The change took effect at frame 70, not before.
    auto plain = MakeSynth(sfz);
    plain->NoteOn(0, 60, 127);
    const std::vector<float> c = Render(*plain, 200);
    for (int i = 0; i <= 70; ++i) ASSERT_FLOAT_EQ(a[i], c[i]) << i;
    EXPECT_NE(a[120], c[120]);
}

TEST(SfzPlayer, PerFrameWheelRenderEqualsAWheelEventOnEveryFrame) {
    TempDir dir;
    const std::vector<int16_t> saw = Ramp(-30000, 200);
    struct Case {
        const char* name;
        std::filesystem::path sfz;
        int voices;
        int frames;  // per render, over the player's 200-frame block when above it
        bool laterNote;  // a note queued at a frame offset, and a second voice
    };
    const Case cases[] = {
        {"looping sine", WriteInstrument(dir.Path(), "sine", fx::SinePeriod441(), true, 0), 1, 200, false},
        {"saw with a loop seam", WriteInstrument(dir.Path(), "saw", saw, true, 50), 1, 173, false},
        {"one-shot that ends", WriteInstrument(dir.Path(), "once", std::vector<int16_t>(90, 9000), false), 1, 200, false},
        {"one-sample loop", WriteInstrument(dir.Path(), "step", {0, 8000, -8000, 12000}, true, 3), 1, 64, false},
        {"48 kHz, long renders", WriteInstrument(dir.Path(), "fast", saw, true, 10, 48000), 1, 450, false},
        {"two voices, a later note", WriteInstrument(dir.Path(), "two", saw, true, 120), 2, 200, true},
    };
    // A table of wheel values over and past the wheel range, one of them NaN; frames pick
    // entries in a scattered order, some of them outside the table (the wheel stays).
    std::vector<float> table(64);
    for (int k = 0; k < 64; ++k) table[k] = std::sin(0.37f * static_cast<float>(k)) * 1.2f - 0.1f;
    table[7] = std::nanf("");
    for (const Case& c : cases) {
        auto events = MakeSynth(c.sfz);
        auto indexed = MakeSynth(c.sfz);
        indexed->SetWheelTable(table.data(), table.size());
        for (SfzSynth* synth : {events.get(), indexed.get()}) {
            synth->SetNumVoices(c.voices);
            synth->HdPitchWheel(0, 0.3f);
            synth->NoteOn(0, 60, 127);
            if (c.laterNote) {
                synth->HdPitchWheel(5, -0.2f);
                synth->NoteOn(37, 60, 127);
            }
        }
        for (int block = 0; block < 8; ++block) {
            if (block == 6)  // the table's steps follow a change of output rate
                for (SfzSynth* synth : {events.get(), indexed.get()}) synth->SetSampleRate(32000.0f);
            std::vector<uint16_t> indices(static_cast<size_t>(c.frames));
            std::vector<float> wheels(indices.size());
            for (int i = 0; i < c.frames; ++i) {
                indices[i] = static_cast<uint16_t>((i / 3 * 7 + block * 5) % 70);
                wheels[i] = indices[i] < table.size() ? table[indices[i]] : std::nanf("");
            }
            std::vector<float> a(wheels.size()), d(wheels.size()), right(wheels.size());
            for (int i = 0; i < c.frames; ++i) events->HdPitchWheel(i, wheels[i]);
            events->RenderBlock(a.data(), right.data(), c.frames);
            indexed->RenderBlockWithWheelIndex(d.data(), right.data(), indices.data(), c.frames);
            EXPECT_EQ(d, right) << c.name;
            ASSERT_EQ(a, d) << c.name << " block " << block;
            EXPECT_EQ(events->NumActiveVoices(), indexed->NumActiveVoices()) << c.name;
        }
        // A wheel event after the per-frame renders starts from the same state: back to the
        // first wheel value, which a player that lost track of its wheel would ignore.
        for (SfzSynth* synth : {events.get(), indexed.get()}) synth->HdPitchWheel(10, 0.3f);
        const std::vector<float> after = Render(*events, 200);
        EXPECT_EQ(after, Render(*indexed, 200)) << c.name;
    }
}

// Eight frames at a time where the processor allows it, the same samples as the portable
// path and as the frame-by-frame path of the per-frame wheel: across loop seams, a
// one-shot's end, a one-sample loop, two voices, steps from well below one to above two,
// and render lengths that leave a few frames over.
TEST(SfzPlayer, VectorRenderingGivesThePortableAndFrameByFrameSamples) {
    TempDir dir;
    const std::vector<int16_t> saw = Ramp(-31000, 211);
    struct Case {
        const char* name;
        std::filesystem::path sfz;
        int voices;
    };
    const Case cases[] = {
        {"looping sine", WriteInstrument(dir.Path(), "sine", fx::SinePeriod441(), true, 0), 1},
        {"saw with a loop seam", WriteInstrument(dir.Path(), "saw", saw, true, 50), 1},
        {"one-shot that ends", WriteInstrument(dir.Path(), "once", saw, false), 1},
        {"one-sample loop", WriteInstrument(dir.Path(), "step", {0, 8000, -8000, 12000}, true, 3), 1},
        {"48 kHz, two voices", WriteInstrument(dir.Path(), "two", saw, true, 120, 48000), 2},
        {"96 kHz, steps about two", WriteInstrument(dir.Path(), "high", saw, true, 10, 96000), 1},
    };
    const int lengths[] = {200, 173, 7, 450, 1, 64, 199};
    // Twelve octaves each way: steps from about 1/4000 through 1.4 and 1.9 to about 20.
    const float wheels[] = {0.0f, -1.0f, 0.377f, -0.61f, 0.05f, 0.087f, -0.01f};
    const uint16_t index = 0;
    auto render = [&](const Case& c, float wheel, int mode) {
        const bool previous = SetSfzVectorRendering(mode == 1);
        auto synth = MakeSynth(c.sfz);
        synth->SetNumVoices(c.voices);
        synth->SetWheelTable(&wheel, 1);
        synth->HdPitchWheel(0, wheel);
        synth->NoteOn(0, 60, 127);
        if (c.voices > 1) synth->NoteOn(41, 60, 127);
        std::vector<float> out;
        for (int round = 0; round < 3; ++round)
            for (int frames : lengths) {
                std::vector<float> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
                if (mode == 2) {  // frame by frame: the per-frame wheel at the same value
                    const std::vector<uint16_t> indices(static_cast<size_t>(frames), index);
                    synth->RenderBlockWithWheelIndex(left.data(), right.data(), indices.data(), frames);
                } else {
                    synth->RenderBlock(left.data(), right.data(), frames);
                }
                out.insert(out.end(), left.begin(), left.end());
            }
        SetSfzVectorRendering(previous);
        return out;
    };
    for (const Case& c : cases)
        for (float wheel : wheels) {
            SCOPED_TRACE(testing::Message() << c.name << ", wheel " << wheel);
            const std::vector<float> vector = render(c, wheel, 1);
            ASSERT_EQ(vector, render(c, wheel, 0));
            ASSERT_EQ(vector, render(c, wheel, 2));
        }
}

}  // namespace
}  // namespace OV::Audio
