/*
 * Runs the save, load and container file screens as a state machine that is advanced by one poll
 * call at a time. A request starts with a nonzero begin, then moves through reading three slots,
 * selecting, confirming and executing, with a result message where one is needed. Its whole state
 * is in g_NativeSlotCache, while the opened container and the staged ending save are in
 * g_NativeSaves. The chosen slot is read again just before it is acted on, so a file that changed
 * behind the screen is neither overwritten nor loaded. Loading only begins a resume here; applying
 * it happens elsewhere.
 */
#include "game/save/SaveController.h"

#include "core/CrashHandler.h"
#include "core/Log.h"
#include "game/base/FileLoad.h"
#include "game/base/InGameState.h"
#include "game/base/OptionSettings.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/base/ScriptFlags.h"
#include "game/base/TestSeams.h"
#include "game/field/Mechanisms.h"
#include "game/save/GameplayCapture.h"
#include "game/save/NativeSaves.h"
#include "game/save/Resume.h"
#include "game/save/ResumeStaging.h"
#include "game/save/SaveDocument.h"
#include "game/save/SaveScreenWindows.h"
#include "game/save/SaveStateBody.h"
#include "game/sound/SfxVoiceGroups.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fmt/format.h>
#include <cstdlib>
#include <limits>

namespace OV::Game::Save {

NativeSlotCache g_NativeSlotCache{};
int32_t g_LastSelectedSlot = 0;
uint8_t g_SavedInRequest = 0;

namespace {

constexpr int32_t kSavingDisabledFlag = 167;
constexpr size_t kContainerMiscOffset = 14336;

// Wall-clock time in units of 100 ns, so 10000 ticks make a millisecond. A test clock, when set,
// must return the same unit.
int64_t NowTicks() {
    if (g_TestSeams.saveClock != nullptr) return g_TestSeams.saveClock();
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
}

// For measuring durations only: the steady clock is not disturbed by changes to the system time,
// but its value is not a date.
uint64_t NowMicros() {
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

void ClearCache() {
    for (auto& entry : g_NativeSlotCache.cache) entry.reset();
}

// Leaves g_LastSelectedSlot and g_SavedInRequest alone, so a new request can still open on the
// slot used last.
void ResetCacheRecord() {
    NativeSlotCache& c = g_NativeSlotCache;
    c.state = kSaveIdle;
    c.fromTitle = c.isSave = c.containerTransaction = c.endingClear = c.container = 0;
    c.confirmChoice = c.pageLoaded = 0;
    c.firstSlot = c.cursorRow = c.result = 0;
    for (SlotLoadResult& row : c.page) row = SlotLoadResult{};
    for (SaveSummary& s : c.summaries) s = EmptySaveSummary();
    ClearCache();
}

// Refers to the page's own copy of the slot, not to the cache entry, so it stays valid when the
// cache is cleared. It changes when the page is refilled or Save replaces the row.
SlotLoadResult& CursorRow() { return g_NativeSlotCache.page[size_t(g_NativeSlotCache.cursorRow)]; }

void PromptForStatus(SlotStatus status) {
    switch (status) {
    case SlotStatus::Empty:
    case SlotStatus::Valid:
        SetSavePromptText("Select a file");
        break;
    case SlotStatus::BackupAvailable:
        SetSavePromptText("Backup available - select to use");
        break;
    default:
        SetSavePromptText("Invalid data - not overwritten");
        break;
    }
}

bool Pressed(uint32_t bits) { return (g_Pads.pressed & bits) != 0; }
bool Repeating(uint32_t bits) { return ((g_Pads.pressed | g_Pads.repeat) & bits) != 0; }

// Sets out to -1 when the player backs out and to 0 otherwise; a choice made here is only reported
// after it has been confirmed and executed.
void PollSelecting(int32_t& out) {
    NativeSlotCache& c = g_NativeSlotCache;
    out = 0;
    if (Pressed(kPadCross)) {
        c.state = kSaveIdle;
        Audio::PlaySystemSfx6();
        out = -1;
        return;
    }
    if (Repeating(kPadUp | kPadDown)) {
        const int32_t s = c.firstSlot + c.cursorRow;
        // Wraps over the 100 slots: up from 0 gives 99 and down from 99 gives 0. Up wins if both
        // directions are active.
        const int32_t slot = Repeating(kPadUp) ? (s + 99) % 100 : (s + 1) % 100;
        const int32_t oldFirst = c.firstSlot;
        // Scrolls just far enough to keep the slot among the three visible rows. From first slot
        // 10, moving to 13 makes the first slot 11 and the row 2; wrapping from 0 to 99 makes them
        // 97 and 2.
        if (slot < c.firstSlot) c.firstSlot = slot;
        else if (slot > c.firstSlot + 2) c.firstSlot = slot - 2;
        c.firstSlot = std::clamp(c.firstSlot, 0, 97);
        c.cursorRow = slot - c.firstSlot;
        if (c.firstSlot == oldFirst) {
            PromptForStatus(CursorRow().status);
        } else if (c.cache[size_t(c.firstSlot)] && c.cache[size_t(c.firstSlot + 1)] &&
                   c.cache[size_t(c.firstSlot + 2)]) {
            // All three slots are cached, so the new page is filled within this poll and the
            // reading message is skipped.
            ReadFiles();
        } else {
            // Hides the old rows until the next poll has read the new ones; otherwise they would
            // be shown under the wrong slot numbers.
            c.pageLoaded = 0;
            c.state = kSaveReadingFiles;
            SetSavePromptText("Reading save files");
        }
        Audio::PlaySystemSfx4();
        return;
    }
    if (Pressed(kPadCircle)) {
        const SlotLoadResult& row = CursorRow();
        const bool load = c.isSave == 0 && c.container == 0;
        // An empty slot is refused only for a load. Saving can fill it, and a container request
        // opens it as an empty container.
        if (row.status == SlotStatus::Invalid || (load && row.status == SlotStatus::Empty)) {
            Audio::PlaySystemSfx7();
            FinishSaveRequest("No usable native save", row.text, 0);
            return;
        }
        if (c.containerTransaction != 0 && row.slot != g_LastSelectedSlot) {
            // The edited container belongs to the file it was opened from: writing it
            // into another file would lose that one's container and duplicate the items.
            Audio::PlaySystemSfx7();
            FinishSaveRequest("Select the container file",
                              fmt::format("container of slot {} cannot be written to slot {}", g_LastSelectedSlot,
                                          row.slot),
                              0);
            return;
        }
        Audio::PlaySystemSfx5();
        // Starts on the declining choice, so pressing Circle twice in a row does not carry out the
        // action.
        c.confirmChoice = 0;
        c.state = kSaveConfirming;
        const SlotStatus s = row.status;
        if (c.container != 0)
            SetSavePromptText(s == SlotStatus::BackupAvailable ? "Use recovered container"
                              : s == SlotStatus::Valid       ? "Open selected container"
                                                             : "Use empty container");
        else if (c.isSave != 0)
            SetSavePromptText(s == SlotStatus::BackupAvailable ? "Replace invalid original" : "Save to selected file");
        else
            SetSavePromptText(s == SlotStatus::BackupAvailable ? "Recover from valid backup" : "Load selected game");
    }
}

void PollConfirming() {
    NativeSlotCache& c = g_NativeSlotCache;
    // Choice 0 goes back and choice 1 proceeds. Going back keeps the page and cache, so nothing is
    // read again.
    if (Pressed(kPadCross) || (Pressed(kPadCircle) && c.confirmChoice == 0)) {
        Audio::PlaySystemSfx6();
        c.state = kSaveSelectingFile;
        PromptForStatus(CursorRow().status);
        return;
    }
    if (Pressed(kPadCircle)) {
        Audio::PlaySystemSfx5();
        // The work waits for the next poll, so the progress text is set before the file access
        // starts.
        c.state = kSaveExecuting;
        SetSavePromptText(c.container != 0 ? "Opening container" : c.isSave != 0 ? "Saving game" : "Loading game");
        return;
    }
    if (Repeating(kPadUp | kPadDown)) {
        c.confirmChoice ^= 1;
        Audio::PlaySystemSfx4();
    }
}

// Stores the live game (or the staged clear-game state) into the row's slot.
void Save(const SlotLoadResult& r) {
    NativeSlotCache& c = g_NativeSlotCache;
    // Finishes with result 0, which returns the player to a freshly read file list once the
    // message is dismissed.
    auto fail = [&](std::string_view error) {
        Audio::PlaySystemSfx7();
        FinishSaveRequest("Save failed - see log", error, 0);
    };
    Core::Result<Files*> files = OpenNativeSaves();
    if (!files) return fail(files.ErrorText());
    const bool endingClear = c.endingClear != 0, transaction = c.containerTransaction != 0;
    if (!endingClear && !g_Session.inGameSessionActive) return fail("No active gameplay checkpoint");
    // A container transaction needs a running game but no save point, and the ending save needs
    // neither, since its state was staged beforehand.
    if (!endingClear && !transaction &&
        (GetSavePointStateAtPlayer() == 0 || GetScriptFlag(kSavingDisabledFlag) != 0))
        return fail("Saving is available only at an enabled save point");
    auto container = std::make_unique<ContainerImage>();
    // Chooses the container to write: the edited one in a transaction, otherwise the one already
    // stored in the target slot. An ordinary save therefore keeps that file's container instead of
    // replacing it, and a slot without a record gets a default one.
    if (transaction) {
        if (g_NativeSaves.containerSelected == 0) return fail("No staged container transaction");
        *container = g_NativeSaves.selectedContainer;
    } else if (r.hasRecord) {
        *container = r.record.body.storage;
    }
    auto state = std::make_unique<SaveState>();
    if (endingClear) {
        if (g_NativeSaves.endingClearStaged == 0) return fail("No staged original ending clear save");
        *state = g_NativeSaves.endingClearState;
        // Zeroes 256 bytes of the carried-over container, from offset 14336, for an ending save
        // only. It must happen before the container is copied into the state and tested for
        // emptiness.
        std::memset(reinterpret_cast<uint8_t*>(container.get()) + kContainerMiscOffset, 0, 64 * 4);
        state->body.storage = *container;
    } else {
        Core::Result<SaveStateBody> captured = CaptureGameplayState(*container);
        if (!captured) return fail(captured.ErrorText());
        state->body = *captured;
        state->body.storage = *container;
    }
    OptionSettings& s = state->body.settings;
    if (ContainerImageIsEmpty(*container)) s.optionFlags |= kOptionContainerEmpty;
    else s.optionFlags &= uint8_t(~kOptionContainerEmpty);
    // Refused before the increment, because a 32-bit counter at its maximum would wrap to 0. The
    // two save counts below stop at 9999 instead, and an ending save does not add to the current
    // game's count.
    if (s.sourceSaveGeneration >= std::numeric_limits<uint32_t>::max())
        return fail("Save generation has reached its limit");
    ++s.sourceSaveGeneration;
    if (s.cumulativeSaves < 9999) ++s.cumulativeSaves;
    if (!endingClear && s.currentGameSaves < 9999) ++s.currentGameSaves;
    // This 64-bit number belongs to the slot's file and is separate from the generation in the
    // settings. A slot without a record is written as generation 1, and one at generation 7
    // becomes 8.
    const uint64_t generation = r.hasRecord ? r.record.generation : 0;
    if (generation == std::numeric_limits<uint64_t>::max())
        return fail("Native file generation has reached its limit");
    state->generation = generation + 1;
    const int64_t ticks = NowTicks();
    // Division truncates towards zero, so -9999 ticks still give 0 ms, while -10000 would give -1
    // and become a huge unsigned time.
    if (ticks <= -10000) return fail("System clock precedes the save epoch");
    state->savedUnixMs = uint64_t(ticks / 10000);
    // Built before the file is written, so a state that cannot be summarised fails without
    // touching the slot.
    Core::Result<SaveSummary> summary = BuildSaveSummary(*state);
    if (!summary) return fail(summary.ErrorText());
    Core::Status stored = (*files)->Store(r.slot, *state, r.status == SlotStatus::BackupAvailable);
    if (!stored) return fail(stored.ErrorText());
    // The live counters follow only after the store has succeeded; a failed save leaves them as
    // they were, and a retry does not count twice. Of the option flags, only the container-empty
    // bit is taken over.
    g_OptionSettings.cumulativeSaves = s.cumulativeSaves;
    g_OptionSettings.currentGameSaves = s.currentGameSaves;
    g_OptionSettings.sourceSaveGeneration = s.sourceSaveGeneration;
    g_OptionSettings.optionFlags =
        uint8_t((g_OptionSettings.optionFlags & ~kOptionContainerEmpty) | (s.optionFlags & kOptionContainerEmpty));
    g_LastSelectedSlot = r.slot;
    g_SavedInRequest = 1;
    const SavedLocation& at = state->body.location;
    Core::LogFormat(Core::LogLevel::Info, "save", "Saved native slot {} generation {} zone {} room {} scene {}", r.slot,
                    state->generation, at.zone, at.room, at.scene);
    const size_t row = size_t(c.cursorRow);
    c.summaries[row] = *summary;
    SlotLoadResult fresh{};
    fresh.slot = r.slot;
    fresh.status = SlotStatus::Valid;
    fresh.record = *state;
    fresh.hasRecord = true;
    // r refers to this same row, so everything needed from it has to be read before this
    // assignment. The updated row and summary let the result screen show the new save.
    c.page[row] = std::move(fresh);
    Audio::PlaySfx(0x7E, 8);
    FinishSaveRequest("Save complete", "", 1);
}

// Reads the slot again, compares it with the row the player confirmed, and only then saves, opens
// the container or begins the load. Sets out to 1 when the request is finished at once and to 0
// when a result message must be dismissed first.
void Execute(int32_t& out) {
    NativeSlotCache& c = g_NativeSlotCache;
    const SlotLoadResult& r = CursorRow();
    const char* kind = c.container != 0 ? "container" : c.isSave != 0 ? "save" : "load";
    Core::LogFormat(Core::LogLevel::Info, "save", "Native {} request: slot={} status={} container={}", kind, r.slot,
                    int32_t(r.status), c.containerTransaction != 0);
    const uint64_t start = NowMicros();
    Core::Result<Files*> files = OpenNativeSaves();
    if (!files) {
        FinishSaveRequest("Cannot open native saves", files.ErrorText(), -1);
        out = 0;
        return;
    }
    Core::Result<SlotLoadResult> fresh = (*files)->LoadSlot(r.slot);
    if (!fresh) {
        FinishSaveRequest("Cannot read native saves", fresh.ErrorText(), 0);
        out = 0;
        return;
    }
    const SlotLoadResult& f = *fresh;
    // The cheap facts are compared first; the full comparison runs only when both reads have a
    // record. Two empty slots therefore match without it.
    bool same = f.status == r.status && f.hasRecord == r.hasRecord;
    if (same && f.hasRecord) {
        const uint64_t compareStart = NowMicros();
        Core::Result<bool> equal = CompareSaveStates(r.record, f.record);
        Core::LogFormat(Core::LogLevel::Debug, "save.perf", "Compare slot={} semantic_us={} valid={}", r.slot,
                        NowMicros() - compareStart, equal.Ok() && *equal);
        if (!equal) {
            FinishSaveRequest("Cannot verify selected save", equal.ErrorText(), 0);
            Core::LogFormat(Core::LogLevel::Debug, "save.perf", "Confirmed slot={} revalidate_us={} valid={}", r.slot,
                            NowMicros() - start, false);
            out = 0;
            return;
        }
        same = *equal;
    }
    Core::LogFormat(Core::LogLevel::Debug, "save.perf", "Confirmed slot={} revalidate_us={} valid={}", r.slot,
                    NowMicros() - start, same);
    if (!same) {
        FinishSaveRequest("File changed - select again",
                          f.text.empty() ? std::string_view("Selected file content or status changed") : f.text, 0);
        out = 0;
        return;
    }
    // Comes before the missing-record test below, which would otherwise report an empty slot as a
    // failed load. The slot is remembered because a later container write is accepted only for
    // that slot.
    if (c.container != 0 && f.status == SlotStatus::Empty) {
        g_NativeSaves.selectedContainer = ContainerImage{};
        g_OptionSettings.optionFlags |= kOptionContainerEmpty;
        g_NativeSaves.containerSelected = 1;
        g_LastSelectedSlot = r.slot;
        c.state = kSaveIdle;
    } else if (c.isSave != 0) {
        Save(r);
    } else if (!f.hasRecord) {
        FinishSaveRequest("Load failed - game unchanged", "Selected file has no document", 0);
    } else if (c.container != 0) {
        g_NativeSaves.selectedContainer = f.record.body.storage;
        g_NativeSaves.containerSelected = 1;
        if (ContainerImageIsEmpty(g_NativeSaves.selectedContainer)) g_OptionSettings.optionFlags |= kOptionContainerEmpty;
        else g_OptionSettings.optionFlags &= uint8_t(~kOptionContainerEmpty);
        g_LastSelectedSlot = r.slot;
        c.state = kSaveIdle;
        Core::LogFormat(Core::LogLevel::Info, "save", "Opened native container in slot {} recovered {}", r.slot,
                        f.status == SlotStatus::BackupAvailable);
    } else {
        const uint64_t prepareStart = NowMicros();
        // On failure the message is shown and the last selected slot stays unchanged; on success
        // the request closes without one.
        Core::Status begun = BeginResume(f.record);
        Core::LogFormat(Core::LogLevel::Debug, "save.perf", "Prepare slot={} total_us={} valid={}", r.slot,
                        NowMicros() - prepareStart, begun.Ok());
        if (begun) {
            Core::LogFormat(Core::LogLevel::Info, "save", "Prepared native slot {} generation {} recovered {}", r.slot,
                            f.record.generation, f.status == SlotStatus::BackupAvailable);
            g_LastSelectedSlot = r.slot;
            c.state = kSaveIdle;
        } else {
            FinishSaveRequest("Load failed - game unchanged", begun.ErrorText(), 0);
        }
    }
    // Save ends in the result state whether it worked or not, so its outcome is returned when the
    // message is dismissed. Container and load requests that succeeded are idle by now and return
    // 1 here.
    out = c.state == kSaveIdle ? 1 : 0;
}

}  // namespace

// Stays true after the request has closed, until the next request begins or
// ResetSaveControllerState runs.
bool HasNativeSaveCommitted() { return g_SavedInRequest != 0; }

void BeginSaveRequest(int32_t begin, bool isSave, bool fromTitle, bool container) {
    NativeSlotCache& c = g_NativeSlotCache;
    ResetCacheRecord();
    c.state = kSaveReadingFiles;
    c.isSave = isSave ? 1 : 0;
    c.fromTitle = fromTitle ? 1 : 0;
    c.container = container ? 1 : 0;
    // A begin value of 2 on a save marks the writing back of an edited container; other nonzero
    // values start an ordinary request.
    c.containerTransaction = isSave && begin == 2 ? 1 : 0;
    const int32_t last = std::clamp(g_LastSelectedSlot, 0, 99);
    // Puts the last slot in the middle row where it can: slot 50 gives first slot 49 and row 1,
    // slot 0 gives 0 and 0, and slot 99 gives 97 and 2.
    c.firstSlot = last >= 99 ? 97 : std::max(last, 1) - 1;
    c.cursorRow = last - c.firstSlot;
    if (fromTitle) ResetTitleSaveScreenState();
    else ResetMenuSaveScreenState();
    SaveScreenSet(fromTitle).pointer = 0;
    g_SavedInRequest = 0;
    SetSavePromptSet(fromTitle ? 1 : 0);
    SetSavePromptText("Reading save files");
    const char* resumeError = Game::GetLastResumeError();
    // Copied so that the text does not depend on the stored error, which is cleared once it has
    // been reported. The request then opens on this message and closes with -1 when it is
    // dismissed.
    const std::string lastError(resumeError != nullptr ? resumeError : "");
    if (!lastError.empty()) {
        FinishSaveRequest("Previous resume failed", lastError, -1);
        Game::ClearLastResumeError();
    }
}

// Fills the three visible rows from the cache, reading only slots not seen since the cache was
// last cleared. If the storage cannot be opened or a slot cannot be read, the request ends with
// -1; a damaged slot that still yields a result just becomes a row with its status.
void ReadFiles() {
    NativeSlotCache& c = g_NativeSlotCache;
    const uint64_t start = NowMicros();
    Core::Result<Files*> files = OpenNativeSaves();
    if (!files) return FinishSaveRequest("Cannot open native saves", files.ErrorText(), -1);
    int32_t hits = 0;
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t slot = c.firstSlot + i;
        std::unique_ptr<SlotCacheEntry>& cached = c.cache[size_t(slot)];
        if (cached) {
            ++hits;
        } else {
            const uint64_t readStart = NowMicros();
            Core::Result<SlotLoadResult> record = (*files)->LoadSlot(slot);
            const uint64_t readUs = NowMicros() - readStart;
            if (!record) return FinishSaveRequest("Cannot read native saves", record.ErrorText(), -1);
            auto entry = std::make_unique<SlotCacheEntry>();
            entry->record = std::move(*record);
            entry->summary = EmptySaveSummary();
            uint64_t summaryUs = 0;
            if (entry->record.hasRecord) {
                const uint64_t summaryStart = NowMicros();
                Core::Result<SaveSummary> summary = BuildSaveSummary(entry->record.record);
                summaryUs = NowMicros() - summaryStart;
                // One slot without a summary keeps the others loadable: its row shows
                // that the summary is unavailable.
                if (summary) entry->summary = *summary;
                else Core::LogFormat(Core::LogLevel::Warn, "save", "Native slot {}: {}", slot, summary.ErrorText());
            }
            Core::LogFormat(Core::LogLevel::Debug, "save.perf", "Preview slot={} inspect_us={} summary_us={}", slot,
                            readUs, summaryUs);
            if (!entry->record.text.empty())
                Core::LogFormat(Core::LogLevel::Warn, "save", "Native slot {}: {}", slot, entry->record.text);
            cached = std::move(entry);
        }
        // The page gets copies, so clearing the cache later leaves the visible rows intact.
        c.page[size_t(i)] = cached->record;
        c.summaries[size_t(i)] = cached->summary;
    }
    c.pageLoaded = 1;
    c.state = kSaveSelectingFile;
    PromptForStatus(CursorRow().status);
    Core::LogFormat(Core::LogLevel::Debug, "save.perf", "ReadFiles first_slot={} cache_hits={} total_us={}",
                    c.firstSlot, hits, NowMicros() - start);
}

// A nonzero begin starts a request; after that, call it with 0 until it returns something else. 0
// means still running, 1 done and -1 cancelled or failed. The other arguments count only at the
// start, since later polls follow the stored request.
int32_t PollSaveRequest(int32_t begin, bool isSave, bool fromTitle, bool container) {
    if (begin != 0) {
        BeginSaveRequest(begin, isSave, fromTitle, container);
        return 0;
    }
    NativeSlotCache& c = g_NativeSlotCache;
    int32_t out = 0;
    switch (c.state) {
    case kSaveReadingFiles:
        ReadFiles();
        return 0;
    case kSaveSelectingFile:
        PollSelecting(out);
        return out;
    case kSaveConfirming:
        PollConfirming();
        return 0;
    case kSaveExecuting:
        Execute(out);
        return out;
    case kSaveShowingResult:
        if (Pressed(kPadCircle | kPadCross)) {
            Audio::PlaySystemSfx6();
            // Result 0 is a failure the player can retry, so the files are read again; 1 and -1
            // close the request and are returned once. Later polls find it idle and return 0.
            c.state = c.result == 0 ? kSaveReadingFiles : kSaveIdle;
            return c.result;
        }
        return 0;
    default:
        return 0;
    }
}

int32_t PollNativeSave(int32_t begin) { return PollSaveRequest(begin, true, false, false); }
int32_t PollNativeLoad(int32_t begin) { return PollSaveRequest(begin, false, false, false); }
int32_t PollTitleLoad(int32_t begin) { return PollSaveRequest(begin, false, true, false); }
int32_t PollContainerRequest(int32_t begin) { return PollSaveRequest(begin, false, false, true); }

int32_t PollEndingClearSave(int32_t begin) {
    if (begin == 0) return PollSaveRequest(0, true, true, false);
    BeginSaveRequest(begin, true, true, false);
    // Set after BeginSaveRequest, which resets the record and would clear it. If nothing was
    // staged, the request goes straight to an error that closes with -1.
    g_NativeSlotCache.endingClear = 1;
    if (g_NativeSaves.endingClearStaged == 0)
        FinishSaveRequest("No ending clear save available", g_NativeSaves.endingClearError, -1);
    return 0;
}

void FinishSaveRequest(std::string_view prompt, std::string_view detail, int32_t result) {
    NativeSlotCache& c = g_NativeSlotCache;
    // Makes a retry read the disk again instead of showing what was cached before the failure or
    // save. The detail text may come from a page row, which this does not destroy.
    ClearCache();
    c.state = kSaveShowingResult;
    c.result = result;
    SetSavePromptText(prompt);
    if (!detail.empty()) Core::LogFormat(Core::LogLevel::Error, "save", "{}: {}", prompt, detail);
}

void ResetNativeSaveController() {
    ResetCacheRecord();
    g_NativeSaves.containerSelected = 0;
    g_NativeSaves.endingClearStaged = 0;
    g_NativeSaves.endingClearError.clear();
    g_LastSelectedSlot = 0;
    // Detaches either screen set from the shared prompt buffer, but leaves help text that points
    // elsewhere.
    for (int32_t set = 0; set < 2; ++set)
        if (SaveScreenSet(set).helpText == g_NativeSaves.prompt.data()) SaveScreenSet(set).helpText = nullptr;
}

void SetNativeSaveDirectory(const std::filesystem::path& path) {
    // A pending resume stops the program here, whereas ShutdownNativeSaves cancels it first. The
    // controller and open storage are then dropped before the new path is set, so no cached slot
    // from the old directory remains.
    if (IsResumePending()) {
        Core::FatalStop("save", "Cannot change save directory during resume");
    }
    ResetNativeSaveController();
    DropNativeSaveStorage();
    ConfigureNativeSaveDirectory(path);
}

void ShutdownNativeSaves() {
    CancelResume();
    ResetNativeSaveController();
    DropNativeSaveStorage();
    ConfigureNativeSaveDirectory(std::nullopt);
}

// Returns an invalid, empty view while idle. The view holds pointers into the live cache record,
// so use it at once and do not keep it across polls. Rows are null until a page is loaded, though
// the three summaries are present from the start.
SaveRequestView GetSaveRequestView() {
    const NativeSlotCache& c = g_NativeSlotCache;
    SaveRequestView v{};
    if (c.state == kSaveIdle) return v;
    v.fromTitle = c.fromTitle;
    v.isSave = c.isSave;
    v.container = c.container;
    v.rows = c.pageLoaded != 0 ? c.page.data() : nullptr;
    v.rowCount = c.pageLoaded != 0 ? 3 : 0;
    v.summaries = c.summaries.data();
    v.summaryCount = 3;
    v.cursorRow = c.cursorRow;
    v.confirming = c.state == kSaveConfirming;
    v.confirmChoice = c.confirmChoice;
    v.valid = true;
    return v;
}

void DrawSaveSlotSummary(int32_t fromTitle) {
    const NativeSlotCache& c = g_NativeSlotCache;
    // Draws only for the screen that owns the request, so the title and menu screens can both call
    // it.
    if (c.state == kSaveIdle || int32_t(c.fromTitle) != (fromTitle != 0 ? 1 : 0)) return;
    DrawSaveSummary(GetSaveRequestView());
}

// Unlike ResetNativeSaveController, this leaves the selected container, the staged ending save and
// the help text alone, but clears the saved mark.
void ResetSaveControllerState() {
    ResetCacheRecord();
    g_LastSelectedSlot = 0;
    g_SavedInRequest = 0;
}

}  // namespace OV::Game::Save
