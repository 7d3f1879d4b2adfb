/*
 * Stores each save slot as a file with a backup beside it and returns only bytes that the caller's
 * validator accepts. A write checks the new bytes, takes the slot's lock, sweeps leftovers, copies
 * a still valid slot file over the backup and then replaces the slot file; these file writes go
 * through a temporary next to the target. A read takes no lock and tries the slot file, then the
 * backup. Failures come back as error values naming the operation and the path. The seams and the
 * temporary counter are shared by the whole process.
 */
#include "game/save/SaveStorage.h"

#include "game/save/SaveFlowReset.h"

#include "core/AtomicFile.h"
#include "core/Log.h"
#include "game/save/Resume.h"
#include "game/save/ResumeStaging.h"

#include <fmt/format.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OV::Game::Save {

using Core::MakeError;
using Core::Result;
using Core::Status;
namespace fs = std::filesystem;

namespace {

// Keeps names distinct when one process makes two temporaries within the same millisecond; without
// it the second exclusive creation could meet the first file.
std::atomic<uint64_t> g_TemporaryCounter{0};
// The callbacks in it are tested before they are called, so an empty one leaves the normal
// behaviour in place.
StorageSeams g_Seams;

void Step(StorageStep step, const fs::path& target) {
    if (g_Seams.onStep) g_Seams.onStep(step, target);
}

std::string SystemMessage(int code) { return std::system_category().message(code); }

// Appends to the whole name and keeps the extension: "slot03.ovsave" with ".bak" becomes
// "slot03.ovsave.bak", where replace_extension would give "slot03.bak".
fs::path WithSuffix(const fs::path& path, std::string_view suffix) {
    fs::path result = path;
    result += std::string(suffix);
    return result;
}

// Used for temporary names only. The monotonic clock does not count from a calendar date, so the
// value must not be stored as a save time. 2 s and 345678901 ns give 2345.
uint64_t TickMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

// A failed close is logged and not retried: on Linux the descriptor is already released, and a
// second close could hit one that another thread has just opened.
void CloseHandle(int fd) {
    if (close(fd) != 0) {
        Core::LogFormat(Core::LogLevel::Warn, "save", "Save handle close failed: {}", errno);
    }
}

// What is at a path, following links.
enum class FileKind { Absent, Regular, NotRegular, Failed };

struct Inspection {
    FileKind kind;
    std::string error;  // for NotRegular and Failed
};

// Because stat follows links, a link to a regular file counts as Regular, and a link whose target
// is gone counts as Absent.
Inspection Inspect(const fs::path& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        // Only a file that truly does not exist is absent; permission, name and I/O
        // failures are errors, so a slot is never taken for empty because it was unreadable.
        if (errno == ENOENT) return {FileKind::Absent, {}};
        return {FileKind::Failed, FormatSystemStorageError("Inspect", path, errno)};
    }
    if (!S_ISREG(info.st_mode)) return {FileKind::NotRegular, FormatStorageError("Inspect", path, "not a regular file")};
    return {FileKind::Regular, {}};
}

}  // namespace

