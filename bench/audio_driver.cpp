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
#include "bench/SoundScene.h"

#include <benchmark/benchmark.h>

namespace {

using namespace OV;
using namespace OV::Test;

void BM_SoundTick(benchmark::State& state, bool reverbSend) {
    Core::SetLogLevel(Core::LogLevel::Off);
    Audio::ResetAudioState();
    Audio::InitSoundDriver();
    // With no audio device the tick renders its block itself.
    BusySoundScene scene(reverbSend);
    auto& d = Audio::g_SoundDriver;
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
