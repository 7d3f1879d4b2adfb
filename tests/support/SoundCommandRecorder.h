#pragma once
// Records the sound commands game code issues, in order: every system id gets a program
// in a registered system table (so the play wrappers send), and the recorded commands'
// handlers store their block instead of acting. Install it after each ResetAllGameState
// (which refills the command table).

#include "audio/driver/SoundCommands.h"
#include "audio/driver/SoundEffects.h"
#include "support/SequenceBuilder.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace OV::Test {

struct RecordedSoundCommand {
    uint8_t command;
    uint64_t a0;  // for effect data (36): the address of the data
    int32_t a1, a2, a3;
    bool operator==(const RecordedSoundCommand&) const = default;
};

inline std::vector<RecordedSoundCommand> g_RecordedSoundCommands;
// The system ids of the recorded commands 32 and 48, in order.
inline std::vector<int32_t> g_RecordedSfx;

template <uint8_t Command>
void RecordSoundCommand(Audio::SoundCommandBlock& b, Audio::SoundCommandTable&) {
    uint64_t a0 = b.a0;
    if (Command == 36 || Command == 224) a0 = reinterpret_cast<uintptr_t>(Audio::SpanArgument(b.a0).begin);
    g_RecordedSoundCommands.push_back({Command, a0, b.a1, b.a2, b.a3});
    if (Command == 32 || Command == 48) g_RecordedSfx.push_back(static_cast<int32_t>(b.a0));
}

// Records the play commands 32, 36 and 48, the stop 33, the slides 161, 163 and 165
// and the sound-data commands 224, 226 and 229; with `systemTable`, every system id is
// present.
inline void InstallSfxRecorder(bool systemTable = true) {
    using namespace Audio;
    g_RecordedSoundCommands.clear();
    g_RecordedSfx.clear();
    if (systemTable) {
        SystemSfxTableBuilder table;
        for (uint32_t id = 0; id < SystemSfxTable::kEntries; ++id) table.RawOffsets(id, 0, 0xFFFF);
        RegisterSystemSfxTable(table.Bytes().data(), table.Bytes().size());
    }
    SoundCommandHandler* h = g_SoundCommandTable.handlers;
    h[32] = RecordSoundCommand<32>;
    h[33] = RecordSoundCommand<33>;
    h[36] = RecordSoundCommand<36>;
    h[48] = RecordSoundCommand<48>;
    h[161] = RecordSoundCommand<161>;
    h[163] = RecordSoundCommand<163>;
    h[165] = RecordSoundCommand<165>;
    h[224] = RecordSoundCommand<224>;
    h[226] = RecordSoundCommand<226>;
    h[229] = RecordSoundCommand<229>;
}

}  // namespace OV::Test
