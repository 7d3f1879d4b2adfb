/*
 * Serves disc reads to game code through a fixed table of slots and one shared disc request
 * machine. A caller claims a slot, queues it with a buffer and polls its state while the service,
 * run once per frame wait, starts reads and marks them done. Order among queued slots is kept by a
 * wait count in each slot, not by a list, and the two global counters tell the service whether
 * slots need attention. ReadDiscSync bypasses the slots but drives the same machine through the
 * same service. A failed data read is reported from the service and by default ends the process.
 */
#include "game/base/FileLoad.h"

#include "content/ContentStore.h"
#include "content/DiscDrive.h"
#include "core/CrashHandler.h"
#include "core/console/ConsoleStubs.h"
#include "core/Log.h"
#include "core/PathText.h"
#include "core/platform/Platform.h"
#include "game/base/TestSeams.h"

#include <cctype>
#include <cstdlib>

namespace OV::Game {

using Content::GetCdRequestState;
using Content::g_CdRequestState;
using Content::kCdRequestFailed;
using Content::kCdRequestIdle;
using Content::kCdRequestRead;
using Content::RequestCdRead;
using Content::StepCdRequests;

FileLoadSlot g_FileLoadSlots[kFileLoadSlotCount] = {};
FileLoadQueueCounters g_FileLoadQueue = {};

namespace {

constexpr int32_t kErrorNoFreeSlot = 162;
constexpr int32_t kErrorReleaseBusySlot = 163;

// Gives an empty string when no store is installed or no entry holds the sector; the report then
// words its message without a file name.
std::string DescribeSectorFromContentStore(uint32_t sector) {
    const Content::ContentStore* store = Content::InstalledContentStore();
    const Content::ContentEntry* entry = store != nullptr ? store->FindBySector(sector) : nullptr;
    return entry != nullptr ? entry->path : std::string();
}

// Null means that WaitFileLoadFrame runs the service directly.
FileLoadFrameWait g_FrameWait = nullptr;

void ReportDiscReadFailure(int64_t sector, int64_t byteCount) {
    const DiscSectorDescriber describe =
        g_TestSeams.discSectorDescriber != nullptr ? g_TestSeams.discSectorDescriber : DescribeSectorFromContentStore;
    // The path comes from files.tsv: it is quoted escaped, in the log and in the message alike.
    const std::string file = Core::EscapeOutsideText(describe(static_cast<uint32_t>(sector)));
    // Why the extracted file could not be read (missing, a folder, a FIFO, short, the system's reason).
    std::string cause = Content::TakeDiscReadFailure();
    Core::LogFormat(Core::LogLevel::Error, "content", "disc read failed: {} (sector {}, {} bytes){}{}",
                    file.empty() ? "no extracted file" : file, sector, byteCount, cause.empty() ? "" : ": ", cause);
    const std::string what =
        file.empty() ? fmt::format("sector {} ({} bytes), which no file of its extracted data holds,", sector, byteCount)
                     : fmt::format("{} (sector {}, {} bytes) from its extracted data", file, sector, byteCount);
    // Capitalised only now, after the log line has used the cause in mid-sentence. The cast to
    // unsigned char matters because toupper is undefined for negative char values.
    if (!cause.empty()) cause[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(cause[0])));
    (g_TestSeams.discReadFailure != nullptr ? g_TestSeams.discReadFailure : EndGameOnDiscReadFailure)(fmt::format(
        "The game could not read {} and cannot go on.\n\n{}{}"
        "The data folder may be incomplete or damaged; prepare the game's files again.",
        what, cause, cause.empty() ? "" : ".\n\n"));
}

// Steps the disc request machine and reports a data read that it failed.
void StepDiscRequests() {
    // State, sector and byte count are taken before the step, so the report describes the request
    // that was being read whatever the step changes. Requiring the read state beforehand also
    // means that a failed state which persists is reported once, not on each later step.
    const bool reading = GetCdRequestState() == kCdRequestRead;
    const int32_t sector = g_CdRequestState.sector;
    const int32_t byteCount = g_CdRequestState.byteCount;
    StepCdRequests();
    if (reading && GetCdRequestState() == kCdRequestFailed) ReportDiscReadFailure(sector, byteCount);
}

// The wait count is passed by value, so callers can hand in the queued counter as it stood before
// the increment below.
void StoreQueued(FileLoadSlot* slot, void* buffer, uint16_t waitCount) {
    slot->state = kFileLoadQueued;
    slot->buffer = buffer;
    slot->clearedWord = 0;
    slot->waitCount = waitCount;
    ++g_FileLoadQueue.queued;
}

}  // namespace

FileLoadSlot* ClaimFileLoadSlot(const FileLoadRequest& request) {
    for (FileLoadSlot& slot : g_FileLoadSlots) {
        if (slot.state != kFileLoadFree) continue;
        // Claiming at once keeps a second claim from getting the same slot before this one is
        // queued.
        slot.state = kFileLoadClaimed;
        slot.request = request;
        return &slot;
    }
    Core::NoOpHook(kErrorNoFreeSlot, 0);
    Core::FatalStopFormat("field", "all {} file-load slots are busy (request of {} bytes at sector {})",
                          kFileLoadSlotCount, request.byteCount, request.startSector);
}

