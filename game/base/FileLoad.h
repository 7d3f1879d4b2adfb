#pragma once
// File-load slots: the 32 slots through which game code asks for disc data and
// polls for it frame by frame, the per-frame service that starts one read at a
// time through the disc drive's request machine, and the synchronous disc read.
//
// A slot moves free -> claimed -> queued -> reading -> done -> free; callers poll
// until the state is done, use the buffer and release the slot.

#include <cstddef>
#include <cstdint>
#include <string>

namespace OV::Game {

enum FileLoadSlotState : uint16_t {
    kFileLoadFree = 0,
    kFileLoadClaimed = 1,
    kFileLoadReading = 2,
    kFileLoadQueued = 3,
    kFileLoadDone = 4,
};

struct FileLoadRequest {
    uint32_t startSector;  // 2,048-byte disc sectors
    uint32_t byteCount;
};
static_assert(sizeof(FileLoadRequest) == 8);

struct FileLoadSlot {
    uint16_t state;
    uint16_t waitCount;  // service passes a queued slot still waits before its read starts
    FileLoadRequest request;
    uint32_t clearedWord;  // cleared when the slot is queued
    void* buffer;
};

inline constexpr size_t kFileLoadSlotCount = 32;
extern FileLoadSlot g_FileLoadSlots[kFileLoadSlotCount];

struct FileLoadQueueCounters {
    uint16_t readsInProgress;
    uint16_t queued;
};
extern FileLoadQueueCounters g_FileLoadQueue;

// Takes the free slot with the lowest index, claims it and stores the request. With
// all 32 slots busy (never in play) it reports error 162 and aborts: handing back a
// busy slot would load the wrong data.
FileLoadSlot* ClaimFileLoadSlot(const FileLoadRequest& request);

// Queues a claimed slot behind the queued ones; returns the new queued count.
uint32_t QueueFileLoad(FileLoadSlot* slot, void* buffer);
// Queues a claimed slot ahead of all queued ones.
void QueueFileLoadFirst(FileLoadSlot* slot, void* buffer);

// The per-frame step, run once by every frame wait: finishes the slot read in the
// previous call, starts the next queued read, and steps the disc request machine.
void ServiceFileLoadSlots();

// Frees a slot from any state; returns its former state with bit 0 cleared (4 done,
// 2 queued or reading, 0 claimed or free). Releasing a queued or reading slot
// reports error 163 and leaves the queue counters as they are.
uint16_t ReleaseFileLoadSlot(FileLoadSlot* slot);

// Frees a slot whose read is no longer wanted, in any state, keeping the queue
// counters right: a queued read is never started, and a read in progress has already
// been performed whole into its buffer (the service reads synchronously).
void CancelFileLoad(FileLoadSlot* slot);

// Every slot free (the last first), both counters cleared.
void ResetFileLoadSlots();

// Reads through the disc request machine and waits frame by frame until the read is
// over. 0 when the machine refused the request or the read failed, else 1.
uint32_t ReadDiscSync(int32_t sector, int32_t byteCount, void* destination);

// The frame wait that ReadDiscSync calls with 0 between its polls (the host's
// WaitFrame, which runs the service). Without one, ReadDiscSync runs the service
// itself once per poll. Returns the previous wait.
using FileLoadFrameWait = int32_t (*)(int32_t);
FileLoadFrameWait SetFileLoadFrameWait(FileLoadFrameWait wait);
// One poll round of a synchronous load: the frame wait with 0, or the service itself.
void WaitFileLoadFrame();

// A failed disc read would leave the game waiting for ever for its data: it is logged
// on "content" with the data file that holds the sector, and the game ends here (an
// error message box, then exit code 1), unless a test seam's hook takes the failure.
void EndGameOnDiscReadFailure(const std::string& message);

// No frame wait: ReadDiscSync runs the service itself.
void ResetFileLoadFrameWait();

}  // namespace OV::Game
