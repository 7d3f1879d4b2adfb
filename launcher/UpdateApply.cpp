#include "launcher/UpdateApply.h"

#include "core/AtomicFile.h"
#include "launcher/Release.h"
#include "launcher/Settings.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <stdio.h>
#include <strings.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>
#include <thread>
#include <time.h>

namespace OV::Launcher {
namespace fs = std::filesystem;

namespace {

bool IsAbsent(const fs::path& path) {
    std::error_code error;
    fs::file_status status = fs::symlink_status(path, error);
    if (!error) return !fs::exists(status);
    if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory ||
        error == std::errc::filename_too_long)
        return true;
    throw fs::filesystem_error("exists", path, error);
}

uint64_t MonotonicMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

}  // namespace

Core::Result<ProgramFolderLock> ProgramFolderLock::Take(const fs::path& game, int waitMs) {
    const int fd = ::open((game / kProgramFolderLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        if (errno == EACCES || errno == EROFS || errno == EPERM || errno == ENOENT || errno == ENOTDIR)
            return ProgramFolderLock(-1);
        return Core::MakeError("Cannot initialize launcher lock.");
    }
    const uint64_t deadline = MonotonicMilliseconds() + static_cast<uint64_t>(std::max(waitMs, 0));
    while (true) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return ProgramFolderLock(fd);
        const int error = errno;
        if (error == EINTR) continue;
        if (error != EWOULDBLOCK || MonotonicMilliseconds() >= deadline) {
            ::close(fd);
            return Core::MakeError(error == EWOULDBLOCK ? "The launcher is already open."
                                                        : "Cannot initialize launcher lock.");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

ProgramFolderLock::ProgramFolderLock(ProgramFolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
ProgramFolderLock::~ProgramFolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

fs::path UpdateRecordPath(const fs::path& game) { return game / "update-backup" / "update-applying.json"; }

bool IsSafeRelativePath(const fs::path& path) {
    if (path.empty() || path.has_root_name() || path.has_root_directory()) return false;
    const std::string text = path.string();
    if (text.find(':') != std::string::npos || text.front() == '/' || text.front() == '\\') return false;
    bool first = true;
    for (const fs::path& element : path) {
        const std::string name = element.string();
        if (name == "." || name == "..") return false;
        // Any spelling of the prefix: an entry must never reach the update's own folders.
        if (first && name.size() >= 6 && strncasecmp(name.c_str(), "update", 6) == 0) return false;
        first = false;
    }
    return true;
}

namespace {

// One rename with the given renameat2 flags, made durable in both folders, up to 5
// attempts. A folder that cannot be flushed fails the move at once: the file has moved.
Core::Status RenameWithRetries(const fs::path& from, const fs::path& to, unsigned int flags) {
    int lastError = 0;
    for (int attempt = 1; attempt <= 5; ++attempt) {
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags) == 0) {
            Core::Status synced = Core::SyncFolderAt(to.parent_path());
            if (synced && from.parent_path() != to.parent_path()) synced = Core::SyncFolderAt(from.parent_path());
            if (!synced) return Core::MakeError(fmt::format("Cannot move {} ({}).", from.string(), synced.ErrorText()));
            return {};
        }
        lastError = errno;
        if (attempt < 5) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return Core::MakeError(fmt::format("Cannot move {} ({}).", from.string(), std::strerror(lastError)));
}

}  // namespace

Core::Status MoveWithRetries(const fs::path& from, const fs::path& to) {
    std::error_code ignored;
    fs::create_directories(to.parent_path(), ignored);
    return RenameWithRetries(from, to, RENAME_NOREPLACE);
}

namespace {

// Renames over an existing target (one atomic step), made durable, up to 5 attempts.
Core::Status ReplaceWithRetries(const fs::path& from, const fs::path& to) { return RenameWithRetries(from, to, 0); }

// A second name for a file, in a folder that is made durable. False when no link can be
// made; an error when the link's folder cannot be flushed.
Core::Result<bool> LinkDurably(const fs::path& from, const fs::path& to) {
    std::error_code ignored;
    fs::create_directories(to.parent_path(), ignored);
    if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) != 0) return false;
    if (Core::Status synced = Core::SyncFolderAt(to.parent_path()); !synced)
        return Core::MakeError(fmt::format("Cannot move {} ({}).", from.string(), synced.ErrorText()));
    return true;
}

}  // namespace

Core::Status RecoverInterruptedUpdate(const fs::path& game) {
    const char* damaged = "The interrupted update's record is damaged.";
    nlohmann::json record;
    {
        const Core::ReadFileResult read = Core::ReadRegularFile(UpdateRecordPath(game), kMaxJsonFileBytes);
        record = read.outcome == Core::ReadFileOutcome::Ok ? nlohmann::json::parse(read.bytes, nullptr, false)
                                                           : nlohmann::json(nlohmann::json::value_t::discarded);
    }
    if (!record.is_object() || !record.contains("files") || !record["files"].is_array() || !record.contains("added") ||
        !record["added"].is_array())
        return Core::MakeError(damaged);

    std::set<fs::path> added;
    for (const nlohmann::json& entry : record["added"])
        if (entry.is_string()) added.insert(fs::path(entry.get<std::string>()));

    const fs::path backupFolder = game / "update-backup";
    const uint64_t tick = MonotonicMilliseconds();
    int discarded = 0;
    const nlohmann::json& files = record["files"];
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        if (!it->is_string()) return Core::MakeError(damaged);
        const fs::path entry(it->get<std::string>());
        if (!IsSafeRelativePath(entry)) return Core::MakeError(damaged);
        const fs::path backup = backupFolder / entry, target = game / entry;
        const bool hasBackup = !IsAbsent(backup);
        if (!hasBackup && !added.count(entry)) continue;
        // The launcher goes back in one rename over the one in place (see ApplyUpdate).
        if (hasBackup && entry == kLauncherFileName && fs::is_regular_file(fs::symlink_status(target))) {
            if (Core::Status replaced = ReplaceWithRetries(backup, target); !replaced) return replaced;
            continue;
        }
        if (!IsAbsent(target)) {
            fs::path discard = game / "update-discard" / fmt::format("{}-{}", tick, ++discarded);
            if (Core::Status moved = MoveWithRetries(target, discard); !moved) return moved;
        }
        if (hasBackup)
            if (Core::Status moved = MoveWithRetries(backup, target); !moved) return moved;
    }
    std::error_code error;
    fs::remove(UpdateRecordPath(game), error);
    if (!IsAbsent(UpdateRecordPath(game))) return Core::MakeError("Cannot finish restoring the previous version.");
    return {};
}

