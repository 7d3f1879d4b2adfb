/*
 * Serves one disc read at a time: a request is stored while the machine is idle, and the next step
 * performs it in one call through a replaceable reader.
 */
#include "game/field/FileLoadCdRequests.h"

#include "content/DiscRead.h"

namespace OV::Game {

namespace {
constexpr uint16_t kIdleRequestWord = 0x8000;
DiscSectorReader g_DiscSectorReader = &Content::ReadDiscSectors;

// Writing the whole word also clears the high byte, so 0x8000 appears just after a reset.
void SetState(uint8_t state) { g_CdRequestState.requestWord = state; }
}  // namespace

CdRequestState g_CdRequestState{kIdleRequestWord, 0, 0, nullptr, 0, 0, 0, 0};

DiscSectorReader SetDiscSectorReader(DiscSectorReader reader) {
    DiscSectorReader previous = g_DiscSectorReader;
    g_DiscSectorReader = reader;
    return previous;
}

uint8_t GetCdRequestState() { return static_cast<uint8_t>(g_CdRequestState.requestWord & 0xFF); }

bool RequestCdRead(int32_t sector, int32_t byteCount, void* destination) {
    if (byteCount < 0 || GetCdRequestState() != kCdRequestIdle) return false;
    CdRequestState& state = g_CdRequestState;
    state.sector = sector;
    state.byteCount = byteCount;
    state.destination = destination;
    // The sum is 64-bit so a count near the int32 limit cannot overflow; 2049 bytes give 2
    // sectors.
    state.sectorCount = static_cast<int32_t>((int64_t{byteCount} + 2047) >> 11);
    state.sectorsDone = 0;
    state.sectorsDoneCopy = 0;
    SetState(kCdRequestRead);
    return true;
}

void StepCdRequests() {
    CdRequestState& state = g_CdRequestState;
    if (GetCdRequestState() != kCdRequestRead) return;
    // Zero bytes succeed even with no reader installed.
    if (state.byteCount != 0 &&
        (g_DiscSectorReader == nullptr ||
         g_DiscSectorReader(state.sector, static_cast<uint32_t>(state.byteCount), state.destination) == 0)) {
        ++state.failureCount;
        // New requests are refused in this state until ResetCdRequests makes the machine idle.
        SetState(kCdRequestFailed);
        return;
    }
    state.sectorsDone = state.sectorCount;
    state.sectorsDoneCopy = state.sectorCount;
    SetState(kCdRequestIdle);
}

void ResetCdRequests() { g_CdRequestState = {kIdleRequestWord, 0, 0, nullptr, 0, 0, 0, 0}; }

void ResetDiscSectorReader() { g_DiscSectorReader = &Content::ReadDiscSectors; }

}  // namespace OV::Game
