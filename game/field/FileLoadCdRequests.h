#pragma once
// The data reads of the main program's disc request machine: one request at a
// time, started by RequestCdRead and performed whole by the next StepCdRequests
// through the disc sector reader (the emulated CD reads of the content store).
// XA playback requests use the same state byte; this machine serves data reads only.

#include <cstdint>

namespace OV::Game {

enum CdRequestStateValue : uint8_t {
    kCdRequestIdle = 0,
    kCdRequestFailed = 4,
    kCdRequestRead = 5,
    kCdRequestXaStart = 6,
    kCdRequestXaPlaying = 7,
    kCdRequestXaStop = 9,
};

struct CdRequestState {
    uint16_t requestWord;  // the low byte is the state
    int32_t sector;
    int32_t byteCount;
    void* destination;
    int32_t sectorCount;  // (byteCount + 2047) >> 11
    int32_t sectorsDone;
    int32_t sectorsDoneCopy;
    int32_t failureCount;
};

extern CdRequestState g_CdRequestState;

// Reads byte count bytes of consecutive 2,048-byte sectors; 1 on success, 0 on failure.
using DiscSectorReader = int32_t (*)(int32_t firstSector, uint32_t byteCount, void* destination);

// Installs the reader the machine reads through (by default the content store's
// emulated CD reads); returns the previous one. Without a reader every read fails.
DiscSectorReader SetDiscSectorReader(DiscSectorReader reader);
// The content store's reader again.
void ResetDiscSectorReader();

uint8_t GetCdRequestState();

// Stores a data read and enters the read state. False (nothing stored) when the
// machine is busy or the byte count is negative.
bool RequestCdRead(int32_t sector, int32_t byteCount, void* destination);

// The per-frame step: in the read state performs the whole read (none for 0 bytes),
// then returns to idle, or counts a failure and enters the failed state.
void StepCdRequests();

// Idle machine (request word 0x8000), every other field cleared.
void ResetCdRequests();

}  // namespace OV::Game
