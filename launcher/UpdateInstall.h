#pragma once
// The update job's body: download, unpack and check the package, prove that the new
// launcher starts, then apply it. The restart into the new launcher is the window's.

#include "core/Result.h"
#include "launcher/LatestRelease.h"
#include "launcher/UpdatePackage.h"

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace OV::Launcher {

// progress may be empty. A failure before the apply step leaves the installed files as
// they were and the update folders removed; a failed apply has been undone, or is undone
// at the next start (its text says which).
Core::Status InstallUpdate(const LatestRelease& release, const std::filesystem::path& game,
                           const UpdateProgress& progress);

// The updated launcher's command line: "<game>/OV.Launcher --finish-update <pid>
// --state-dir <state folder>", every part one argument, the folder exactly as given.
std::vector<std::string> BuildRestartArguments(const std::filesystem::path& game, pid_t oldProcess,
                                               const std::filesystem::path& stateFolder);

// Starts arguments[0] (a path, never looked up on PATH) in a session of its own and does
// not wait for it; the result is its process id.
Core::Result<pid_t> StartDetachedProcess(const std::vector<std::string>& arguments);

// Starts the game folder's launcher to finish the update for this process; the caller
// then ends this process.
Core::Result<pid_t> StartUpdatedLauncher(const std::filesystem::path& game, const std::filesystem::path& stateFolder);

}  // namespace OV::Launcher
