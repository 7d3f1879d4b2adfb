// Effect data played by data reference: its part count, part offsets and stream
// offsets, then the started channels' byte code for a few sound ticks' worth of steps.
#include "audio/driver/NativeFrontEnd.h"
#include "audio/driver/Sequencer.h"
#include "audio/driver/SoundCommands.h"
#include "audio/driver/SoundEffects.h"
#include "fuzz/FuzzTarget.h"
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
    // An exact-size copy, so a read past the input is caught.
    const std::vector<uint8_t> bytes(data, data + size);
    const ByteSpan span{bytes.data(), bytes.data() + bytes.size()};
    g_SoundCommandArgs = {SpanReference(span), 0, 128, 127, 0, 0};
    SendSoundCommand(36);
    for (int step = 0; step < 16 && g_SoundDriver.sfxActive != 0; ++step)
        for (SequenceChannel& c : g_SoundDriver.sfxChannels)
            if (g_SoundDriver.sfxActive & (1u << c.voice)) StepSequenceChannel(c, 1u << c.voice);
    StopSfx(kStopDataSources, 0);
    // One sound tick hands the posted voice commands to the engine, as the game's tick
    // does; without it they would pile up across inputs until the queue is full.
    RenderNativeTick();
}
