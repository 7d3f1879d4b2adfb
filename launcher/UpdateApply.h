#pragma once
// Replacing the program folder's files with an unpacked update so that a failure at any
// point, a crash or a power loss included, can be undone: a record of what will move is
// written first, every replaced file is moved (never copied) into update-backup (the
// launcher is linked there and the new one renamed over it, so that a launcher is in
// place at every instant), and the record goes only when every move succeeded.

#include "core/Result.h"

#include <filesystem>

namespace OV::Launcher {

// The program's own file name inside the program folder; replaced second to last.
inline constexpr const char* kLauncherFileName = "OV.Launcher";

Core::Status ApplyUpdate(const std::filesystem::path& staging, const std::filesystem::path& game);
Core::Status RecoverInterruptedUpdate(const std::filesystem::path& game);
Core::Status CheckPendingUpdate(const std::filesystem::path& game);
void CleanUpdateFolders(const std::filesystem::path& game);
std::filesystem::path UpdateRecordPath(const std::filesystem::path& game);

// The program folder's lock: an exclusive flock on <game>/update.lock (opened close-on-
// exec), held around update recovery, clean-up and install, so that two launchers with
// different state folders never work on the program folder at once. Released when the
// object goes.
class ProgramFolderLock {
public:
    // Waits up to waitMs for another holder, then "The launcher is already open.";
    // "Cannot initialize launcher lock." when the file cannot be opened or locked. A folder
    // that is missing or that this user may not write is not locked: nothing here can
    // change it either.
    static Core::Result<ProgramFolderLock> Take(const std::filesystem::path& game, int waitMs);
    ProgramFolderLock(ProgramFolderLock&& other) noexcept;
    ProgramFolderLock& operator=(ProgramFolderLock&&) = delete;
    ~ProgramFolderLock();

private:
    explicit ProgramFolderLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

inline constexpr const char* kProgramFolderLockName = "update.lock";
// Recovery and clean-up take milliseconds; an install holds the lock much longer.
inline constexpr int kProgramFolderWaitMs = 3000;

// Relative, no root, no ':', no leading separator, no "." or ".." element, and the
// first element does not begin with "update" in any case (the update's own working files).
bool IsSafeRelativePath(const std::filesystem::path& path);

// Moves without ever replacing an existing target, made durable, up to 5 attempts
// 200 ms apart.
Core::Status MoveWithRetries(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace OV::Launcher