Core::Status CheckPendingUpdate(const fs::path& game) {
    if (IsAbsent(UpdateRecordPath(game))) return {};
    return RecoverInterruptedUpdate(game);
}

void CleanUpdateFolders(const fs::path& game) {
    if (!IsAbsent(UpdateRecordPath(game))) return;
    std::error_code ignored;
    for (const char* name : {"update-staging", "update-backup", "update-discard", "update.zip"})
        fs::remove_all(game / name, ignored);
}

Core::Status ApplyUpdate(const fs::path& staging, const fs::path& game) {
    Core::Result<ReleaseManifest> incomingManifest = ReadReleaseManifest(staging);
    if (!incomingManifest) return std::move(incomingManifest).TakeError();
    Core::Result<ReleaseManifest> installed = ReadReleaseManifest(game);
    if (!installed) return Core::MakeError("This copy is not a packaged release, so it was not replaced.");
    if (!IsAbsent(UpdateRecordPath(game))) return Core::MakeError("An earlier update has not been restored yet.");

    // Ascending element-wise order, then the launcher, then the version file last.
    std::set<fs::path> touched, incoming{"release.json"};
    for (const ReleaseFile& file : installed->files) touched.insert(file.path);
    for (const ReleaseFile& file : incomingManifest->files) {
        touched.insert(file.path);
        incoming.insert(file.path);
    }
    touched.erase(kLauncherFileName);
    touched.erase("release.json");
    std::vector<fs::path> files(touched.begin(), touched.end());
    files.push_back(kLauncherFileName);
    files.push_back("release.json");

    nlohmann::json addedJson = nlohmann::json::array(), filesJson = nlohmann::json::array();
    for (const fs::path& entry : files) {
        filesJson.push_back(entry.string());
        if (IsAbsent(game / entry)) addedJson.push_back(entry.string());
    }

    const fs::path backupFolder = game / "update-backup";
    std::error_code ignored;
    fs::remove_all(backupFolder, ignored);
    std::error_code createError;
    fs::create_directories(backupFolder, createError);
    if (createError) return Core::MakeError("Cannot write to the game folder.");

    // The record must be on disk before the first file moves.
    Core::Result<Core::OpenFolder> backup = Core::OpenFolderAt(backupFolder);
    if (!backup) return Core::MakeError("Cannot write to the game folder. " + backup.ErrorText());
    const fs::path record = UpdateRecordPath(game);
    Core::DurableWriteOptions keep;
    keep.replace = false;
    if (std::optional<Core::WriteFailure> failed =
            Core::WriteDurably(*backup, record.filename().string(),
                               nlohmann::json{{"added", addedJson}, {"files", filesJson}}.dump(), keep))
        return Core::MakeError(
            fmt::format("Cannot write to the game folder. {}: {}", failed->path.string(), failed->Reason()));

    Core::Status failure;
    for (const fs::path& entry : files) {
        // The launcher is never absent, so that a crash at any instant leaves one that can
        // undo the update: the old one is linked into the backup and the new one renamed
        // over it. Where no link can be made it is moved like every other file.
        const bool present = !IsAbsent(game / entry);
        if (entry == kLauncherFileName && present && incoming.count(entry)) {
            Core::Result<bool> linked = LinkDurably(game / entry, backupFolder / entry);
            if (!linked) {
                failure = std::move(linked).TakeError();
                break;
            }
            if (*linked) {
                if (failure = ReplaceWithRetries(staging / entry, game / entry); !failure) break;
                continue;
            }
        }
        if (present)
            if (failure = MoveWithRetries(game / entry, backupFolder / entry); !failure) break;
        if (incoming.count(entry))
            if (failure = MoveWithRetries(staging / entry, game / entry); !failure) break;
    }
    if (failure) {
        fs::remove(record, ignored);
        if (IsAbsent(record)) return {};
        failure = Core::MakeError("Cannot finish the update.");
    }

    Core::Status recovered = RecoverInterruptedUpdate(game);
    if (recovered) return Core::MakeError(failure.ErrorText() + "\nThe previous version has been restored.");
    return Core::MakeError(failure.ErrorText() +
                           "\nThe previous version could not be fully restored yet. Reopen the launcher to finish "
                           "restoring it. " + recovered.ErrorText());
}

}  // namespace OV::Launcher
