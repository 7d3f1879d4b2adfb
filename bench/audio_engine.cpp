// Voice engine rendering cost per 200-frame block (4.17 ms of sound at 48,000 Hz).
// Target: at most 2% of real time on one core, about 83 us per block.

#include "audio/NativeVoiceEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace OV::Audio;

// A looping instrument in the converted form, written once into a temporary folder.
std::filesystem::path WriteLoopInstrument() {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "ov-bench-audio";
    std::filesystem::create_directories(dir);
    const int count = 4410;
    std::string wav = "RIFF";
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) wav.push_back(static_cast<char>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        wav.push_back(static_cast<char>(v));
        wav.push_back(static_cast<char>(v >> 8));
    };
    u32(36 + count * 2);
    wav += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(44100);
    u32(88200);
    u16(2);
    u16(16);
    wav += "data";
    u32(count * 2);
    for (int i = 0; i < count; ++i)
        u16(static_cast<uint16_t>(static_cast<int16_t>(12000 * std::sin(i * 2 * M_PI * 10 / count))));
    std::ofstream(dir / "loop.wav", std::ios::binary) << wav;
    std::ofstream(dir / "loop.sfz")
        << "<region> sample=loop.wav key=60 pitch_keytrack=0 amp_veltrack=0 ampeg_attack=0 ampeg_decay=0 "
           "ampeg_sustain=100 ampeg_release=0 bend_up=14400 bend_down=-14400 bend_smooth=0 "
           "loop_mode=loop_continuous loop_start=100 loop_end=4409\n";
    return dir / "loop.sfz";
}

std::unique_ptr<NativeVoiceEngine> MakeEngine(bool fm, uint32_t preset) {
    static const std::filesystem::path sfz = WriteLoopInstrument();
    auto engine = std::make_unique<NativeVoiceEngine>();
    engine->SetNativeReverbControls({preset, 1, 0.5f, 0.5f}, true);
    for (uint32_t v = 0; v < kVoiceCount; ++v) {
        NativeVoiceParams params;
        params.instrumentPath = sfz;
        params.parameters.pitchRatio = 0.5f + 0.13f * static_cast<float>(v);
        params.parameters.leftVolume = params.parameters.rightVolume = 0.04f;
        params.parameters.envelope = DecodeEnvelopeWords(0x00FF, 0x1FC6);
        params.parameters.reverb = 1;
        params.parameters.fm = fm && v > 0;  // every voice modulated by the one before it
        engine->PostVoiceCommand(v, params);
        if (!engine->LoadVoiceInstrument(v).Ok()) std::abort();
    }
    engine->AdvanceShadowEnvelopes();
    return engine;
}

void RenderLoopingVoices(benchmark::State& state) {
    auto engine = MakeEngine(false, static_cast<uint32_t>(state.range(0)));
    float block[kBlockSamples];
    for (auto _ : state) {
        engine->RenderBlock(block);
        benchmark::DoNotOptimize(block);
    }
}

void RenderFmChain(benchmark::State& state) {
    auto engine = MakeEngine(true, 5);
    float block[kBlockSamples];
    for (auto _ : state) {
        engine->RenderBlock(block);
        benchmark::DoNotOptimize(block);
    }
}

// The game side's shadow envelopes of 24 keyed-on voices, one block's worth per
// iteration (and the renderer's drain of the command ring, which stays empty): 0 held
// envelopes (attack on hold), 1 a slow linear attack (a level step every 32,768 ticks),
// 2 the busy sound scene's envelope (a fast attack, then its decay and sustain).
void ShadowEnvelopes(benchmark::State& state) {
    auto engine = std::make_unique<NativeVoiceEngine>();
    EnvelopeParams envelope = DecodeEnvelopeWords(0x80FF, 0x1FC6);
    if (state.range(0) == 0) envelope.phases[kEnvelopeAttack].hold = 1;
    if (state.range(0) == 1) envelope.phases[kEnvelopeAttack] = EnvelopePhase{31, 0, 0, 0, 0};
    for (uint32_t v = 0; v < kVoiceCount; ++v) {
        NativeVoiceParams params;
        params.parameters.noise = 1;  // no instrument to load
        params.parameters.envelope = envelope;
        engine->PostVoiceCommand(v, params);
        if (!engine->LoadVoiceInstrument(v).Ok()) std::abort();
    }
    for (auto _ : state) {
        engine->AdvanceShadowEnvelopes();
        engine->DrainCommands();
    }
    benchmark::DoNotOptimize(engine->GetVoiceEnvelopeLevel(0));
}
BENCHMARK(ShadowEnvelopes)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// 24 looping voices feeding the reverb, by preset (0 is off).
BENCHMARK(RenderLoopingVoices)->Arg(0)->Arg(1)->Arg(5)->Arg(7)->Unit(benchmark::kMicrosecond);
// 24 voices, each but the first frequency-modulated by the previous one: a pitch event per frame.
BENCHMARK(RenderFmChain)->Unit(benchmark::kMicrosecond);

}  // namespace
