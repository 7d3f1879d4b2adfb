// The system effect table read at start-up (22,528 bytes): its program offsets and
// flags, then the programs a few ids start, for a few sound ticks' worth of steps.
// The first byte chooses the first id played.
#include "audio/driver/NativeFrontEnd.h"
#include "audio/driver/Sequencer.h"
#include "audio/driver/SoundEffects.h"
#include "fuzz/FuzzTarget.h"
#include "game/sound/SfxVoiceGroups.h"
#include "support/SequenceBuilder.h"

#include <vector>

OV_FUZZ_TARGET(data, size) {
    using namespace OV::Audio;
    static const bool ready = [] {
        InitSoundDriver();
        OV::Test::InstallSyntheticSequenceTables();
        return true;
    }();
    (void)ready;
    if (size == 0) return;
    // An exact-size copy, so a read past the input is caught.
    const std::vector<uint8_t> bytes(data + 1, data + size);
    if (!RegisterSystemSfxTable(bytes.data(), bytes.size())) return;
    for (uint32_t k = 0; k < 6; ++k) PlaySfx(kSfxGroupSystem, static_cast<int32_t>(data[0] + 61u * k));
    PlaySfx(kSfxGroupFixed, data[0]);
    for (int step = 0; step < 16 && g_SoundDriver.sfxActive != 0; ++step)
        for (SequenceChannel& c : g_SoundDriver.sfxChannels)
            if (g_SoundDriver.sfxActive & (1u << c.voice)) StepSequenceChannel(c, 1u << c.voice);
    StopSfx(0, 0xFFFFFF);
    ResetSoundEffectsState();
    RenderNativeTick();
}
