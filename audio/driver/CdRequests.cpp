/*
 * Holds one disc or XA request in g_CdRequestState and carries it out when StepCdRequests runs.
 * The Request functions only record parameters and a state, so a caller sees the outcome by
 * reading the state after a later step. A data read finishes or fails within a single step, while
 * a track stays in the playing state and is polled on each step. OnXaPlaybackStopped takes XA
 * states back to idle. The sound-data slots are separate and share no state with the requests.
 */
#include "audio/driver/CdRequests.h"

#include "audio/XaPlayback.h"
#include "audio/driver/SoundApi.h"
#include "content/DiscRead.h"
#include "core/console/ConsoleTiming.h"

namespace OV::Audio {

namespace {
constexpr uint16_t kIdleRequestWord = 0x8000;
constexpr uint8_t kXaVolumeIdle = 128;
constexpr CdRequestState kIdleState{kIdleRequestWord, kXaVolumeIdle, 0, 0, 0, 0, nullptr, 0, 0, 0, {0, 0}, 0};

DiscSectorReader g_DiscSectorReader = &Content::ReadDiscSectors;

// Replaces the whole word, so the 0x8000 bit is dropped: idle reads as 0 after a data read but
// 0x8000 after an XA stop. Compare the low byte through GetCdRequestState, not the word.
void SetState(uint8_t state) { g_CdRequestState.requestWord = state; }

void ClearRequestCounters() {
    g_CdRequestState.sectorsDone = 0;
    g_CdRequestState.sectorsDoneCopy = 0;
    g_CdRequestState.retries = 0;
}

// State 4 is not idle, so new requests are refused until InitCdRequests or ResetCdRequests
// restores the idle record.
void Fail() {
    ++g_CdRequestState.failureCount;
    SetState(kCdRequestFailed);
}

// A track that did not start or broke off: counted, and the machine goes back to idle
// through the stop, so later data reads are served (a data read failure keeps state 4).
void FailXa() {
    ++g_CdRequestState.failureCount;
    StopXaPlayback();
}

bool InXaState(uint8_t state) {
    return state == kCdRequestXaStart || state == kCdRequestXaPlaying || state == kCdRequestXaStop;
}
}  // namespace

CdRequestState g_CdRequestState = kIdleState;
ByteSpan g_SoundDataSlots[kSoundDataSlots]{};

DiscSectorReader SetDiscSectorReader(DiscSectorReader reader) {
    DiscSectorReader previous = g_DiscSectorReader;
    g_DiscSectorReader = reader;
    return previous;
}

void ResetDiscSectorReader() { g_DiscSectorReader = &Content::ReadDiscSectors; }

uint8_t GetCdRequestState() { return static_cast<uint8_t>(g_CdRequestState.requestWord & 0xFF); }

bool RequestCdRead(int32_t sector, int32_t byteCount, void* destination) {
    if (byteCount < 0 || GetCdRequestState() != kCdRequestIdle) return false;
    CdRequestState& state = g_CdRequestState;
    state.sector = sector;
    state.byteCount = byteCount;
    state.destination = destination;
    // Rounds up to whole sectors: 2048 bytes give 1, 2049 give 2, 0 gives 0. The 64-bit sum keeps
    // a count near the int32_t maximum from overflowing.
    state.sectorCount = static_cast<int32_t>((int64_t{byteCount} + 2047) >> 11);
    ClearRequestCounters();
    SetState(kCdRequestRead);
    return true;
}

bool RequestXaPlay(int32_t sector, int32_t volume) {
    if (GetCdRequestState() != kCdRequestIdle) return false;
    g_CdRequestState.sector = sector;
    g_CdRequestState.byteCount = volume;
    ClearRequestCounters();
    SetState(kCdRequestXaStart);
    return true;
}

bool RequestXaStop() {
    // A start that is still waiting for its step (state 6) cannot be cancelled here; the call
    // returns false.
    if (GetCdRequestState() != kCdRequestXaPlaying) return false;
    SetState(kCdRequestXaStop);
    return true;
}

void StepCdRequests() {
    CdRequestState& state = g_CdRequestState;
    switch (GetCdRequestState()) {
    case kCdRequestRead:
        // A zero-byte read skips the reader and succeeds, even with no reader installed.
        if (state.byteCount != 0 &&
            (g_DiscSectorReader == nullptr ||
             g_DiscSectorReader(state.sector, static_cast<uint32_t>(state.byteCount), state.destination) == 0)) {
            Fail();
            return;
        }
        state.sectorsDone = state.sectorCount;
        state.sectorsDoneCopy = state.sectorCount;
        SetState(kCdRequestIdle);
        break;
    case kCdRequestXaStart:
        if (!StartXaPlayback(state.sector, state.byteCount)) {
            FailXa();
            return;
        }
        state.xaVolume = 0;
        state.requestWord = kCdRequestXaPlaying;
        break;
    case kCdRequestXaPlaying:
        switch (PollXaPlayback()) {
        case -1: FailXa(); break;
        // A poll of 0 ends the track without raising failureCount, unlike -1.
        case 0: StopXaPlayback(); break;
        default: break;
        }
        break;
    case kCdRequestXaStop: StopXaPlayback(); break;
    default: break;
    }
}

void OnXaPlaybackStopped() {
    CdRequestState& state = g_CdRequestState;
    // Keeps a stop from wiping a pending data read or a failed state.
    if (!InXaState(GetCdRequestState())) return;
    state.requestWord = kIdleRequestWord;
    state.xaVolume = kXaVolumeIdle;
    state.cdVolumeWords[0] = state.cdVolumeWords[1] = 0;
}

int32_t InitCdRequests() {
    StopXaPlayback();
    // The failure count outlives this reset; ResetCdRequests clears it too.
    const int32_t failures = g_CdRequestState.failureCount;
    g_CdRequestState = kIdleState;
    g_CdRequestState.failureCount = failures;
    return Core::WaitVBlank(3);
}

void ResetCdRequests() { g_CdRequestState = kIdleState; }

ByteSpan* SoundDataSlot(int32_t index) {
    if (index < 1 || index > static_cast<int32_t>(kSoundDataSlots)) return nullptr;
    ByteSpan& slot = g_SoundDataSlots[index - 1];
    return slot.begin != nullptr ? &slot : nullptr;
}

int32_t PlaySoundDataSlotWith(int32_t index, int32_t a, int32_t b) {
    const ByteSpan* slot = SoundDataSlot(index);
    // An empty slot or bad index returns 0 before either command is sent.
    if (slot == nullptr) return 0;
    SoundDataCommand229(0, b);
    SoundDataCommand224(*slot, a, 1);
    return 1;
}

int32_t PlaySoundDataSlot(int32_t index) { return PlaySoundDataSlotWith(index, 128, 127); }

int32_t StopSoundData() { return SoundDataCommand226(); }

int32_t RestoreCdVolume() { return SetCdVolume(0x7FFF); }

// Only the spans are cleared; the memory they point to is not released.
void ResetSoundDataSlots() {
    for (ByteSpan& slot : g_SoundDataSlots) slot = {};
}

}  // namespace OV::Audio