// The size and identity are taken from the path first, and the opened file must then match both
// exactly. The validator runs last, so it never sees a partial read.
Result<std::string> ReadValidatedFile(const fs::path& path, const SaveValidator& validator) {
    if (!validator) return MakeError("Save validator is missing");
    const Inspection inspection = Inspect(path);
    switch (inspection.kind) {
    case FileKind::Absent: return MakeError(FormatStorageError("Read", path, "file is missing"));
    case FileKind::NotRegular:
    case FileKind::Failed: return MakeError(inspection.error);
    case FileKind::Regular: break;
    }
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return MakeError(FormatSystemStorageError("Read", path, errno));
    const uint64_t size = static_cast<uint64_t>(info.st_size);
    // Checked before the buffer is allocated, so a huge file cannot force a huge allocation; an
    // empty file is refused as well.
    if (size == 0 || size > kMaxSaveFileBytes) {
        return MakeError(FormatStorageError("Read", path, "invalid save byte count"));
    }
    // Non-blocking so that a file swapped for a FIFO after the check cannot stall the game.
    if (g_Seams.failReadOpen && g_Seams.failReadOpen(path)) {
        return MakeError(FormatStorageError("Read", path, std::strerror(EACCES)));
    }
    Result<Core::UniqueFd> file = Core::OpenRegularFile(path);
    if (!file) return MakeError(FormatStorageError("Read", path, file.ErrorText()));
    // The descriptor leaves its owner here, so every return between this line and the final
    // CloseHandle has to close it.
    const int fd = file->Release();
    auto changed = [&] { return MakeError(FormatStorageError("Read", path, "incomplete or changed file")); };
    struct stat opened {};
    // A writer may move a new file over the path between stat and open. Device and inode then
    // differ, and the read is refused instead of applying the old file's size to the new file's
    // contents.
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != info.st_dev ||
        opened.st_ino != info.st_ino) {
        CloseHandle(fd);
        return changed();
    }
    std::string bytes(size, '\0');
    size_t done = 0;
    // A single read may return fewer bytes than asked for, so the loop goes on from what is done;
    // 0 means the file ended early and is caught below.
    while (done < size) {
        const ssize_t got = read(fd, bytes.data() + done, size - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            // Saved first, because closing the handle may overwrite errno.
            const int code = errno;
            CloseHandle(fd);
            return MakeError(FormatSystemStorageError("Read", path, code));
        }
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    char extra = 0;
    ssize_t more = 0;
    // Tries for one byte past the expected end to notice growth. For a size of 100, a file that
    // now has 101 bytes gives 1 here and is refused; a read error gives -1 and is refused too.
    do {
        more = read(fd, &extra, 1);
    } while (more < 0 && errno == EINTR);
    CloseHandle(fd);
    if (done != size || more != 0) return changed();
    if (Status accepted = validator(bytes); !accepted) {
        return MakeError(FormatStorageError("Validate", path, accepted.ErrorText()));
    }
    return bytes;
}

namespace {

// The slot's lock: an flock on "<slot>.lock", opened without following links. The
// kernel drops the lock when its holder dies, so a killed writer never blocks the slot;
// a live holder makes the next writer fail at once. The holder removes the file before
// it lets go, and a taker checks that the file it locked is still the one at the path.
class SlotLock {
public:
    static Result<SlotLock> Take(const fs::path& path) {
        // Losing the race with a departing holder is worth another try, but only eight times;
        // after that the slot is reported as busy.
        for (int attempt = 0; attempt < 8; ++attempt) {
            const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0) return MakeError(FormatSystemStorageError("Lock", path, errno));
            // An flock belongs to the open file and not to the process, so a second Take within
            // this same process fails too while the first lock is held.
            if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
                const int code = errno;
                CloseHandle(fd);
                return MakeError(FormatSystemStorageError("Lock", path, code));
            }
            struct stat held {};
            struct stat named {};
            // A lock on a file that is no longer at the path excludes nobody, since the next taker
            // would create and lock a new one. A failing lstat, as when the file is gone, leads to
            // a retry too.
            if (fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
                held.st_ino == named.st_ino) {
                return SlotLock(path, fd);
            }
            CloseHandle(fd);  // the previous holder removed it between our open and our lock
        }
        return MakeError(FormatSystemStorageError("Lock", path, EWOULDBLOCK));
    }

    // The source is left with -1, so its destructor does nothing; otherwise it would remove the
    // lock file that the new owner still relies on.
    SlotLock(SlotLock&& other) noexcept : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}
    SlotLock& operator=(SlotLock&&) = delete;
    ~SlotLock() {
        if (fd_ < 0) return;
        // Must come before the close. If the lock were let go first, another writer could take
        // this file and then have it unlinked, and a third could lock a fresh file at the same
        // path, giving two holders.
        unlink(path_.c_str());
        CloseHandle(fd_);
    }

private:
    SlotLock(fs::path path, int fd) : path_(std::move(path)), fd_(fd) {}
    fs::path path_;
    int fd_ = -1;
};

// "<pid>.<ms>.<counter>.tmp": the tail WriteSaveFileAtomically gives its temporaries.
bool IsTemporaryTail(std::string_view tail) {
    // Strips one number and its dot per round: "812.2345.7.tmp" becomes "2345.7.tmp", "7.tmp" and
    // then "tmp".
    for (int part = 0; part < 3; ++part) {
        size_t digits = 0;
        while (digits < tail.size() && tail[digits] >= '0' && tail[digits] <= '9') ++digits;
        // Refuses a part without digits and a tail that ends inside a number; "12.tmp" fails in
        // the second round, as "tmp" starts with no digit.
        if (digits == 0 || digits == tail.size() || tail[digits] != '.') return false;
        tail.remove_prefix(digits + 1);
    }
    return tail == "tmp";
}

