#pragma once
// The busy sound scene of the benchmarks: both music layers with 32 channels each and
// 12 sound-effect channels over 24 voices at the top tempo, with LFOs and slides running
// and a note every few steps; every instrument a looped sine synthesised per voice, and
// the reverb (preset 4) fed by every other music channel or by none. Set up after the
// sound driver's start (InitSoundDriver), which empties the instrument paths.
#include "audio/AudioState.h"
#include "audio/driver/NativeFrontEnd.h"
#include "audio/driver/Sequencer.h"
#include "support/SequenceBuilder.h"
#include "support/TempDir.h"
#include "tests/audio/AudioFixtures.h"

#include <filesystem>
#include <utility>
#include <vector>

namespace OV::Test {

inline std::vector<uint8_t> BusySequence(uint16_t id, bool reverb) {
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

struct BusySoundScene {
    TempDir instruments;
    std::vector<uint8_t> held, main;
    ChannelStream sfx;

    explicit BusySoundScene(bool reverbSend) {
        InstallSyntheticSequenceTables();
        for (auto& in : Audio::g_NativeInstrumentTable) in = {0x1000, 0x1000, 0, 48, 0x80FF, 0x1FC6};
        const std::filesystem::path sfz = WriteInstrument(instruments.Path(), "0", SinePeriod441(), true);
        for (auto& path : Audio::g_InstrumentSfzPaths) path = sfz;
        Audio::SetReverbPresetIfChanged(4);
        Audio::SetReverbDepth(0x4000, 0x4000);
        held = BusySequence(7, reverbSend);
        main = BusySequence(8, reverbSend);
        Audio::StartSequence(SpanOf(held));
        // The first sequence becomes the held secondary layer.
        auto& d = Audio::g_SoundDriver;
        std::swap(d.mainPlayer, d.secondaryPlayer);
        std::swap(d.mainChannels, d.secondaryChannels);
        d.secondary = &d.secondaryPlayer;
        Audio::StartSequence(SpanOf(main));
        // Twelve effect channels, each running a busy channel stream.
        sfx.Op(SeqOp::kOctave, {4});
        const size_t loop = sfx.Here();
        sfx.NoteFor(3, 2).NoteFor(7, 3).NoteFor(13, 1);
        sfx.JumpOp(SeqOp::kJump, {}, loop);
        for (uint32_t k = 0; k < Audio::kSfxChannels; ++k) {
            Audio::SequenceChannel& c = d.sfxChannels[k];
            Audio::InitSequenceChannel(c, sfx.bytes.data(), {sfx.bytes.data(), sfx.bytes.data() + sfx.bytes.size()},
                                       false);
            c.sfxVolume = 0x7F00;
            c.sfxPan = 0x8000;
            c.duration = 2;
            d.sfxActive |= 1u << c.voice;
        }
    }
};

}  // namespace OV::Test
