// Sound effects: start, voice pairs and stops, and the effect commands.

#include "audio/driver/SoundEffects.h"

#include "audio/driver/NativeFrontEnd.h"
#include "audio/driver/Sequencer.h"
#include "audio/driver/SoundCommands.h"
#include "audio/driver/SoundMemory.h"
#include "core/Log.h"

#include <cstring>

namespace OV::Audio {

using Core::LogFormat;
using Core::LogLevel;

SystemSfxTable g_SystemSfxTable{};
bool g_SystemSfxTableRegistered = false;

namespace {

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// The top byte is widened to unsigned before the shift, since a value of 0x80 or more shifted by
// 24 would not fit a signed int.
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }

// The voice must be kSfxFirstVoice or above, as the index is an unchecked unsigned subtraction.
SequenceChannel& ChannelOnVoice(uint32_t voice) { return g_SoundDriver.sfxChannels[voice - kSfxFirstVoice]; }

// A paused effect counts as running, so it can still be stopped.
bool Running(const SequenceChannel& c) {
    const uint32_t bit = 1u << c.voice;
    return ((g_SoundDriver.sfxActive | g_SoundDriver.sfxPaused) & bit) != 0;
}

void StopChannel(SequenceChannel& c) {
    const uint32_t bit = 1u << c.voice;
    // Withdrawn first so that a key-on still queued does not outlive the effect.
    g_SoundDriver.sfxPendingKeyOn &= ~bit;
    EndSequenceChannel(c, bit);
}

void StartChannel(const SfxStartRequest& r, uint32_t voice, ByteSpan data, const uint8_t* stream, bool second) {
    SoundDriverGlobals& d = g_SoundDriver;
    SequenceChannel& c = ChannelOnVoice(voice);
    c.voice = voice;
    c.sfxFlag = 1;
    InitSequenceChannel(c, stream, data, true);
    c.source = r.source;
    c.voiceMask = r.mask;
    // Pan and volume are stored times 256: pan 128 becomes 0x8000, volume 127 becomes 0x7F00.
    // Volume keeps seven bits, so 128 would become 0.
    c.sfxPan = static_cast<uint16_t>((r.pan & 0xFF) << 8);
    c.sfxVolume = static_cast<int32_t>((r.volume & 0x7F) << 8);
    c.sfxBankBit = 1u << (r.bank & 3);
    c.duration = 2;
    // The search for the oldest effect in StopSfx considers counters from 0 up, so a channel is
    // not given up for a newer effect while its counter is negative.
    c.stepCounter = -2;
    if (second) c.flags |= kChannelPairSecond;
    SetNativeVoiceRelease(voice, 5, 3);
    // Music channels that held this voice lose it, so that they and the effect do not both drive
    // it.
    for (SequenceChannel* channels : {d.mainChannels, d.secondaryChannels})
        for (uint32_t i = 0; i < kMusicChannels; ++i)
            if (channels[i].voice == voice) channels[i].voice = kNoVoice;
    const uint32_t bit = 1u << voice;
    d.sfxPendingKeyOn &= ~bit;
    d.sfxPendingKeyOff &= ~bit;
    // The voice ends up in exactly one of the two masks; an effect started while effects are
    // paused waits with the paused ones.
    if (d.pauseFlags & kPauseSfx) {
        d.sfxActive &= ~bit;
        d.sfxPaused |= bit;
    } else {
        d.sfxPaused &= ~bit;
        d.sfxActive |= bit;
    }
}

// The lower voice of the first free pair, 22 down to 12; kNoVoice when none is free.
uint32_t FreePair() {
    const SoundDriverGlobals& d = g_SoundDriver;
    // Both voices must be free, so an effect with a single stream still keeps its whole pair from
    // being handed out.
    const uint32_t busy = d.sfxActive | d.sfxPaused | d.reservedVoices;
    for (uint32_t low = 22; low >= kSfxFirstVoice; low -= 2)
        if (!(busy & (3u << low))) return low;
    return kNoVoice;
}

// The system table's programs lie behind its offset table, inside its 22,528 bytes.
const uint8_t* SystemStream(uint16_t offset) {
    if (offset == 0xFFFF) return nullptr;
    if (SystemSfxTable::kPrograms + offset >= SystemSfxTable::kSize) {
        LogFormat(LogLevel::Error, "audio.sfx", "system effect program offset {} outside the table", offset);
        return nullptr;
    }
    return g_SystemSfxTable.bytes + SystemSfxTable::kPrograms + offset;
}

ByteSpan SystemSpan() { return {g_SystemSfxTable.bytes, g_SystemSfxTable.bytes + SystemSfxTable::kSize}; }

void PlaySystem(uint64_t a0, uint32_t mask, uint32_t pan, uint32_t volume) {
    // Only the low ten bits choose the effect: 0x405 plays 5, and 5 is also the source that a
    // later stop has to name.
    const uint32_t id = static_cast<uint32_t>(a0 & 0x3FF);
    const uint8_t *first = nullptr, *second = nullptr;
    if (!SystemSfxStreams(id, &first, &second)) return;
    // System effects play from the resident bank.
    StartSfx({id, mask & 0xFFFFFF, pan, volume, 0}, SystemSpan(), first, SystemSpan(), second, false);
}

void PlaySystemSfxCommand(SoundCommandBlock& b, SoundCommandTable&) {
    PlaySystem(b.a0, static_cast<uint32_t>(b.a1), static_cast<uint32_t>(b.a2), static_cast<uint32_t>(b.a3));
}
void PlaySystemSfxDefaultCommand(SoundCommandBlock& b, SoundCommandTable&) { PlaySystem(b.a0, 0, 128, 127); }
void StopSfxCommand(SoundCommandBlock& b, SoundCommandTable&) { StopSfx(b.a0, static_cast<uint32_t>(b.a1)); }

// Effect data: "QUAV", u32 part count, u32 bank id, from 16 the parts' u32 offsets
// (relative to 32); a part holds two u16 stream offsets relative to the part + 4.
void PlaySfxDataCommand(SoundCommandBlock& b, SoundCommandTable&) {
    const ByteSpan data = SpanArgument(b.a0);
    const size_t size = data.begin != nullptr ? static_cast<size_t>(data.end - data.begin) : 0;
    if (size < 16 || U32(data.begin) != QuavSequence::kMagic) {
        LogFormat(LogLevel::Error, "audio.sfx", "effect data refused: no QUAV header");
        return;
    }
    const uint32_t parts = U32(data.begin + 4);
    // Dividing the room instead of multiplying the count keeps a huge count from overflowing; 48
    // bytes allow (48 - 16) / 4 = 8 parts.
    if (parts > (size - 16) / 4) {
        LogFormat(LogLevel::Error, "audio.sfx", "effect data refused: {} parts do not fit {} bytes", parts, size);
        return;
    }
    // The data's address is the source of all its parts, so one stop by source ends them together.
    const SfxStartRequest request{reinterpret_cast<uintptr_t>(data.begin), static_cast<uint32_t>(b.a1) & 0xFFFFFF,
                                  static_cast<uint32_t>(b.a2), static_cast<uint32_t>(b.a3),
                                  SfxRequestBank(U32(data.begin + 8))};
    for (uint32_t k = 0; k < parts; ++k) {
        // Summed in 64 bits so that a large offset cannot wrap past the check. Offset 0 puts the
        // part at byte 32 and its streams count from byte 36.
        const uint64_t part = 32 + uint64_t{U32(data.begin + 16 + 4 * k)};
        if (part + 4 > size) {
            LogFormat(LogLevel::Error, "audio.sfx", "effect data part {} at {} outside {} bytes", k, part, size);
            return;
        }
        const uint8_t* streams[2] = {};
        for (int s = 0; s < 2; ++s) {
            const uint16_t offset = U16(data.begin + part + 2 * s);
            if (offset == 0xFFFF) continue;
            if (part + 4 + offset >= size) {
                LogFormat(LogLevel::Error, "audio.sfx", "effect data stream at {} outside {} bytes",
                          part + 4 + offset, size);
                return;
            }
            streams[s] = data.begin + part + 4 + offset;
        }
        // Only part 0 may stop older effects by mask. The later parts carry the same mask and
        // would otherwise stop the parts just started.
        StartSfx(request, data, streams[0], data, streams[1], k != 0);
    }
}

// Two channel streams as one effect: a0 refers to the first stream's span, the second
// comes through the command's second-data span.
void PlaySfxStreamsCommand(SoundCommandBlock& b, SoundCommandTable&) {
    const ByteSpan first = SpanArgument(b.a0);
    const ByteSpan second = g_SoundCommandSecondSequence;
    StartSfx({kSfxDataSource, 0, 128, 127, 0}, first, first.Contains(first.begin, 1) ? first.begin : nullptr, second,
             second.Contains(second.begin, 1) ? second.begin : nullptr, false);
}

}  // namespace