// Removes the temporaries of the slot file and of its backup that writers killed mid-write
// left behind. Only called with the slot's lock held, so no live writer owns one.
void RemoveStaleTemporaries(const fs::path& slot) {
    // A backup's temporary also starts with the slot's prefix, but its tail then begins with "bak"
    // and fails the digit test, so it needs the second prefix. The backup itself and the lock file
    // fail the same test and are kept.
    const std::string slotName = slot.filename().string() + ".";
    const std::string backupName = MakeBackupPath(slot).filename().string() + ".";
    std::error_code ec;
    // The error_code overloads end the sweep quietly when the folder cannot be read; a failed
    // clean-up does not fail the write that asked for it.
    for (fs::directory_iterator it(slot.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::string_view view(name);
        const bool stale = (view.rfind(slotName, 0) == 0 && IsTemporaryTail(view.substr(slotName.size()))) ||
                           (view.rfind(backupName, 0) == 0 && IsTemporaryTail(view.substr(backupName.size())));
        // unlink never follows a link and fails on a folder, so nothing else is touched.
        if (stale && unlink(it->path().c_str()) != 0 && errno != ENOENT) {
            Core::LogFormat(Core::LogLevel::Warn, "save", "{}",
                            FormatSystemStorageError("Remove temporary", it->path(), errno));
        }
    }
}

// Removes the lock files that killed writers left behind: a lock is taken the way a
// writer takes it (so a live holder keeps its file) and removed as a writer removes it.
void RemoveStaleLockFiles(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // "slotNN.ovsave.lock"
        const bool lockName = name.size() == 18 && name.rfind("slot", 0) == 0 && name[4] >= '0' && name[4] <= '9' &&
                              name[5] >= '0' && name[5] <= '9' && name.compare(6, 12, ".ovsave.lock") == 0;
        struct stat info {};
        // The lstat keeps links, folders and other special files out of Take, which would try to
        // open them.
        if (!lockName || lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        (void)SlotLock::Take(it->path());  // released, and the file removed, at once
    }
}

}  // namespace

std::string FormatStorageError(std::string_view operation, const fs::path& path, std::string_view detail) {
    return fmt::format("{} '{}': {}", operation, path.string(), detail);
}

std::string FormatSystemStorageError(std::string_view operation, const fs::path& path, int code) {
    return FormatStorageError(operation, path, SystemMessage(code));
}

// Returns the caller's error with a failed removal added behind it, so the first cause stays in
// front. A temporary that is already gone counts as removed.
std::string RemoveTemporaryFile(const fs::path& temporary, std::string error) {
    int code = 0;
    if (g_Seams.failTemporaryRemoval != nullptr && g_Seams.failTemporaryRemoval(temporary)) {
        code = EACCES;
    } else if (unlink(temporary.c_str()) != 0 && errno != ENOENT) {
        code = errno;
    }
    if (code != 0) error += "; " + FormatSystemStorageError("Remove temporary", temporary, code);
    return error;
}

Result<SaveStorage> OpenSaveStorage(const fs::path& directory) {
    if (directory.empty()) return MakeError("Save directory is missing");
    std::error_code ec;
    fs::path absolute = fs::absolute(directory, ec);
    if (ec) return MakeError(FormatStorageError("Resolve", directory, ec.message()));
    const fs::file_status existing = fs::status(absolute, ec);
    // This first status only decides whether to create the folder. The second one is what reports
    // errors and refuses a path that is something other than a directory.
    if (!fs::exists(existing)) {
        fs::create_directories(absolute, ec);
        if (ec) return MakeError(FormatStorageError("Create", absolute, ec.message()));
    }
    const fs::file_status status = fs::status(absolute, ec);
    if (ec) return MakeError(FormatStorageError("Open", absolute, ec.message()));
    if (!fs::is_directory(status)) return MakeError(FormatStorageError("Open", absolute, "not a directory"));
    // Done once the folder is known to exist. A slot that nobody writes again would otherwise keep
    // the lock file of a killed writer.
    RemoveStaleLockFiles(absolute);
    return SaveStorage{std::move(absolute)};
}

