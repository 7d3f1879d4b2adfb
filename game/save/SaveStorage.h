#pragma once
// Slot-file storage: whole save files in one folder, one per slot, with a backup of
// the previous good save and a lock file while a write is under way. It knows nothing
// of what a save holds: every read and write passes the bytes through the caller's
// validator, so only accepted bytes are returned and a slot is only replaced when its
// current content is accounted for. Writes go through a temporary file that is
// flushed, moved over the target and made durable with a flush of the folder, so a
// slot file is at every moment the complete old file or the complete new one.
//
// Self-contained on purpose: the launcher uses it too.

#include "core/Result.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace OV::Game::Save {

inline constexpr int32_t kSaveSlotCount = 100;
inline constexpr uint64_t kMaxSaveFileBytes = 16777216;  // 16 MiB, inclusive

// The opened save folder: an absolute path; holds no open handle.
struct SaveStorage {
    std::filesystem::path directory;
};

// Accepts or rejects a whole file's bytes.
using SaveValidator = std::function<Core::Status(std::string_view bytes)>;

struct SlotReadResult {
    std::string bytes;
    bool fromBackup = false;
    std::string primaryError;  // why the slot file itself was refused, when fromBackup
};

// Creates the folder when missing; removes the lock files that killed writers left there.
Core::Result<SaveStorage> OpenSaveStorage(const std::filesystem::path& directory);
Core::Result<std::filesystem::path> MakeSlotPath(const SaveStorage& storage, int32_t slot);
std::filesystem::path MakeBackupPath(const std::filesystem::path& path);

// True for a regular file, false when nothing exists there; any other failure is an error.
Core::Result<bool> InspectSaveFile(const std::filesystem::path& path);
// True when the slot file or its backup exists.
Core::Result<bool> InspectSaveSlot(const SaveStorage& storage, int32_t slot);

Core::Result<std::string> ReadValidatedFile(const std::filesystem::path& path, const SaveValidator& validator);
// The slot file, or its backup when the slot file fails in any way (missing, wrong
// size, unreadable, refused by the validator).
Core::Result<SlotReadResult> ReadSaveSlot(const SaveStorage& storage, int32_t slot, const SaveValidator& validator);
// Only replaceConfirmed == 1 lets an invalid slot file with a valid backup be replaced.
// Once the slot's lock is held, temporaries that killed writers of this slot left behind
// are removed.
Core::Status WriteSaveSlot(const SaveStorage& storage, int32_t slot, std::string_view bytes,
                           const SaveValidator& validator, int32_t replaceConfirmed);
// Through a temporary beside the target; after a failed write the temporary is removed
// (RemoveTemporaryFile). With replace false an existing target is refused, not replaced.
Core::Status WriteSaveFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                                     bool replace = true);

std::string FormatStorageError(std::string_view operation, const std::filesystem::path& path,
                               std::string_view detail);
std::string FormatSystemStorageError(std::string_view operation, const std::filesystem::path& path, int code);
// Removes a temporary file after a failed write; a failed removal extends the error.
std::string RemoveTemporaryFile(const std::filesystem::path& temporary, std::string error);

// ---- Seams for tests and benchmarks ----

enum class StorageStep { TemporaryCreated, HalfWritten, Flushed, Committed };
// Called at each step of an atomic write with the file being written.
using StorageStepHook = void (*)(StorageStep step, const std::filesystem::path& target);

struct StorageSeams {
    StorageStepHook onStep = nullptr;
    bool flushToDisk = true;  // fsync of files and folder
    // True makes opening that file for reading fail (we run as root, so permissions cannot).
    bool (*failReadOpen)(const std::filesystem::path& file) = nullptr;
    // True makes removing that temporary file fail.
    bool (*failTemporaryRemoval)(const std::filesystem::path& temporary) = nullptr;
};

void SetStorageSeams(const StorageSeams& seams);
// Resets the storage's process-wide state (seams, temporary-file counter).
void ResetSaveState();

}  // namespace OV::Game::Save
