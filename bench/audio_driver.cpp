// The sound tick: both music layers with 32 channels each and 12 sound-effect channels
// over 24 voices at the top tempo, with LFOs and slides running and a note every few
// steps, and the tick's block render: every instrument a looped sine synthesised per
// voice, then the reverb (preset 4), fed by every other music channel or, in the
// second form, by none (its input and state silent).

#include "audio/AudioState.h"
#include "audio/NativeVoiceEngine.h"
#include "audio/driver/NativeFrontEnd.h"
#include "audio/driver/Sequencer.h"
#include "core/Log.h"
#include "support/SequenceBuilder.h"
#include "support/TempDir.h"
#include "tests/audio/AudioFixtures.h"

#include <benchmark/benchmark.h>

namespace {

using namespace OV;
using namespace OV::Test;

std::vector<uint8_t> BusySequence(uint16_t id, bool reverb) {
    SequenceBuilder b;
    b.id = id;
    b.fixedVoiceMask = 0;
    for (uint32_t i = 0; i < 32; ++i) {
        ChannelStream& s = b.Channel(i);
        s.Op(SeqOp::kTempo, {0xFF, 0xFF}).Op(SeqOp::kOctave, {4}).Op(SeqOp::kPitchLfo, {0, 3, 1})
            .Op(SeqOp::kPitchLfoDepth, {0x40}).Op(SeqOp::kVolumeLfo, {0, 5, 1}).Op(SeqOp::kPanLfo, {7, 1});
        if (reverb && i % 2 == 0) s.Op(SeqOp::kReverbOn, {});
        const size_t loop = s.Here();
        s.Op(SeqOp::kExpressionSlide, {16, 0x40}).Op(SeqOp::kPanSlide, {12, 0x20})
            .NoteFor(i % 12, 3).NoteFor(12, 2).Op(SeqOp::kExpressionSlide, {16, 0x7F}).NoteFor((i + 5) % 12, 4)
            .NoteFor(13, 1);
        s.JumpOp(SeqOp::kJump, {}, loop);
    }
    return b.Build();
}

void BM_SoundTick(benchmark::State& state, bool reverbSend) {
    Core::SetLogLevel(Core::LogLevel::Off);
    Audio::ResetAudioState();
    Audio::InitSoundDriver();
    InstallSyntheticSequenceTables();
    for (auto& in : Audio::g_NativeInstrumentTable) in = {0x1000, 0x1000, 0, 48, 0x80FF, 0x1FC6};
    // With no audio device the tick renders its block itself.
    TempDir instruments;
    const std::filesystem::path sfz = WriteInstrument(instruments.Path(), "0", SinePeriod441(), true);
    for (auto& path : Audio::g_InstrumentSfzPaths) path = sfz;
    Audio::SetReverbPresetIfChanged(4);
    Audio::SetReverbDepth(0x4000, 0x4000);
    const std::vector<uint8_t> held = BusySequence(7, reverbSend);
    const std::vector<uint8_t> main = BusySequence(8, reverbSend);
    Audio::StartSequence(SpanOf(held));
    // The first sequence becomes the held secondary layer.
    auto& d = Audio::g_SoundDriver;
    std::swap(d.mainPlayer, d.secondaryPlayer);
    std::swap(d.mainChannels, d.secondaryChannels);
    d.secondary = &d.secondaryPlayer;
    Audio::StartSequence(SpanOf(main));
    // Twelve effect channels, each running a busy channel stream.
    ChannelStream sfx;
    sfx.Op(SeqOp::kOctave, {4});
    const size_t loop = sfx.Here();
    sfx.NoteFor(3, 2).NoteFor(7, 3).NoteFor(13, 1);
    sfx.JumpOp(SeqOp::kJump, {}, loop);
    for (uint32_t k = 0; k < Audio::kSfxChannels; ++k) {
        Audio::SequenceChannel& c = d.sfxChannels[k];
        Audio::InitSequenceChannel(c, sfx.bytes.data(), {sfx.bytes.data(), sfx.bytes.data() + sfx.bytes.size()}, false);
        c.sfxVolume = 0x7F00;
        c.sfxPan = 0x8000;
        c.duration = 2;
        d.sfxActive |= 1u << c.voice;
    }
    Audio::NativeVoiceEngine& engine = Audio::GetNativeVoiceEngine();
    for (auto _ : state) {
        Audio::SoundTickHandler();
        state.PauseTiming();
        engine.Queue().Reclaim();
        state.ResumeTiming();
    }
    // What the ticks kept busy: channels still running and voices held by music.
    uint32_t voices = 0;
    for (const Audio::SequenceChannel& c : d.mainChannels) voices += c.voice < Audio::kNoVoice;
    uint32_t heldVoices = 0;
    for (const Audio::SequenceChannel& c : d.secondaryChannels) heldVoices += c.voice < Audio::kNoVoice;
    state.counters["held_voices"] = static_cast<double>(heldVoices);
    state.counters["commands"] = static_cast<double>(Audio::GetNativeVoiceEngine().Queue().Written());
    state.counters["main_active"] = static_cast<double>(__builtin_popcount(d.mainPlayer.active));
    state.counters["held_active"] = static_cast<double>(d.secondary ? __builtin_popcount(d.secondary->active) : 0);
    state.counters["main_voices"] = static_cast<double>(voices);
    uint32_t sounding = 0;
    for (uint32_t v = 0; v < 24; ++v) sounding += (engine.VoiceStatus(v) & 0x8000) != 0;
    state.counters["sounding_voices"] = static_cast<double>(sounding);
    state.counters["us_per_tick"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Audio::ResetAudioState();
    Core::SetLogLevel(Core::LogLevel::Info);
}
BENCHMARK_CAPTURE(BM_SoundTick, reverb_send, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SoundTick, reverb_silent, false)->Unit(benchmark::kMicrosecond);

}  // namespace