uint32_t QueueFileLoad(FileLoadSlot* slot, void* buffer) {
    // The number already queued becomes the wait count. With two slots waiting, the new one gets 2
    // and the function returns 3.
    StoreQueued(slot, buffer, g_FileLoadQueue.queued);
    return g_FileLoadQueue.queued;
}

void QueueFileLoadFirst(FileLoadSlot* slot, void* buffer) {
    // This must run before the slot itself is queued, or it would raise its own count as well.
    // Slots waiting 0 and 1 become 1 and 2, leaving 0 for the new one.
    for (FileLoadSlot& other : g_FileLoadSlots) {
        if (other.state == kFileLoadQueued) ++other.waitCount;
    }
    StoreQueued(slot, buffer, 0);
}

void ServiceFileLoadSlots() {
    const bool work = g_FileLoadQueue.readsInProgress != 0 || g_FileLoadQueue.queued != 0;
    // An idle machine means that the read started in an earlier pass is over, so a slot still
    // marked reading can be finished. In any other machine state the slots are left alone.
    if (work && GetCdRequestState() == kCdRequestIdle) {
        for (FileLoadSlot& slot : g_FileLoadSlots) {
            if (slot.state == kFileLoadReading) {
                slot.state = kFileLoadDone;
                --g_FileLoadQueue.readsInProgress;
            } else if (slot.state == kFileLoadQueued) {
                // With slots A, B and C waiting 0, 1 and 2, the first pass starts A and lowers the
                // others to 0 and 1; the next pass marks A done and starts B. A slot started here
                // is not visited again in this pass, so it is done in a later one at the earliest.
                if (slot.waitCount > 0) {
                    --slot.waitCount;
                    continue;
                }
                slot.state = kFileLoadReading;
                ++g_FileLoadQueue.readsInProgress;
                --g_FileLoadQueue.queued;
                const auto sector = static_cast<int32_t>(slot.request.startSector);
                const auto byteCount = static_cast<int32_t>(slot.request.byteCount);
                // Refused only for a count beyond 2 GB: the slot would report data it never got.
                if (!RequestCdRead(sector, byteCount, slot.buffer)) {
                    ReportDiscReadFailure(slot.request.startSector, slot.request.byteCount);
                }
            }
        }
    }
    // Runs even when no slot has work, because ReadDiscSync places requests without a slot and
    // depends on this step to advance them.
    StepDiscRequests();
}

uint16_t ReleaseFileLoadSlot(FileLoadSlot* slot) {
    const uint16_t former = slot->state;
    if (former == kFileLoadQueued || former == kFileLoadReading) Core::NoOpHook(kErrorReleaseBusySlot, 0);
    slot->state = kFileLoadFree;
    return static_cast<uint16_t>(former & ~1u);
}

// The counters are unsigned, so the tests for zero keep them from wrapping to 65535. A claimed,
// done or free slot touches neither counter.
void CancelFileLoad(FileLoadSlot* slot) {
    if (slot->state == kFileLoadQueued && g_FileLoadQueue.queued != 0) --g_FileLoadQueue.queued;
    if (slot->state == kFileLoadReading && g_FileLoadQueue.readsInProgress != 0) --g_FileLoadQueue.readsInProgress;
    slot->state = kFileLoadFree;
}

// Only the states and counters are reset. Requests and buffer pointers stay in the slots until
// overwritten, and the disc request machine is not told to stop.
void ResetFileLoadSlots() {
    for (size_t i = kFileLoadSlotCount; i-- > 0;) g_FileLoadSlots[i].state = kFileLoadFree;
    g_FileLoadQueue = {};
}

// The destination must stay valid until this returns. An installed frame wait has to run
// ServiceFileLoadSlots, as WaitFrame does, or the machine would not advance and the loop would not
// end.
uint32_t ReadDiscSync(int32_t sector, int32_t byteCount, void* destination) {
    if (!RequestCdRead(sector, byteCount, destination)) return 0;
    for (;;) {
        const uint8_t state = GetCdRequestState();
        if (state != 1 && state != 2 && state != 3 && state != kCdRequestRead) break;
        WaitFileLoadFrame();
    }
    return GetCdRequestState() == kCdRequestFailed ? 0 : 1;
}

void WaitFileLoadFrame() {
    if (g_FrameWait != nullptr) {
        g_FrameWait(0);
    } else {
        ServiceFileLoadSlots();
    }
}

// Returning the former wait lets a caller install one for a while and put the old one back.
FileLoadFrameWait SetFileLoadFrameWait(FileLoadFrameWait wait) {
    FileLoadFrameWait previous = g_FrameWait;
    g_FrameWait = wait;
    return previous;
}

void EndGameOnDiscReadFailure(const std::string& message) {
    // Logs are flushed first because _Exit runs no destructors or exit handlers and need not flush
    // open streams.
    Core::FlushLogFiles();
    Core::ShowErrorMessageBox("Disc read failed", message);
    // Straight out: the game fiber cannot unwind, and nothing it holds needs saving.
    std::_Exit(1);
}

void ResetFileLoadFrameWait() { g_FrameWait = nullptr; }

}  // namespace OV::Game
