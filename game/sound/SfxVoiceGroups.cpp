// Voice groups, positional sounds, banked effects and sound tables.

#include "game/sound/SfxVoiceGroups.h"

#include "audio/driver/SoundApi.h"
#include "audio/driver/SoundEffects.h"
#include "core/Log.h"
#include "core/console/ConsoleStubs.h"
#include "game/base/ViewContext.h"
#include "game/sound/SoundSlots.h"

#include <algorithm>

namespace OV::Audio {

using Core::LogFormat;
using Core::LogLevel;

namespace {

// The lowest voice bit of each group, in the field order single, system, pair, fixed, priv, room.
// Advance falls back to these values when a rotation runs out.
constexpr SfxVoiceRotation kRotationStart{1, 2, 128, 512, 0x1000, 0x100000};

// Reads little-endian values byte by byte, so tables need no alignment. The top byte is widened to
// unsigned before its shift, since shifting it as an int could reach the sign bit.
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// A span with a null start counts as 0 bytes, so the size checks elsewhere also cover missing
// data.
size_t SizeOf(const ByteSpan& s) { return s.begin != nullptr ? static_cast<size_t>(s.end - s.begin) : 0; }

// The mask to use now; the stored one moves on to its double, or back to the start
// when the double leaves the group.
uint32_t Advance(uint32_t& rotation, uint32_t group, uint32_t start) {
    // For the system group 0x7E, a stored 2 is returned and 4 is stored. After 64 the double is
    // 128, which lies outside the group, so 2 is stored again. The test for zero is needed because
    // a bit shifted out of the word would otherwise pass as part of any group.
    const uint32_t mask = rotation;
    const uint32_t next = mask << 1;
    rotation = (next & group) == next && next != 0 ? next : start;
    return mask;
}

// Effect data is identified by its address. Stopping or sliding an effect therefore needs the same
// table in the same place as when it was started; an equal copy elsewhere counts as a different
// source.
uint64_t DataSource(const ByteSpan& data) { return reinterpret_cast<uintptr_t>(data.begin); }

bool PlaysOnFixedVoice(uint64_t source) {
    const std::optional<uint64_t> playing = GetSfxSourceOnMask(kSfxFixedMask);
    return playing && *playing == source;
}

// An effect of a bank: its rotation when its flag is set, else mask 0.
int32_t PlayBanked(const ByteSpan& data, uint32_t& rotation, uint32_t group, uint32_t start, uint32_t pan,
                   uint32_t volume) {
    // An effect without the flag leaves the rotation untouched, so it does not use up a turn.
    if (!GetSfxRotationFlag(data)) return PlaySfxDataUnlessPlaying(data, 0, pan, volume);
    return PlaySfxDataUnlessPlaying(data, Advance(rotation, group, start), pan, volume);
}

// Projects a world position with the current view matrix, which replaces the rotation and
// translation loaded before. The screen x is the low half of the packed result and is
// sign-extended, so a point left of the screen stays negative.
void Transform(const Render::ShortVector& position, int32_t* x, int32_t* depth) {
    Render::SetRotationMatrix(Game::g_ViewContext.viewMatrix);
    Render::SetTranslationFromMatrix(Game::g_ViewContext.viewMatrix);
    uint32_t screen = 0, flags = 0;
    int32_t depthCue = 0;
    *depth = Render::TransformPerspectiveFull(position, screen, depthCue, flags);
    *x = static_cast<int16_t>(screen & 0xFFFF);
}

}  // namespace

SfxVoiceRotation g_SfxVoiceRotation = kRotationStart;

void ResetSfxVoiceRotation() { g_SfxVoiceRotation = kRotationStart; }

// Checks the table in steps, each of which makes the next read possible: room for the count, room
// for all offsets, the index, then the offset itself. An index out of range gives an empty span
// without a log line, so callers that want one write their own.
ByteSpan SoundTableEffect(const ByteSpan& table, int32_t index, const char* what) {
    const size_t size = SizeOf(table);
    if (size < 4) {
        LogFormat(LogLevel::Error, "audio.sfx", "{} of {} bytes holds no count", what, size);
        return {};
    }
    const uint32_t count = U32(table.begin);
    // Dividing the size instead of multiplying the count keeps a huge count from overflowing. A
    // table of 16 bytes can hold at most (16 - 4) / 4 = 3 offsets.
    if (count > (size - 4) / 4) {
        LogFormat(LogLevel::Error, "audio.sfx", "{} count {} does not fit its {} bytes", what, count, size);
        return {};
    }
    if (index < 0 || static_cast<uint32_t>(index) >= count) return {};
    const uint32_t offset = U32(table.begin + 4 + 4 * static_cast<uint32_t>(index));
    // An effect has to start after the offset list and inside the table. With 3 offsets the list
    // ends at byte 16, so 16 is the lowest offset accepted. The 64-bit product keeps the sum from
    // wrapping.
    if (offset < 4 * uint64_t{count} + 4 || offset >= size) {
        LogFormat(LogLevel::Error, "audio.sfx", "invalid banked SFX offset={} id={}", offset, index);
        return {};
    }
    return {table.begin + offset, table.end};
}

// The group must equal one of the named constants; it is not treated as a free mask. It decides
// both where the effect comes from and which rotation supplies the voice. A result of 0 also
// stands for a skipped effect, for example with no bank selected, an invalid id or an unknown
// group.
int32_t PlaySfxOnVoices(uint32_t group, int32_t id, uint32_t pan, uint32_t volume) {
    SfxVoiceRotation& r = g_SfxVoiceRotation;
    switch (group) {
    case kSfxGroupSystem:
    case kSfxGroupSystemAlt: {
        // System ids are cut to 16 bits here, so a negative id becomes a large one: -1 turns into
        // 65535.
        const uint32_t system = static_cast<uint16_t>(id);
        if (!GetSfxRotationFlag(system)) return PlaySystemSfxUnlessPlaying(system, 0, pan, volume);
        // Both system groups share the rotation over 0x7E, so the extra bit of 0xFE, mask 128, is
        // not handed out here.
        const uint32_t mask = Advance(r.system, kSfxGroupSystem, kRotationStart.system);
        return PlaySystemSfxUnlessPlaying(system, mask, pan, volume);
    }
    case kSfxGroupFixedAlt:
    case kSfxGroupFixed: {
        const uint32_t system = static_cast<uint16_t>(id);
        return PlaySystemSfxUnlessPlaying(system, GetSfxRotationFlag(system) ? kSfxFixedMask : 0, pan, volume);
    }
    case kSfxGroupPrivate: {
        const uint32_t bank = g_SoundSlots.selectedBank;
        if (bank == 0) {
            LogFormat(LogLevel::Warn, "audio.sfx", "private SFX id={} skipped: no selected bank", id);
            return 0;
        }
        if (bank > 3) {
            LogFormat(LogLevel::Error, "audio.sfx", "invalid selected SFX bank={}", bank);
            return 0;
        }
        const ByteSpan* data = SfxBankData(bank);
        const ByteSpan effect = data != nullptr ? SoundTableEffect(*data, id, "private SFX bank") : ByteSpan{};
        if (effect.begin == nullptr) {
            LogFormat(LogLevel::Error, "audio.sfx", "unavailable SFX bank={} or invalid id={}", bank, id);
            return 0;
        }
        return PlayBanked(effect, r.priv, kSfxGroupPrivate, kRotationStart.priv, pan, volume);
    }
    case kSfxGroupRoom: {
        // Room effects come from bank 3 whichever bank is selected, and advance their own
        // rotation.
        const ByteSpan* data = SfxBankData(3);
        if (data == nullptr) {
            LogFormat(LogLevel::Warn, "audio.sfx", "room SFX id={} skipped: no room bank", id);
            return 0;
        }
        const ByteSpan effect = SoundTableEffect(*data, id, "room SFX bank");
        if (effect.begin == nullptr) {
            LogFormat(LogLevel::Error, "audio.sfx", "invalid room SFX id={}", id);
            return 0;
        }
        return PlayBanked(effect, r.room, kSfxGroupRoom, kRotationStart.room, pan, volume);
    }
    default: return 0;
    }
}

// Plays at the default pan of 128, the centre, and the volume of 127, the highest the positional
// calls produce.
int32_t PlaySfx(uint32_t group, int32_t id) { return PlaySfxOnVoices(group, id, 128, 127); }
int32_t PlaySystemSfx4() { return PlaySfx(kSfxGroupSystem, 4); }
int32_t PlaySystemSfx5() { return PlaySfx(kSfxGroupSystem, 5); }
int32_t PlaySystemSfx6() { return PlaySfx(kSfxGroupSystem, 6); }
int32_t PlaySystemSfx7() { return PlaySfx(kSfxGroupSystem, 7); }
int32_t PlaySystemSfx10() { return PlaySfx(kSfxGroupSystem, 10); }

int32_t PlaySystemSfxOnVoice0(uint32_t id) {
    const int32_t result = PlaySystemSfxCommand(id, g_SfxVoiceRotation.single, 128, 127);
    g_SfxVoiceRotation.single = kRotationStart.single;
    return result;
}

// The check applies only to the fixed voice's mask; with other masks the same effect may be
// started again while it sounds. The id is reduced to its low 10 bits for the comparison, while
// the command receives it whole.
int32_t PlaySystemSfxUnlessPlaying(uint32_t id, uint32_t mask, uint32_t pan, uint32_t volume) {
    if (mask == kSfxFixedMask && PlaysOnFixedVoice(id & 0x3FF)) return 0;
    return PlaySystemSfxCommand(id, mask, pan, volume);
}

// The same rule for effect data, compared by address instead of by id.
int32_t PlaySfxDataUnlessPlaying(const ByteSpan& data, uint32_t mask, uint32_t pan, uint32_t volume) {
    if (mask == kSfxFixedMask && PlaysOnFixedVoice(DataSource(data))) return 0;
    return PlaySfxDataCommand(data, mask, pan, volume);
}

// Joins the start masks of the active channels, not the single voices they run on. A channel
// without a voice is ruled out before its number is used as a shift count, and the result is
// limited to 24 voices.
uint32_t GetActiveSfxVoiceMasks() {
    const SoundDriverGlobals& d = g_SoundDriver;
    uint32_t masks = 0;
    for (const SequenceChannel& c : d.sfxChannels)
        if (c.voice < kNoVoice && (d.sfxActive & (1u << c.voice))) masks |= c.voiceMask;
    return masks & 0xFFFFFF;
}

// The mask has to match exactly; an overlap is not enough. When several channels match, the first
// in channel order wins.
std::optional<uint64_t> GetSfxSourceOnMask(uint32_t mask) {
    if (mask == 0) return std::nullopt;
    const SoundDriverGlobals& d = g_SoundDriver;
    for (const SequenceChannel& c : d.sfxChannels)
        if (c.voice < kNoVoice && (d.sfxActive & (1u << c.voice)) && c.voiceMask == mask) return c.source;
    return std::nullopt;
}

// Reads bit 15 of the effect's 16-bit flag word. Without a registered table, or with an id past
// its entries, the answer is false, which makes PlaySfxOnVoices pass mask 0.
bool GetSfxRotationFlag(uint32_t systemId) {
    const uint32_t id = systemId & 0x3FF;
    if (!g_SystemSfxTableRegistered || id >= SystemSfxTable::kEntries) return false;
    return (U16(g_SystemSfxTable.bytes + SystemSfxTable::kFlags + 2 * id) & 0x8000) != 0;
}

// Data of 9 bytes or fewer has no byte 9 and counts as having the flag clear.
bool GetSfxRotationFlag(const ByteSpan& data) { return SizeOf(data) > 9 && (data.begin[9] & 0x80) != 0; }

uint32_t ComputePositionalSfxParams(int32_t x, int32_t distance) {
    // Pan moves 3 steps for every 10 pixels from the centre, 160. At x = 0 the offset is -48,
    // giving pan 80; at x = 320 it is 48, giving 176. The limit of 96 is reached at x = 480. The
    // 64-bit difference keeps extreme x values from overflowing.
    const int32_t p = std::clamp(static_cast<int32_t>((int64_t{x} - 160) * 3 / 10), -96, 96);
    const int32_t d = std::clamp(distance, 768, 4863);
    // Volume drops by 1 for every 32 units of depth beyond 768. A depth of 1792 gives 127 - 32 =
    // 95, and the upper limit of 4863 gives 127 - 127 = 0.
    const int32_t v = 127 - ((d - 768) >> 5);
    return (static_cast<uint32_t>(128 + p) << 16) + static_cast<uint32_t>(v);
}

int32_t PlaySfxAtScreenPoint(uint32_t group, int32_t id, int32_t x, int32_t distance) {
    const uint32_t params = ComputePositionalSfxParams(x, distance);
    const uint32_t volume = params & 0xFFFF;
    // From a depth of 4832 the volume is 0. Returning here leaves the group's rotation where it
    // was, so an inaudible effect takes no voice.
    if (volume == 0) return 0;
    return PlaySfxOnVoices(group, id, params >> 16, volume);
}

int32_t PlaySfxAtPosition(uint32_t group, int32_t id, const Render::ShortVector& position) {
    int32_t x = 0, depth = 0;
    Transform(position, &x, &depth);
    return PlaySfxAtScreenPoint(group, id, x, depth);
}

// Tells the stop and slide calls what to look for. System groups give kNone, meaning that the id
// itself is the source; banked groups give the effect's data; an unusable bank or id gives
// kFailed.
BankedSfx ResolveBankedSfx(uint32_t group, int32_t id) {
    switch (group) {
    case kSfxGroupVoice0:
    case kSfxGroupSystem:
    case kSfxGroupSystemAlt:
    case kSfxGroupFixedAlt:
    case kSfxGroupFixed: return {};
    case kSfxGroupPrivate:
    case kSfxGroupRoom: {
        // Both groups resolve through the selected private bank.
        const uint32_t bank = g_SoundSlots.selectedBank;
        if (bank < 1 || bank > 3) {
            LogFormat(LogLevel::Error, "audio.sfx", "cannot resolve banked SFX group=0x{:X} id={} bank={}", group, id,
                      bank);
            return {BankedSfx::kFailed, {}};
        }
        const ByteSpan* data = SfxBankData(bank);
        // The count is read here, ahead of SoundTableEffect, so that an id beyond it gets logged.
        const uint32_t count = data != nullptr && SizeOf(*data) >= 4 ? U32(data->begin) : 0;
        if (id < 0 || data == nullptr || static_cast<uint32_t>(id) >= count) {
            LogFormat(LogLevel::Error, "audio.sfx", "unavailable bank or invalid SFX id={} bank={}", id, bank);
            return {BankedSfx::kFailed, {}};
        }
        const ByteSpan effect = SoundTableEffect(*data, id, "private SFX bank");
        if (effect.begin == nullptr) return {BankedSfx::kFailed, {}};
        return {BankedSfx::kData, effect};
    }
    default: Core::NoOpHook(kSoundErrorUnknownGroup, 0); return {};
    }
}

namespace {
// id 0: the whole group; else the resolved effect, or the id itself for a system group.
template <typename Send>
int32_t ForBankedSfx(uint32_t group, int32_t id, Send send) {
    // The driver gets either source 0 with the group as mask, or one source with mask 0. Because
    // id 0 means the whole group, effect 0 cannot be addressed alone through these calls. A failed
    // lookup returns -1 and sends nothing.
    if (id == 0) return send(uint64_t{0}, group);
    const BankedSfx resolved = ResolveBankedSfx(group, id);
    if (resolved.kind == BankedSfx::kFailed) return -1;
    const uint64_t source = resolved.kind == BankedSfx::kData ? DataSource(resolved.data)
                                                              : static_cast<uint64_t>(static_cast<int64_t>(id));
    return send(source, 0u);
}
}  // namespace

// The slides keep only the low 8 bits of ticks, so 300 becomes 44 and 256 becomes 0.
int32_t SlideBankedSfxVolume(uint32_t group, int32_t id, int32_t volume, int32_t ticks) {
    return ForBankedSfx(group, id, [&](uint64_t s, uint32_t m) { return SlideSfxVolume(s, m, ticks & 0xFF, volume); });
}
int32_t SlideBankedSfxPitch(uint32_t group, int32_t id, int32_t offset, int32_t ticks) {
    return ForBankedSfx(group, id, [&](uint64_t s, uint32_t m) { return SlideSfxPitch(s, m, ticks & 0xFF, offset); });
}
int32_t SlideBankedSfxPan(uint32_t group, int32_t id, int32_t pan, int32_t ticks) {
    return ForBankedSfx(group, id, [&](uint64_t s, uint32_t m) { return SlideSfxPan(s, m, ticks & 0xFF, pan); });
}
int32_t StopBankedSfx(uint32_t group, int32_t id) {
    return ForBankedSfx(group, id, [](uint64_t s, uint32_t m) { return StopSfxCommand(s, m); });
}
int32_t StopAllSfx() { return SoundStopAllEffects(); }

// Unlike banked effects, table entries take a voice by group alone, without a look at their
// rotation flag. Room entries share their rotation with the room bank's effects. A system or
// unknown group still plays, with mask 0. The index is capped before the cast so that a large one
// cannot turn negative.
int32_t PlaySoundTableEntry(uint32_t group, const ByteSpan& table, uint32_t index, uint32_t pan, uint32_t volume) {
    const ByteSpan entry = SoundTableEffect(table, static_cast<int32_t>(std::min<uint32_t>(index, INT32_MAX)),
                                            "sound table");
    if (entry.begin == nullptr) return 0;
    SfxVoiceRotation& r = g_SfxVoiceRotation;
    uint32_t mask = 0;
    switch (group) {
    case kSfxGroupPair: mask = Advance(r.pair, kSfxGroupPair, kRotationStart.pair); break;
    case kSfxGroupFixed: mask = kSfxFixedMask; break;
    case kSfxGroupRoom: mask = Advance(r.room, kSfxGroupRoom, kRotationStart.room); break;
    case kSfxGroupSystem: break;
    default: Core::NoOpHook(kSoundErrorUnknownGroup, 0); break;
    }
    return PlaySfxDataUnlessPlaying(entry, mask, pan, volume);
}

int32_t PlaySoundTableEntryDefault(uint32_t group, const ByteSpan& table, uint32_t index) {
    return PlaySoundTableEntry(group, table, index, 128, 127);
}

// Uses a shorter range than ComputePositionalSfxParams: volume drops by 1 for every 8 units of
// distance. At 1015 it is 127 - 126 = 1, and beyond that nothing is played.
int32_t PlaySoundTableEntryAt(uint32_t group, const ByteSpan& table, uint32_t index, int32_t screen,
                              int32_t distance) {
    if (distance > 1015) return 0;
    if (SizeOf(table) < 4 || index >= U32(table.begin)) return 0;
    // The remainder keeps its sign, so negative positions clamp to 0. Pan then runs from 48 at the
    // left edge through 128 at x = 160 to 208 at x = 320.
    const int32_t x = std::clamp(screen % 65536, 0, 320);
    const uint32_t pan = static_cast<uint32_t>(x / 2 + 48);
    const uint32_t volume = static_cast<uint32_t>(127 - (distance > 0 ? distance >> 3 : 0));
    return PlaySoundTableEntry(group, table, index, pan, volume);
}

// Takes its position from the same projection as PlaySfxAtPosition, but with the table call's pan
// and range.
int32_t PlaySoundTableEntryAtPosition(uint32_t group, const ByteSpan& table, uint32_t index,
                                      const Render::ShortVector& position) {
    int32_t x = 0, depth = 0;
    Transform(position, &x, &depth);
    return PlaySoundTableEntryAt(group, table, index, x, depth);
}

// Index 0 stops the whole group, although entry 0 can be played like the others. For other indexes
// the group is not used, since the entry's address finds the sound.
int32_t StopSoundTableEntry(uint32_t group, const ByteSpan& table, uint32_t index) {
    if (index == 0) return StopSfxCommand(0, group);
    const ByteSpan entry = SoundTableEffect(table, static_cast<int32_t>(std::min<uint32_t>(index, INT32_MAX)),
                                            "sound table");
    if (entry.begin == nullptr) return 0;
    return StopSfxCommand(DataSource(entry), 0);
}

// Follows the same index rule as StopSoundTableEntry, and an entry that cannot be found returns 0
// without reaching the driver.
int32_t SlideSoundTableEntryVolume(uint32_t group, const ByteSpan& table, uint32_t index, int32_t volume,
                                   int32_t ticks) {
    if (index == 0) return SlideSfxVolume(0, group, ticks & 0xFF, volume);
    const ByteSpan entry = SoundTableEffect(table, static_cast<int32_t>(std::min<uint32_t>(index, INT32_MAX)),
                                            "sound table");
    if (entry.begin == nullptr) return 0;
    return SlideSfxVolume(DataSource(entry), 0, ticks & 0xFF, volume);
}

}  // namespace OV::Audio
