#include "launcher/UpdateInstall.h"

#include "core/Process.h"
#include "launcher/UpdateApply.h"

#include <fmt/format.h>

#include <cstring>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace OV::Launcher {
namespace fs = std::filesystem;

namespace {

struct SpawnAttributes {
    posix_spawnattr_t attributes;
    bool ready = false;
    ~SpawnAttributes() {
        if (ready) posix_spawnattr_destroy(&attributes);
    }
};

// Steps that leave the installed files untouched.
Core::Status PrepareUpdate(const LatestRelease& release, const fs::path& game, const UpdateProgress& progress) {
    const fs::path archive = game / "update.zip", staging = game / "update-staging";
    if (Core::Status downloaded = DownloadUpdatePackage(release, archive, progress); !downloaded) return downloaded;
    if (progress) progress("Unpacking the update...", -1);
    if (Core::Status unpacked = UnpackUpdatePackage(archive, staging); !unpacked) return unpacked;
    if (progress) progress("Checking every file in the update...", -1);
    if (Core::Status checked = CheckUnpackedUpdate(staging, release.tag); !checked) return checked;

    // The self-check answers at once; a new launcher that hangs must not hold the update.
    Core::Result<int32_t> exitCode =
        Core::RunProcess({(staging / kLauncherFileName).string(), "--self-check"}, {}, std::chrono::seconds(60));
    if (!exitCode) return std::move(exitCode).TakeError();
    if (*exitCode != 0) return Core::MakeError("The new launcher did not start correctly.");
    return {};
}

}  // namespace

Core::Status InstallUpdate(const LatestRelease& release, const fs::path& game, const UpdateProgress& progress) {
    if (!release.Installable()) return Core::MakeError("This release has no package to install.");
    Core::Result<ProgramFolderLock> lock = ProgramFolderLock::Take(game, kProgramFolderWaitMs);
    if (!lock) return Core::MakeError(lock.ErrorText() + "\nYour current version was not changed.");
    CleanUpdateFolders(game);
    if (Core::Status prepared = PrepareUpdate(release, game, progress); !prepared) {
        CleanUpdateFolders(game);
        return Core::MakeError(prepared.ErrorText() + "\nYour current version was not changed.");
    }
    if (progress) progress("Installing version " + release.tag + "...", -1);
    Core::Status applied = ApplyUpdate(game / "update-staging", game);
    std::error_code ignored;
    fs::remove(game / "update.zip", ignored);
    return applied;
}

std::vector<std::string> BuildRestartArguments(const fs::path& game, pid_t oldProcess, const fs::path& stateFolder) {
    return {(game / kLauncherFileName).string(), "--finish-update", std::to_string(oldProcess), "--state-dir",
            stateFolder.string()};
}

Core::Result<pid_t> StartDetachedProcess(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments.front().empty()) return Core::MakeError("process executable is missing");
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        if (argument.find('\0') != std::string::npos) return Core::MakeError("process argument contains a null character");
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    SpawnAttributes spawn;
    if (int error = posix_spawnattr_init(&spawn.attributes); error != 0) return Core::MakeError(std::strerror(error));
    spawn.ready = true;
    // A session of its own, and no signal blocked that a worker thread of ours had blocked.
    sigset_t none;
    sigemptyset(&none);
    if (int error = posix_spawnattr_setflags(&spawn.attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK); error != 0)
        return Core::MakeError(std::strerror(error));
    if (int error = posix_spawnattr_setsigmask(&spawn.attributes, &none); error != 0)
        return Core::MakeError(std::strerror(error));

    pid_t pid = -1;
    if (int error = posix_spawn(&pid, argv[0], nullptr, &spawn.attributes, argv.data(), environ); error != 0)
        return Core::MakeError(fmt::format("Cannot start {}: {}", arguments.front(), std::strerror(error)));
    return pid;
}

Core::Result<pid_t> StartUpdatedLauncher(const fs::path& game, const fs::path& stateFolder) {
    return StartDetachedProcess(BuildRestartArguments(game, ::getpid(), stateFolder));
}

}  // namespace OV::Launcher
