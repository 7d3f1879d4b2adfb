#pragma once
// Every sound effect the game plays: a voice group (a 24-bit mask of the driver voices
// the effect may use) and an effect, a system id, an id of the selected private bank or
// of the room bank, or an entry of a sound table the caller's data holds. The next voice
// of the group comes from its rotation; effects placed in the world get pan and volume
// from their screen position and depth.
//
// Effect banks and sound tables: u32 count, count u32 offsets from their start, then
// the effects; each effect starts with "QUAV" and bit 7 of its byte 9 is its rotation
// flag.

#include "audio/driver/DriverRecords.h"
#include "render/gte/Geometry.h"

#include <cstdint>
#include <optional>

namespace OV::Audio {

// Voice groups.
constexpr uint32_t kSfxGroupVoice0 = 1;
constexpr uint32_t kSfxGroupSystem = 0x7E;
constexpr uint32_t kSfxGroupSystemAlt = 0xFE;
constexpr uint32_t kSfxGroupPair = 0x180;
constexpr uint32_t kSfxGroupFixedAlt = 0x100;
constexpr uint32_t kSfxGroupFixed = 0x200;
constexpr uint32_t kSfxGroupPrivate = 0xFF000;
constexpr uint32_t kSfxGroupRoom = 0xF00000;
// The fixed voice (9), where an effect is not restarted while it plays.
constexpr uint32_t kSfxFixedMask = 512;

// The next mask of each group's rotation.
struct SfxVoiceRotation {
    uint32_t single;   // voice 0: always 1
    uint32_t system;   // 2 .. 64
    uint32_t pair;     // 128, 256
    uint32_t fixed;    // 512
    uint32_t priv;     // 0x1000 .. 0x80000
    uint32_t room;     // 0x100000 .. 0x800000
};
static_assert(sizeof(SfxVoiceRotation) == 24);
extern SfxVoiceRotation g_SfxVoiceRotation;
void ResetSfxVoiceRotation();

// The sound error hook's code for a voice group the tables and the resolution do not know.
constexpr int32_t kSoundErrorUnknownGroup = 149;

int32_t PlaySfxOnVoices(uint32_t group, int32_t id, uint32_t pan, uint32_t volume);
int32_t PlaySfx(uint32_t group, int32_t id);
int32_t PlaySystemSfx4();
int32_t PlaySystemSfx5();
int32_t PlaySystemSfx6();
int32_t PlaySystemSfx7();
int32_t PlaySystemSfx10();
int32_t PlaySystemSfxOnVoice0(uint32_t id);
int32_t PlaySystemSfxUnlessPlaying(uint32_t id, uint32_t mask, uint32_t pan, uint32_t volume);
int32_t PlaySfxDataUnlessPlaying(const ByteSpan& data, uint32_t mask, uint32_t pan, uint32_t volume);

uint32_t GetActiveSfxVoiceMasks();
// The source of the first active effect channel (voice 12 up) started with exactly
// this mask; none for mask 0 or when none matches.
std::optional<uint64_t> GetSfxSourceOnMask(uint32_t mask);
// Sources are told apart by type: a system id's flag word, or effect data's byte 9.
bool GetSfxRotationFlag(uint32_t systemId);
bool GetSfxRotationFlag(const ByteSpan& data);

// ((128 + p) << 16) + v: the pan byte and the volume of an effect at screen x and depth.
uint32_t ComputePositionalSfxParams(int32_t x, int32_t distance);
int32_t PlaySfxAtScreenPoint(uint32_t group, int32_t id, int32_t x, int32_t distance);
int32_t PlaySfxAtPosition(uint32_t group, int32_t id, const Render::ShortVector& position);

// A banked effect: none (a system id), its data, or a failure.
struct BankedSfx {
    enum Kind { kNone, kData, kFailed } kind = kNone;
    ByteSpan data;
};
BankedSfx ResolveBankedSfx(uint32_t group, int32_t id);
int32_t SlideBankedSfxVolume(uint32_t group, int32_t id, int32_t volume, int32_t ticks);
int32_t SlideBankedSfxPitch(uint32_t group, int32_t id, int32_t offset, int32_t ticks);
int32_t SlideBankedSfxPan(uint32_t group, int32_t id, int32_t pan, int32_t ticks);
int32_t StopBankedSfx(uint32_t group, int32_t id);
int32_t StopAllSfx();

// Sound tables held by the caller's data.
int32_t PlaySoundTableEntry(uint32_t group, const ByteSpan& table, uint32_t index, uint32_t pan, uint32_t volume);
int32_t PlaySoundTableEntryDefault(uint32_t group, const ByteSpan& table, uint32_t index);
int32_t PlaySoundTableEntryAt(uint32_t group, const ByteSpan& table, uint32_t index, int32_t screen,
                              int32_t distance);
int32_t PlaySoundTableEntryAtPosition(uint32_t group, const ByteSpan& table, uint32_t index,
                                      const Render::ShortVector& position);
int32_t StopSoundTableEntry(uint32_t group, const ByteSpan& table, uint32_t index);
int32_t SlideSoundTableEntryVolume(uint32_t group, const ByteSpan& table, uint32_t index, int32_t volume,
                                   int32_t ticks);

// The effect `index` of a bank or table, inside its data: from its offset to the end.
// Empty (logged) when the count or the offset does not fit.
ByteSpan SoundTableEffect(const ByteSpan& table, int32_t index, const char* what);

}  // namespace OV::Audio
