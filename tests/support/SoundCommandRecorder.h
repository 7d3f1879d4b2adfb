#pragma once
// Records the sound effects game code plays, in order: every system id gets a program
// in a registered system table, and the play commands (32 system effect, 48 the same
// with defaults, 36 effect data) record their source and mask instead of starting a
// channel. Install it after each ResetAllGameState (which refills the command table).

#include "audio/driver/SoundCommands.h"
#include "audio/driver/SoundEffects.h"
#include "support/SequenceBuilder.h"

#include <cstdint>
#include <vector>

namespace OV::Test {

struct RecordedSoundCommand {
    uint8_t command;
    uint64_t source;  // the id, or the address of the effect data
    int32_t mask, pan, volume;
    bool operator==(const RecordedSoundCommand&) const = default;
};

inline std::vector<RecordedSoundCommand> g_RecordedSoundCommands;
// The system ids of the recorded commands 32 and 48, in order.
inline std::vector<int32_t> g_RecordedSfx;

inline void InstallSfxRecorder() {
    using namespace Audio;
    g_RecordedSoundCommands.clear();
    g_RecordedSfx.clear();
    SystemSfxTableBuilder table;
    for (uint32_t id = 0; id < SystemSfxTable::kEntries; ++id) table.RawOffsets(id, 0, 0xFFFF);
    RegisterSystemSfxTable(table.Bytes().data(), table.Bytes().size());
    g_SoundCommandTable.handlers[32] = [](SoundCommandBlock& b, SoundCommandTable&) {
        g_RecordedSoundCommands.push_back({32, b.a0, b.a1, b.a2, b.a3});
        g_RecordedSfx.push_back(static_cast<int32_t>(b.a0));
    };
    g_SoundCommandTable.handlers[48] = [](SoundCommandBlock& b, SoundCommandTable&) {
        g_RecordedSoundCommands.push_back({48, b.a0, 0, 128, 127});
        g_RecordedSfx.push_back(static_cast<int32_t>(b.a0));
    };
    g_SoundCommandTable.handlers[36] = [](SoundCommandBlock& b, SoundCommandTable&) {
        const ByteSpan data = SpanArgument(b.a0);
        g_RecordedSoundCommands.push_back({36, reinterpret_cast<uintptr_t>(data.begin), b.a1, b.a2, b.a3});
    };
}

}  // namespace OV::Test