uint32_t SfxRequestBank(uint32_t bankId) {
    // Id 0 matches no slot and falls through to bank 0, as does an id that neither slot holds.
    if (bankId != 0 && bankId == g_BankUpload.sfxSlotBank[1]) return 1;
    if (bankId != 0 && bankId == g_BankUpload.sfxSlotBank[2]) return 2;
    return 0;
}

bool StartSfx(const SfxStartRequest& r, ByteSpan firstData, const uint8_t* first, ByteSpan secondData,
              const uint8_t* second, bool keep) {
    if (first == nullptr && second == nullptr) return false;
    // Done before the search for a pair, so that voices freed here can be used again at once.
    if (!keep && (r.mask & 0xFFFFFF) != 0) StopSfx(r.source, r.mask & 0xFFFFFF);
    uint32_t low = FreePair();
    while (low == kNoVoice) {
        // Stops the oldest effects until a pair comes free, and gives up once nothing is left that
        // may be stopped, for instance when reserved voices block the pairs.
        if (!StopSfx(0, kStopOldest)) {
            LogFormat(LogLevel::Warn, "audio.sfx", "no voice pair free for effect {}", r.source);
            return false;
        }
        low = FreePair();
    }
    if (first != nullptr) StartChannel(r, low, firstData, first, false);
    // With both streams, low voice 22 gives 22 and 23. A second stream on its own takes the low
    // voice and is not flagged as the second of a pair.
    if (second != nullptr) StartChannel(r, first != nullptr ? low + 1 : low, secondData, second, first != nullptr);
    return true;
}