Result<fs::path> MakeSlotPath(const SaveStorage& storage, int32_t slot) {
    // The unsigned comparison covers both ends: -1 turns into 4294967295 and is refused along with
    // numbers that are too high.
    if (static_cast<uint32_t>(slot) >= static_cast<uint32_t>(kSaveSlotCount)) {
        return MakeError(fmt::format("Save slot {} is outside 0..{}", slot, kSaveSlotCount - 1));
    }
    // Two digits, as in "slot03.ovsave"; RemoveStaleLockFiles relies on exactly this length and
    // pattern.
    return storage.directory / fmt::format("slot{:02}.ovsave", slot);
}

fs::path MakeBackupPath(const fs::path& path) { return WithSuffix(path, ".bak"); }

// Absence is an ordinary false, while an unreadable or non-regular path is an error, so callers
// have to handle the two separately.
Result<bool> InspectSaveFile(const fs::path& path) {
    Inspection inspection = Inspect(path);
    switch (inspection.kind) {
    case FileKind::Absent: return false;
    case FileKind::Regular: return true;
    case FileKind::NotRegular:
    case FileKind::Failed: break;
    }
    return MakeError(std::move(inspection.error));
}

Result<bool> InspectSaveSlot(const SaveStorage& storage, int32_t slot) {
    Result<fs::path> path = MakeSlotPath(storage, slot);
    if (!path) return std::move(path).TakeError();
    Result<bool> primary = InspectSaveFile(*path);
    if (!primary) return primary;
    Result<bool> backup = InspectSaveFile(MakeBackupPath(*path));
    if (!backup) return backup;
    // A slot with only a backup counts as used, since ReadSaveSlot can still load it. The contents
    // are not validated here.
    return *primary || *backup;
}

Result<SlotReadResult> ReadSaveSlot(const SaveStorage& storage, int32_t slot, const SaveValidator& validator) {
    Result<fs::path> path = MakeSlotPath(storage, slot);
    if (!path) return std::move(path).TakeError();
    if (!validator) return MakeError("Save validator is missing");
    Result<std::string> primary = ReadValidatedFile(*path, validator);
    if (primary) return SlotReadResult{std::move(*primary), false, {}};
    // Any failure of the slot file (missing, wrong size, unreadable, refused) falls back
    // to the backup; when both fail, both causes are kept.
    Result<std::string> backup = ReadValidatedFile(MakeBackupPath(*path), validator);
    // The reason why the slot file was refused travels with the backup's bytes; WriteSaveSlot puts
    // it into its request for confirmation.
    if (backup) return SlotReadResult{std::move(*backup), true, primary.ErrorText()};
    return MakeError(primary.ErrorText() + "; " + backup.ErrorText());
}

Status WriteSaveSlot(const SaveStorage& storage, int32_t slot, std::string_view bytes,
                     const SaveValidator& validator, int32_t replaceConfirmed) {
    Result<fs::path> slotPath = MakeSlotPath(storage, slot);
    if (!slotPath) return std::move(slotPath).TakeError();
    const fs::path& path = *slotPath;
    if (!validator) return MakeError("Save validator is missing");
    if (bytes.empty() || bytes.size() > kMaxSaveFileBytes) return MakeError("Invalid save byte count");
    // Runs before the lock is taken, so a refused save changes nothing on disk.
    if (Status accepted = validator(bytes); !accepted) {
        return MakeError(FormatStorageError("Validate", path, accepted.ErrorText()));
    }

    // Held by this local until the function returns, so the checks, the backup and the replacement
    // below form one step towards other writers.
    Result<SlotLock> lock = SlotLock::Take(WithSuffix(path, ".lock"));
    if (!lock) return std::move(lock).TakeError();
    RemoveStaleTemporaries(path);

    const fs::path backupPath = MakeBackupPath(path);
    Result<bool> primaryExists = InspectSaveFile(path);
    if (!primaryExists) return std::move(primaryExists).TakeError();
    Result<bool> backupExists = InspectSaveFile(backupPath);
    if (!backupExists) return std::move(backupExists).TakeError();
    if (!*primaryExists && !*backupExists) return WriteSaveFileAtomically(path, bytes, /*replace=*/false);

    Result<SlotReadResult> current = ReadSaveSlot(storage, slot, validator);
    if (!current) return std::move(current).TakeError();  // nothing valid to keep: never overwritten
    if (!current->fromBackup) {
        // The backup is renewed first. If this fails, the slot file is still untouched; if the
        // next write fails, the old save exists in the backup as well.
        if (Status kept = WriteSaveFileAtomically(backupPath, current->bytes, /*replace=*/true); !kept) return kept;
        return WriteSaveFileAtomically(path, bytes, /*replace=*/true);
    }
    // The backup is the only valid copy here, so it is left alone. A slot file that exists but was
    // refused is replaced only when replaceConfirmed is exactly 1; a missing one needs no
    // confirmation.
    if (replaceConfirmed == 1 || !*primaryExists) {
        return WriteSaveFileAtomically(path, bytes, /*replace=*/*primaryExists);
    }
    return MakeError("Confirm replacement of the current save: " + current->primaryError);
}

