#include "content/DiscDrive.h"

#include "content/ContentSeams.h"
#include "content/ContentStore.h"
#include "core/console/ConsoleTiming.h"
#include "core/CrashHandler.h"
#include "core/Log.h"
#include "core/PathText.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <unordered_set>
#include <utility>

namespace OV::Content {

using Core::LogFormat;
using Core::LogLevel;

namespace {

constexpr uint64_t kSectorBytes = 2048;

// Paths of the files that served at least one read; only the log level depends on it.
std::unique_ptr<std::unordered_set<std::string>>& ReadFileSet() {
    static std::unique_ptr<std::unordered_set<std::string>> set;
    if (!set) set = std::make_unique<std::unordered_set<std::string>>();
    return set;
}

// Why the last failed read failed, until it is taken.
std::string g_LastReadFailure;

constexpr uint16_t kIdleRequestWord = 0x8000;
constexpr uint8_t kXaVolumeIdle = 128;
constexpr CdRequestState kIdleState{kIdleRequestWord, kXaVolumeIdle, 0, 0, 0, 0, nullptr, 0, 0, 0, {0, 0}, 0};

const XaOutput* g_XaOutput = nullptr;

void SetState(uint8_t state) { g_CdRequestState.requestWord = state; }

void ClearRequestCounters() {
    g_CdRequestState.sectorsDone = 0;
    g_CdRequestState.sectorsDoneCopy = 0;
    g_CdRequestState.retries = 0;
}

void Fail() {
    ++g_CdRequestState.failureCount;
    SetState(kCdRequestFailed);
}

// Stops the track; the output's stop tells the machine, and without an output nothing plays.
void StopXa() {
    if (g_XaOutput != nullptr) {
        g_XaOutput->stop();
    } else {
        OnXaPlaybackStopped();
    }
}

bool StartXa(int32_t sector, int32_t volume) {
    if (g_XaOutput == nullptr) {
        LogFormat(LogLevel::Error, "content", "XA request refused: no XA output connected (sector {})", sector);
        return false;
    }
    return g_XaOutput->start(sector, volume);
}

int PollXa() { return g_XaOutput != nullptr ? g_XaOutput->poll() : 0; }

// A track that did not start or broke off: counted, and the machine goes back to idle
// through the stop, so later data reads are served (a data read failure keeps state 4).
void FailXa() {
    ++g_CdRequestState.failureCount;
    StopXa();
}

bool InXaState(uint8_t state) {
    return state == kCdRequestXaStart || state == kCdRequestXaPlaying || state == kCdRequestXaStop;
}

}  // namespace

CdRequestState g_CdRequestState = kIdleState;
ContentSeams g_ContentSeams;

void ResetContentSeams() { g_ContentSeams = {}; }

std::string TakeDiscReadFailure() { return std::exchange(g_LastReadFailure, {}); }

void LogDiscRead(std::string_view path, uint32_t sector, uint32_t bytes, std::string_view form, bool firstRead) {
    LogFormat(firstRead ? LogLevel::Info : LogLevel::Debug, "content", "disc read: {} (sector {}, {} bytes, {})", path,
              sector, bytes, form);
}

void DestroyReadFileSet() { ReadFileSet().reset(); }

int32_t ReadDiscSectors(int32_t first, uint32_t count, void* destination) {
    const ContentStore* store = InstalledContentStore();
    if (!store) return 0;
    if (count == 0) return 1;
    uint64_t sector = static_cast<uint32_t>(first);
    uint64_t remaining = count;
    auto* out = static_cast<uint8_t*>(destination);
    while (true) {
        const ContentEntry* entry = sector <= UINT32_MAX ? store->FindBySector(static_cast<uint32_t>(sector)) : nullptr;
        if (!entry) break;
        const uint64_t offset = (sector - entry->sector) * kSectorBytes;
        const uint64_t span = (entry->sector + entry->SectorCount() - sector) * kSectorBytes;
        const uint64_t n = std::min(span, remaining);
        const uint64_t present = std::min<uint64_t>(entry->size > offset ? entry->size - offset : 0, n);
        if (present > 0) {
            if (Core::Status read = store->ReadBytes(*entry, offset, std::span<uint8_t>(out, present)); !read) {
                LogFormat(LogLevel::Error, "content", "read failed: {} at {} ({} bytes): {}", Core::EscapeOutsideText(entry->path), offset, present,
                          read.ErrorText());
                g_LastReadFailure = read.ErrorText();
                return 0;
            }
        }
        std::memset(out + present, 0, n - present);
        const bool firstRead = ReadFileSet()->insert(entry->path).second;
        LogDiscRead(entry->path, static_cast<uint32_t>(sector), static_cast<uint32_t>(n), entry->form, firstRead);
        sector += n / kSectorBytes;
        if (n == remaining) return 1;
        remaining -= n;
        out += n;
    }
    LogFormat(LogLevel::Error, "content", "no extracted file holds sector {} (read of {} bytes at sector {})", sector,
              count, first);
    Core::LogStackTrace("bad disc read");
    std::memset(out, 0, remaining);
    return 0;
}

void ConnectXaOutput(const XaOutput* output) { g_XaOutput = output; }

uint8_t GetCdRequestState() { return static_cast<uint8_t>(g_CdRequestState.requestWord & 0xFF); }

bool RequestCdRead(int32_t sector, int32_t byteCount, void* destination) {
    if (byteCount < 0 || GetCdRequestState() != kCdRequestIdle) return false;
    CdRequestState& state = g_CdRequestState;
    state.sector = sector;
    state.byteCount = byteCount;
    state.destination = destination;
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
    if (GetCdRequestState() != kCdRequestXaPlaying) return false;
    SetState(kCdRequestXaStop);
    return true;
}

void StepCdRequests() {
    CdRequestState& state = g_CdRequestState;
    switch (GetCdRequestState()) {
    case kCdRequestRead: {
        const DiscSectorReader read =
            g_ContentSeams.discSectorReader != nullptr ? g_ContentSeams.discSectorReader : &ReadDiscSectors;
        if (state.byteCount != 0 && read(state.sector, static_cast<uint32_t>(state.byteCount), state.destination) == 0) {
            Fail();
            return;
        }
        state.sectorsDone = state.sectorCount;
        state.sectorsDoneCopy = state.sectorCount;
        SetState(kCdRequestIdle);
        break;
    }
    case kCdRequestXaStart:
        if (!StartXa(state.sector, state.byteCount)) {
            FailXa();
            return;
        }
        state.xaVolume = 0;
        state.requestWord = kCdRequestXaPlaying;
        break;
    case kCdRequestXaPlaying:
        switch (PollXa()) {
        case -1: FailXa(); break;
        case 0: StopXa(); break;
        default: break;
        }
        break;
    case kCdRequestXaStop: StopXa(); break;
    default: break;
    }
}

void OnXaPlaybackStopped() {
    CdRequestState& state = g_CdRequestState;
    if (!InXaState(GetCdRequestState())) return;
    state.requestWord = kIdleRequestWord;
    state.xaVolume = kXaVolumeIdle;
    state.cdVolumeWords[0] = state.cdVolumeWords[1] = 0;
}

int32_t InitCdRequests() {
    StopXa();
    const int32_t failures = g_CdRequestState.failureCount;
    g_CdRequestState = kIdleState;
    g_CdRequestState.failureCount = failures;
    return Core::WaitVBlank(3);
}

void ResetCdRequests() { g_CdRequestState = kIdleState; }

}  // namespace OV::Content
