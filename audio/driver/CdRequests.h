#pragma once
// The disc and XA request machine: one request at a time, a data read performed whole
// by the next StepCdRequests through the content store's emulated CD reads, or an XA
// track started, polled and stopped through XA playback. The file-load service steps
// it once per frame.
//
// Beside it the three sound-data slots: sound data loaded into the game heap (slot 3
// is the room and cutscene stream slot), played through the sound-data commands.

#include "audio/driver/DriverRecords.h"

#include <cstddef>
#include <cstdint>

namespace OV::Audio {

enum CdRequestStateValue : uint8_t {
    kCdRequestIdle = 0,
    kCdRequestFailed = 4,
    kCdRequestRead = 5,
    kCdRequestXaStart = 6,
    kCdRequestXaPlaying = 7,
    kCdRequestXaStop = 9,
};

struct CdRequestState {
    uint16_t requestWord;  // the low byte is the state; 0x8000 when idle after a reset or an XA stop
    uint8_t xaVolume;      // 128 while no track plays, 0 while one plays
    uint8_t spare;
    int32_t sector;
    int32_t byteCount;  // of a read; the volume of an XA request
    int32_t sectorCount;  // (byteCount + 2047) >> 11
    void* destination;
    int32_t sectorsDone;
    int32_t sectorsDoneCopy;
    int32_t failureCount;
    int32_t cdVolumeWords[2];  // the CD mix volumes, 0 after an XA stop
    int32_t retries;           // per-request counter, cleared by every new request
};
static_assert(sizeof(CdRequestState) == 48);
static_assert(offsetof(CdRequestState, sector) == 4 && offsetof(CdRequestState, destination) == 16);

extern CdRequestState g_CdRequestState;

// Reads byte count bytes of consecutive 2,048-byte sectors; 1 on success, 0 on failure.
using DiscSectorReader = int32_t (*)(int32_t firstSector, uint32_t byteCount, void* destination);
// Installs the reader the machine reads through (by default the content store's
// emulated CD reads); returns the previous one. Without a reader every read fails.
DiscSectorReader SetDiscSectorReader(DiscSectorReader reader);
void ResetDiscSectorReader();

uint8_t GetCdRequestState();

// False (nothing stored) when the machine is busy or the byte count is negative.
bool RequestCdRead(int32_t sector, int32_t byteCount, void* destination);
// False when the machine is busy.
bool RequestXaPlay(int32_t sector, int32_t volume);
// Only while a track plays: asks for its stop.
bool RequestXaStop();
void StepCdRequests();
// XA playback stopped: an XA state returns to idle.
void OnXaPlaybackStopped();
// Title-session start: XA stopped, the machine idle; then three vertical blanks.
int32_t InitCdRequests();
// Idle machine, every field cleared (tests and the field reset).
void ResetCdRequests();

// ---- sound-data slots ------------------------------------------------------------------

inline constexpr uint32_t kSoundDataSlots = 3;
// Slot k + 1 with its extent; an empty span when the slot is empty.
extern ByteSpan g_SoundDataSlots[kSoundDataSlots];
// The slot's data, or null for an index outside 1..3 or an empty slot.
ByteSpan* SoundDataSlot(int32_t index);

int32_t PlaySoundDataSlotWith(int32_t index, int32_t a, int32_t b);
int32_t PlaySoundDataSlot(int32_t index);
int32_t StopSoundData();
int32_t RestoreCdVolume();

void ResetSoundDataSlots();

}  // namespace OV::Audio
