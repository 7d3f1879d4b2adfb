// An effect bank or sound table loaded from the disc: its count, its effects' offsets
// and the effect data the play commands then start, for a few sound ticks' worth of
// steps. The first byte chooses the effect.
#include "audio/driver/NativeFrontEnd.h"
#include "audio/driver/Sequencer.h"
#include "audio/driver/SoundEffects.h"
#include "fuzz/FuzzTarget.h"
#include "game/sound/SfxVoiceGroups.h"
#include "game/sound/SoundSlots.h"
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
    const int32_t id = static_cast<int8_t>(data[0]);
    // An exact-size copy, so a read past the input is caught.
    const std::vector<uint8_t> bytes(data + 1, data + size);
    const ByteSpan bank{bytes.data(), bytes.data() + bytes.size()};
    g_SoundSlots.sfx[0].data = bank;
    g_SoundSlots.selectedBank = 1;
    SetRoomSfxBank(bank);
    PlaySfx(kSfxGroupPrivate, id);
    PlaySfx(kSfxGroupRoom, id);
    (void)ResolveBankedSfx(kSfxGroupPrivate, id);
    PlaySoundTableEntryAt(kSfxGroupPair, bank, static_cast<uint32_t>(id), 200, 100);
    StopSoundTableEntry(kSfxGroupSystem, bank, static_cast<uint32_t>(id));
    for (int step = 0; step < 16 && g_SoundDriver.sfxActive != 0; ++step)
        for (SequenceChannel& c : g_SoundDriver.sfxChannels)
            if (g_SoundDriver.sfxActive & (1u << c.voice)) StepSequenceChannel(c, 1u << c.voice);
    StopSfx(kStopDataSources, 0);
    ClearRoomSfxBank();
    g_SoundSlots.sfx[0].data = {};
    g_SoundSlots.selectedBank = 0;
    RenderNativeTick();
}
