// A music sequence: its header, channel offset table and tables, then its channels'
// byte code stepped with the synthetic opcode tables (every handler bound).
#include "audio/driver/Sequencer.h"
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
    g_SoundDriver.current = &g_SoundDriver.mainPlayer;
    if (!StartSequence({bytes.data(), bytes.data() + bytes.size()})) return;
    SequencePlayerState& player = g_SoundDriver.mainPlayer;
    for (int step = 0; step < 16 && player.active != 0; ++step) {
        for (uint32_t i = 0; i < kMusicChannels; ++i) {
            if (!(player.active & (1u << i))) continue;
            SequenceChannel& channel = g_SoundDriver.mainChannels[i];
            (void)PeekNextEvent(channel);
            StepSequenceChannel(channel, 1u << i);
            StepChannelSlides(channel);
        }
    }
    player.active = 0;
}
