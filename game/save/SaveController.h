#pragma once
// The save controller: one save, load or item-container request at a time, polled once
// a frame by the save screens. It lists the 100 slot files three at a time with a
// summary of each, lets the player pick and confirm one, reads it again to make sure it
// has not changed, and then stores the live game, stages a load or opens the slot's
// item container.

#include "game/save/SaveFiles.h"
#include "game/save/SaveSummary.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

namespace OV::Game::Save {

enum SaveRequestState : int32_t {
    kSaveIdle = 0,
    kSaveReadingFiles = 1,
    kSaveSelectingFile = 2,
    kSaveConfirming = 3,
    kSaveExecuting = 4,
    kSaveShowingResult = 5,
};

inline constexpr int32_t kSaveSlots = 100;
inline constexpr uint32_t kPadCircle = 0x20, kPadCross = 0x40, kPadUp = 0x1000, kPadDown = 0x4000;

struct SlotCacheEntry {
    SlotLoadResult record;
    SaveSummary summary;
};

struct NativeSlotCache {
    int32_t state;
    uint8_t fromTitle, isSave, containerTransaction, endingClear, container;
    uint8_t confirmChoice, pageLoaded;
    int32_t firstSlot;  // 0..97
    int32_t cursorRow;  // 0..2
    int32_t result;
    std::array<SlotLoadResult, 3> page;
    std::array<SaveSummary, 3> summaries;
    std::array<std::unique_ptr<SlotCacheEntry>, kSaveSlots> cache;  // lives within one request
};
static_assert(std::tuple_size_v<decltype(NativeSlotCache::cache)> == 100 &&
              std::tuple_size_v<decltype(NativeSlotCache::summaries)> == 3);

extern NativeSlotCache g_NativeSlotCache;
extern int32_t g_LastSelectedSlot;  // places the cursor of the next request
extern uint8_t g_SavedInRequest;    // set when a save has been stored in this request
// Whether the current (or last) request stored a save: the container screen's test
// that its write-back reached the file.
bool HasNativeSaveCommitted();

// Entry points: a non-zero begin starts the request (0), then 0 polls one step:
// 0 running, 1 success, -1 cancelled or ended on a fatal failure.
int32_t PollNativeSave(int32_t begin);  // begin 2: write the selected container back
int32_t PollNativeLoad(int32_t begin);
int32_t PollTitleLoad(int32_t begin);
int32_t PollEndingClearSave(int32_t begin);
int32_t PollContainerRequest(int32_t begin);

int32_t PollSaveRequest(int32_t begin, bool isSave, bool fromTitle, bool container);
void BeginSaveRequest(int32_t begin, bool isSave, bool fromTitle, bool container);
void ReadFiles();
void FinishSaveRequest(std::string_view prompt, std::string_view detail, int32_t result);
void ResetNativeSaveController();
void SetNativeSaveDirectory(const std::filesystem::path& path);
void ShutdownNativeSaves();
SaveRequestView GetSaveRequestView();
// Draws the slot panel while a request of that screen set runs.
void DrawSaveSlotSummary(int32_t fromTitle);

void ResetSaveControllerState();

}  // namespace OV::Game::Save
