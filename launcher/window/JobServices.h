#pragma once
// The long operations the launcher window's jobs run, as replaceable callables (the
// defaults call the launcher's own operations; tests give their own), and the bodies
// of the worker threads that run them and post their records to the window.

#include "core/Result.h"
#include "launcher/Settings.h"
#include "launcher/window/JobModel.h"
#include "launcher/window/WindowQueue.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace OV::Launcher {

struct JobServices {
    using PercentProgress = std::function<void(int32_t percent)>;
    using StageProgress = std::function<void(const JobProgress&)>;
    using TextProgress = std::function<void(const std::string& text, int32_t percent)>;
    using Path = std::filesystem::path;

    std::function<Core::Status(const Path& image, const PercentProgress&)> verifyDisc;
    // Returns the prepared assets folder; sets the step it is at, so that after a failure
    // (or an exception) the step that failed is known.
    std::function<Core::Result<Path>(const Settings&, const Path& gameFolder, const Path& stateFolder,
                                     const StageProgress&, PrepareStep* step)>
        prepare;
    std::function<std::vector<std::string>(const Path& gameFolder, const Path& assets, const Settings&)> gameCommandLine;
    // Runs a program from an argument vector and waits; output appended to a file when one is given.
    std::function<Core::Result<int32_t>(const std::vector<std::string>&, const Path& outputFile)> runProcess;
    std::function<Core::Result<ReleaseOffer>()> fetchLatestRelease;
    std::function<Core::Status(const ReleaseOffer&, const Path& gameFolder, const TextProgress&)> installUpdate;
    // Starts the freshly installed launcher (it waits for this process to end).
    std::function<Core::Status(const Path& gameFolder, const Path& stateFolder)> startUpdatedLauncher;
    std::function<std::string(const Path& gameFolder)> installedVersion;
    std::function<Path()> findFfmpeg;
    std::function<Core::Status(const Path& stateFolder, const Settings&)> saveSettings;
};

JobServices DefaultJobServices();

// What every worker shares with the window: the queue and the two fixed folders.
struct JobContext {
    std::shared_ptr<WindowQueue> queue;
    std::shared_ptr<const JobServices> services;
    std::filesystem::path gameFolder;
    std::filesystem::path stateFolder;
};

// Posts zero or more JobProgress records, then exactly one JobResult.
void RunLauncherJob(const JobContext& context, const Settings& settings, Job job);
void RunUpdateJob(const JobContext& context, const ReleaseOffer& release);
// Posts exactly one ReleaseCheckResult.
void RunReleaseCheck(const JobContext& context);

// Runs the FFmpeg install script with its output in <state>/ffmpeg-install.log (made
// afresh and exclusively, so that it never writes through a link) and returns the
// outcome the window shows; the file is removed afterwards.
ShellOutcome RunInstallScript(const JobContext& context, const std::filesystem::path& script);
inline constexpr const char* kInstallLogName = "ffmpeg-install.log";

inline constexpr const char* kVerifyProgressText = "Verifying BIN checksum...";
inline constexpr const char* kGameSessionText = "Close the game window to return to the launcher.";

}  // namespace OV::Launcher