// The mask selects the mode, tested in this order: any of the low 28 bits stops by voice mask,
// then by channel index, then the oldest, and otherwise by source. In the first and third modes
// source is ignored. The result tells whether a running channel was stopped.
bool StopSfx(uint64_t source, uint32_t mask) {
    SoundDriverGlobals& d = g_SoundDriver;
    bool stopped = false;
    auto stop = [&](SequenceChannel& c) {
        if (!Running(c)) return;
        StopChannel(c);
        stopped = true;
    };
    if ((mask & 0x0FFFFFFF) != 0) {
        for (SequenceChannel& c : d.sfxChannels)
            if (c.voiceMask & mask & 0x0FFFFFFF) stop(c);
    } else if (mask & kStopByIndex) {
        if (source < kSfxChannels) {
            SequenceChannel& c = d.sfxChannels[source];
            // Pairs start at even indexes, so flipping the lowest bit finds the partner: 5 gives
            // 4, and 4 gives 5.
            SequenceChannel& partner = d.sfxChannels[source ^ 1];
            stop(c);
            stop(partner);
        }
    } else if (mask >= kStopOldest) {
        int32_t oldest = -1;
        for (SequenceChannel& c : d.sfxChannels)
            if (Running(c) && c.stepCounter > oldest) oldest = c.stepCounter;
        // Every running channel with the highest counter stops, so both halves of a pair go
        // together while their counters agree.
        if (oldest >= 0)
            for (SequenceChannel& c : d.sfxChannels)
                if (Running(c) && c.stepCounter == oldest) stop(c);
    } else {
        for (SequenceChannel& c : d.sfxChannels) {
            const bool match = source == kStopDataSources ? c.source >= kSfxDataSource
                               : source == kStopMaskless  ? c.voiceMask == 0
                                                          : c.source == source;
            if (match) stop(c);
        }
    }
    return stopped;
}

bool RegisterSystemSfxTable(const uint8_t* data, size_t size) {
    if (data == nullptr || size < SystemSfxTable::kSize || U32(data) != QuavSequence::kMagic) {
        LogFormat(LogLevel::Error, "audio.sfx", "system effect table refused ({} bytes, no QUAV record)", size);
        return false;
    }
    // The table is copied, so the caller's data is not needed afterwards; a refused table leaves
    // the earlier one in place.
    std::memcpy(g_SystemSfxTable.bytes, data, SystemSfxTable::kSize);
    g_SystemSfxTableRegistered = true;
    return true;
}

bool SystemSfxStreams(uint32_t id, const uint8_t** first, const uint8_t** second) {
    *first = *second = nullptr;
    if (!g_SystemSfxTableRegistered || id >= SystemSfxTable::kEntries) return false;
    // Each entry is two u16 offsets, so id 3 is read 12 bytes into the offset table.
    const uint8_t* entry = g_SystemSfxTable.bytes + SystemSfxTable::kOffsets + 4 * id;
    const uint16_t a = U16(entry), b = U16(entry + 2);
    if (a == 0xFFFF && b == 0xFFFF) return false;
    *first = SystemStream(a);
    *second = SystemStream(b);
    // One usable stream is enough; an offset refused by SystemStream just leaves its half null.
    return *first != nullptr || *second != nullptr;
}

void ResetSoundEffectsState() {
    std::memset(&g_SystemSfxTable, 0, sizeof g_SystemSfxTable);
    g_SystemSfxTableRegistered = false;
}

// Sets only these four entries; filling the whole table afterwards would replace them.
void RegisterSoundEffectCommands(SoundCommandTable& table) {
    table.handlers[32] = PlaySystemSfxCommand;
    table.handlers[33] = StopSfxCommand;
    table.handlers[36] = PlaySfxDataCommand;
    table.handlers[48] = PlaySystemSfxDefaultCommand;
}

SoundCommandHandler SfxStreamsHandler() { return PlaySfxStreamsCommand; }

}  // namespace OV::Audio