Status WriteSaveFileAtomically(const fs::path& target, std::string_view bytes, bool replace) {
    // The part after the target's name, for example ".812.2345.7.tmp". IsTemporaryTail recognises
    // this shape, so the two have to change together or leftovers stay behind.
    const std::string suffix = fmt::format(".{}.{}.{}.tmp", static_cast<uint32_t>(getpid()), TickMilliseconds(),
                                           g_TemporaryCounter.fetch_add(1));
    // Placed in the target's own folder, because a rename is atomic only within one file system.
    const fs::path temporary = WithSuffix(target, suffix);
    int code = 0;
    std::optional<Core::OpenFolder> folder = Core::TryOpenFolderAt(target.parent_path(), code);
    if (!folder) return MakeError(FormatSystemStorageError("Create temporary", temporary, code));

    Core::DurableWriteOptions options;
    options.temporarySuffix = suffix;
    options.exclusiveTemporary = true;
    options.replace = replace;
    options.flush = options.flushFolder = g_Seams.flushToDisk;
    if (g_Seams.onStep) {
        options.onProgress = [&target](Core::WriteProgress progress) {
            switch (progress) {
            case Core::WriteProgress::TemporaryCreated: Step(StorageStep::TemporaryCreated, target); break;
            case Core::WriteProgress::HalfWritten: Step(StorageStep::HalfWritten, target); break;
            case Core::WriteProgress::Flushed: Step(StorageStep::Flushed, target); break;
            case Core::WriteProgress::Committed: Step(StorageStep::Committed, target); break;
            }
        };
    }
    // No value means success; otherwise the failure names the step, which decides the message and
    // whether a temporary has to be removed.
    const std::optional<Core::WriteFailure> failed =
        Core::WriteDurably(*folder, target.filename().string(), bytes, options);
    if (!failed) return {};
    // From the write on a temporary may be left: removing it is part of the failure.
    const auto removed = [&temporary](std::string error) {
        return MakeError(RemoveTemporaryFile(temporary, std::move(error)));
    };
    switch (failed->step) {
    case Core::WriteStep::CreateTemporary:
        // No removal here: creation is exclusive, so a file already at this name would not be ours
        // to delete.
        return MakeError(FormatSystemStorageError("Create temporary", temporary, failed->error));
    case Core::WriteStep::Write:
        // An error code of 0 marks a write that fell short without a system error, so there is no
        // system message to quote.
        if (failed->error == 0) return removed(FormatStorageError("Write", temporary, "incomplete write"));
        return removed(FormatSystemStorageError("Write", temporary, failed->error));
    case Core::WriteStep::Flush: return removed(FormatSystemStorageError("Flush", temporary, failed->error));
    case Core::WriteStep::CloseTemporary:
        return removed(FormatSystemStorageError("Close temporary", temporary, failed->error));
    case Core::WriteStep::Commit: return removed(FormatSystemStorageError("Commit", target, failed->error));
    case Core::WriteStep::FlushFolder:
        // The move is durable only once the folder's entry is on disk.
        return MakeError(FormatSystemStorageError("Flush", target.parent_path(), failed->error));
    }
    return {};
}


// Replaces the whole set, so a hook left empty in the argument is switched off.
void SetStorageSeams(const StorageSeams& seams) { g_Seams = seams; }

// Returns the process-wide state to its start values, here and in the resume and save flow code.
// It only touches memory: save files and lock files stay as they are.
void ResetSaveState() {
    ResetResumeState();
    ClearLastResumeError();
    ResetSaveFlowState();
    g_Seams = StorageSeams{};
    g_TemporaryCounter.store(0);
}

}  // namespace OV::Game::Save
