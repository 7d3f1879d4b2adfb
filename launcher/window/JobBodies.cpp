// The launcher operations behind the window's jobs, in one place.

#include "core/Process.h"
#include "extract/FfmpegTools.h"
#include "launcher/GameFiles.h"
#include "launcher/LatestRelease.h"
#include "launcher/Prepare.h"
#include "launcher/Release.h"
#include "launcher/Settings.h"
#include "launcher/UpdateInstall.h"
#include "launcher/Verify.h"
#include "launcher/window/JobServices.h"

namespace OV::Launcher {

// Binds each callable to the real operation. The lambdas capture nothing, so the returned object
// depends on no local state and can outlive this call. Most of them only forward; the ones with a
// declared return type turn a richer result into a plain status.
JobServices DefaultJobServices() {
    JobServices services;
    services.verifyDisc = [](const std::filesystem::path& image, const JobServices::PercentProgress& progress) -> Core::Status {
        Core::Result<VerifiedDisc> disc = VerifyDisc(image, progress);
        // TakeError is called on an rvalue, so the error is moved out of the result, which must
        // not be used afterwards.
        if (!disc.Ok()) return std::move(disc).TakeError();
        return {};  // the VerifiedDisc (and its open handle) is not passed on
    };
    // The step pointer is handed straight through, so Prepare writes into the worker's own
    // variable and the worker can still read it after a failure or an exception.
    services.prepare = [](const Settings& settings, const std::filesystem::path& gameFolder,
                          const std::filesystem::path& stateFolder, const JobServices::StageProgress& progress,
                          PrepareStep* step) { return Prepare(settings, gameFolder, stateFolder, progress, step); };
    services.gameCommandLine = [](const std::filesystem::path& gameFolder, const std::filesystem::path& assets,
                                  const Settings& settings) { return BuildGameCommandLine(gameFolder, assets, settings); };
    // The output path may be empty; the game is started that way, while the install script names a
    // log file.
    services.runProcess = [](const std::vector<std::string>& arguments, const std::filesystem::path& output) {
        return Core::RunProcess(arguments, output);
    };
    services.fetchLatestRelease = [] { return FetchLatestRelease(); };
    services.installUpdate = [](const LatestRelease& release, const std::filesystem::path& gameFolder,
                                const JobServices::TextProgress& progress) {
        return InstallUpdate(release, gameFolder, progress);
    };
    services.startUpdatedLauncher = [](const std::filesystem::path& gameFolder,
                                       const std::filesystem::path& stateFolder) -> Core::Status {
        // Only success or failure matters to the window, so the process id of the started launcher
        // is dropped.
        Core::Result<pid_t> started = StartUpdatedLauncher(gameFolder, stateFolder);
        if (!started.Ok()) return std::move(started).TakeError();
        return {};
    };
    services.installedVersion = [](const std::filesystem::path& gameFolder) { return ReadInstalledVersion(gameFolder); };
    services.findFfmpeg = [] { return Extract::FindFfmpeg(); };
    services.saveSettings = [](const std::filesystem::path& stateFolder, const Settings& settings) {
        return SaveSettings(stateFolder, settings);
    };
    return services;
}

}  // namespace OV::Launcher
