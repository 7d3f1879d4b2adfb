#pragma once
// Sound effects on the 12 effect channels (voices 12..23): the system effect table,
// effect data of one or more two-channel parts, voice-pair choice with stealing of the
// oldest effect, and the stop rules.

#include "audio/driver/DriverRecords.h"

#include <cstddef>
#include <cstdint>

namespace OV::Audio {

// The system effect table as read at start-up: "QUAV", 384 entries of two u16 program
// offsets (relative to kPrograms, 0xFFFF = none), 384 u16 flags, then the programs.
struct SystemSfxTable {
    static constexpr uint32_t kSize = 22528;
    static constexpr uint32_t kEntries = 384;
    static constexpr uint32_t kOffsets = 16;
    static constexpr uint32_t kFlags = 1552;
    static constexpr uint32_t kPrograms = 2320;
    uint8_t bytes[kSize];
};
static_assert(sizeof(SystemSfxTable) == 22528);
extern SystemSfxTable g_SystemSfxTable;
extern bool g_SystemSfxTableRegistered;

struct SfxStartRequest {
    uint64_t source;  // a system id (below kSfxDataSource) or the address of effect data
    uint32_t mask;    // 24-bit voice mask the caller groups effects by
    uint32_t pan;     // 0..255
    uint32_t volume;  // 0..127
    uint32_t bank;    // 0 resident, 1 effect slot 2, 2 effect slot 3
};
static_assert(sizeof(SfxStartRequest) == 24);

// Sources from here up are not system ids (effect data, or the two-stream effect).
constexpr uint64_t kSfxDataSource = 1024;
// StopSfx source values: every effect started from data; every effect with mask 0.
constexpr uint64_t kStopDataSources = ~uint64_t{0};
constexpr uint64_t kStopMaskless = ~uint64_t{1};
constexpr uint32_t kStopByIndex = 0x80000000u;
constexpr uint32_t kStopOldest = 0x40000000u;

// Starts up to two channel streams (each inside its data) on a free voice pair.
// False when both are absent or no pair can be had.
bool StartSfx(const SfxStartRequest& request, ByteSpan firstData, const uint8_t* first, ByteSpan secondData,
              const uint8_t* second, bool keep);
// Stops effects by mask, by channel index (kStopByIndex), the oldest (kStopOldest) or
// by source. True when a channel stopped.
bool StopSfx(uint64_t source, uint32_t mask);

// Copies a system table and marks it usable; refused (false) unless it starts with
// "QUAV" and holds the whole record.
bool RegisterSystemSfxTable(const uint8_t* data, size_t size);
// The two program streams of a system id, null where there is none; false for an
// absent id (both none, id 384 or more, or no table).
bool SystemSfxStreams(uint32_t id, const uint8_t** first, const uint8_t** second);

struct SoundCommandTable;
using SoundCommandHandler = void (*)(struct SoundCommandBlock& block, SoundCommandTable& table);
// Puts the effect commands (32, 33, 36, 48) into the command table.
void RegisterSoundEffectCommands(SoundCommandTable& table);
// The handler that plays two channel streams as one effect (reached by address).
SoundCommandHandler SfxStreamsHandler();

void ResetSoundEffectsState();

}  // namespace OV::Audio
