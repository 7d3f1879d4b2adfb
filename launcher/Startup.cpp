#include "launcher/Startup.h"

#include "core/CrashHandler.h"
#include "core/Folders.h"
#include "core/Log.h"
#include "core/Process.h"
#include "core/platform/Platform.h"
#include "launcher/UpdateApply.h"
#include "launcher/Verify.h"
#include "launcher/window/App.h"

#include <fmt/format.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>
#include <utility>

namespace OV::Launcher {
namespace fs = std::filesystem;

namespace {

struct LauncherOptions {
    fs::path stateFolder, cue, saves, ffmpeg;
    bool prepareOnly = false;
    bool verifyOnly = false;
};

// Makes a given path absolute against the current folder, as the platform's "absolute".
fs::path AbsoluteOption(const std::string& value) {
    std::error_code error;
    fs::path absolute = fs::absolute(fs::path(value), error);
    if (error) throw fs::filesystem_error("absolute", fs::path(value), error);
    return absolute;
}

LauncherOptions ParseOptions(const std::vector<std::string>& arguments) {
    LauncherOptions options;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        if (name == "--prepare-only") {
            options.prepareOnly = true;
            continue;
        }
        if (name == "--verify-only") {
            options.verifyOnly = true;
            continue;
        }
        if (i + 1 >= arguments.size() || (arguments[i + 1].size() > 1 && arguments[i + 1].starts_with("--")))
            throw std::runtime_error(fmt::format("Missing launcher option value: {} needs a value.", name));
        const std::string& value = arguments[++i];
        if (value.empty())
            throw std::runtime_error(fmt::format("Launcher option paths must not be empty: {} has an empty value.", name));
        if (name == "--finish-update")
            WaitForProcessExit(ParseProcessId(value), 30000);
        else if (name == "--state-dir")
            options.stateFolder = AbsoluteOption(value);
        else if (name == "--cue")
            options.cue = AbsoluteOption(value);
        else if (name == "--save-dir")
            options.saves = AbsoluteOption(value);
        else if (name == "--ffmpeg")
            options.ffmpeg = AbsoluteOption(value);
        else
            throw std::runtime_error(fmt::format("Unknown launcher option {} (OV.Launcher --help lists them).", name));
    }
    return options;
}

uint64_t MillisecondsSinceBoot() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

// A damaged launcher.json: console modes stop; the window offers to put it aside.
// Returns false when the player declines.
bool LoadStartupSettings(const fs::path& stateFolder, bool consoleMode, const StartupEnvironment& environment,
                         Settings& settings) {
    Core::Result<Settings> loaded = LoadSettings(stateFolder);
    if (loaded) {
        settings = std::move(*loaded);
        return true;
    }
    if (consoleMode) throw std::runtime_error(loaded.ErrorText());
    if (!environment.askYesNo("Launcher settings",
                              loaded.ErrorText() + "\nReset launcher settings? Your assets and saves will not be deleted."))
        return false;
    fs::rename(stateFolder / "launcher.json",
               stateFolder / fmt::format("launcher-invalid-{}.json", MillisecondsSinceBoot()));
    Core::Result<Settings> again = LoadSettings(stateFolder);
    if (!again) throw std::runtime_error(again.ErrorText());
    settings = std::move(*again);
    return true;
}

int RunModes(const std::vector<std::string>& arguments, const StartupEnvironment& environment, bool consoleMode,
             const fs::path& userData) {
    const fs::path& game = environment.gameFolder;

    const LauncherOptions options = ParseOptions(arguments);
    if (options.prepareOnly && options.verifyOnly)
        throw std::runtime_error("Choose either --prepare-only or --verify-only.");
    const fs::path state = options.stateFolder.empty() ? userData : options.stateFolder;

    // The lock file lives in the state folder, so the folder must exist first.
    if (Core::Status created = Core::CreateFolders(state, "state folder"); !created)
        throw std::runtime_error(created.ErrorText());
    Core::Result<InstanceLock> lock = InstanceLock::Take(state);
    if (!lock) throw std::runtime_error(lock.ErrorText());

    // A half-applied update is undone before anything else reads the program folder;
    // when the undo fails the launcher does not start on a mixed set of files. Launchers
    // of other state folders share the program folder: its own lock keeps them apart.
    {
        Core::Result<ProgramFolderLock> programLock = ProgramFolderLock::Take(game, kProgramFolderWaitMs);
        if (!programLock) throw std::runtime_error(programLock.ErrorText());
        if (Core::Status pending = CheckPendingUpdate(game); !pending)
            throw std::runtime_error("An interrupted update could not be undone: " + pending.ErrorText());
        CleanUpdateFolders(game);
    }

    Settings settings;
    if (!LoadStartupSettings(state, consoleMode, environment, settings)) return 1;
    if (!options.cue.empty()) settings.cue = options.cue;
    if (!options.saves.empty()) settings.saves = options.saves;
    if (!options.ffmpeg.empty()) settings.ffmpeg = options.ffmpeg;

    if (options.verifyOnly) {
        Core::Result<VerifiedDisc> verified = VerifyDisc(settings.cue, {});
        if (!verified) throw std::runtime_error(verified.ErrorText());
        std::fprintf(environment.out, "Verified USA SLUS-07713\nSHA-256: %s\n", verified->sha256.c_str());
        std::fflush(environment.out);
        return 0;
    }
    if (options.prepareOnly) {
        const int fd = ::fileno(environment.out);
        ConsoleProgress console(environment.out, fd >= 0 && ::isatty(fd) == 1);
        Core::Result<fs::path> prepared = Prepare(
            settings, game, state, [&](const ProgressUpdate& update) { console.Show(update); }, nullptr,
            kFfmpegConsoleHint);
        console.Finish();
        if (!prepared) throw std::runtime_error(prepared.ErrorText());
        return 0;
    }
    return environment.runWindow(settings, game, state);
}

}  // namespace

uint32_t ParseProcessId(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const size_t digits = i;
    uint64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
        if (value > UINT32_MAX) throw std::out_of_range("stoul argument out of range");
    }
    if (i == digits) throw std::invalid_argument("invalid stoul argument");
    // A 32-bit unsigned conversion negates in its own width: "-1" is 4294967295.
    return negative ? static_cast<uint32_t>(0u - static_cast<uint32_t>(value)) : static_cast<uint32_t>(value);
}

ProcessWait WaitForProcessExit(uint32_t pid, int timeoutMs) {
    if (pid == 0 || pid > static_cast<uint32_t>(INT_MAX)) return ProcessWait::NotFound;
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (fd < 0) return ProcessWait::NotFound;
    pollfd entry{fd, POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&entry, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    ::close(fd);
    return ready > 0 ? ProcessWait::Ended : ProcessWait::TimedOut;
}

Core::Result<InstanceLock> InstanceLock::Take(const fs::path& stateFolder) {
    const int fd = ::open((stateFolder / "launcher.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return Core::MakeError("Cannot initialize launcher lock.");
    int locked;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const int error = errno;
        ::close(fd);
        return Core::MakeError(error == EWOULDBLOCK ? "The launcher is already open." : "Cannot initialize launcher lock.");
    }
    return InstanceLock(fd);
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

std::string LauncherHelpText() {
    return "usage: OV.Launcher [options]\n"
           "Without --verify-only or --prepare-only the launcher window opens: choose the disc image,\n"
           "the save folder and FFmpeg, then press Play.\n"
           "  --cue <image>         the disc image (.cue, .chd or .bin), in place of the saved one\n"
           "  --save-dir <folder>   the save folder, in place of the saved one\n"
           "  --ffmpeg <program>    the FFmpeg program, in place of the saved one\n"
           "  --state-dir <folder>  the launcher's settings, lock and prepared assets\n"
           "                        (default: $XDG_DATA_HOME/OV-Kilnbridge/Ostrevane)\n"
           "  --verify-only         verify the disc image in the terminal and print its SHA-256\n"
           "  --prepare-only        verify the disc image and prepare the assets in the terminal\n"
           "  -h, --help            print this help\n";
}

void ConsoleProgress::Show(const ProgressUpdate& update) {
    const bool sameStep = update.text == text_ && update.percent >= 0;
    if (sameStep) {
        if (update.percent == shownPercent_) return;
        if (terminal_) {
            std::fprintf(out_, "\r%s %d%%", update.text.c_str(), update.percent);
            lineOpen_ = true;
        } else if (update.percent / 25 > shownPercent_ / 25) {
            std::fprintf(out_, "%s %d%%\n", update.text.c_str(), update.percent);
        } else {
            return;
        }
        shownPercent_ = update.percent;
        std::fflush(out_);
        return;
    }
    Finish();
    text_ = update.text;
    shownPercent_ = update.percent >= 0 ? update.percent : -1;
    // On a terminal the line stays open for the percents that may follow.
    std::fprintf(out_, terminal_ && update.percent >= 0 ? "%s" : "%s\n", update.text.c_str());
    lineOpen_ = terminal_ && update.percent >= 0;
    std::fflush(out_);
}

void ConsoleProgress::Finish() {
    if (!lineOpen_) return;
    std::fputc('\n', out_);
    std::fflush(out_);
    lineOpen_ = false;
}

int RunWithoutWindow(std::FILE* err) {
    std::fputs(
        "launcher: this build has no launcher window; start it in a console mode:\n"
        "  OV.Launcher --verify-only [--cue <image>] [--state-dir <folder>]\n"
        "      verifies the disc image and prints its SHA-256\n"
        "  OV.Launcher --prepare-only [--cue <image>] [--save-dir <folder>] [--ffmpeg <program>] [--state-dir <folder>]\n"
        "      prepares the game's assets from the disc image\n",
        err);
    std::fflush(err);
    return 1;
}

int RunLauncher(const std::vector<std::string>& arguments, const StartupEnvironment& environment) {
    bool consoleMode = false;
    try {
        Core::Result<fs::path> userData = environment.userDataDirectory();
        if (!userData) throw std::runtime_error(userData.ErrorText());
        for (const std::string& argument : arguments)
            if (argument == "--self-check") return 0;
        for (size_t i = 1; i < arguments.size(); ++i)
            if (arguments[i] == "--help" || arguments[i] == "-h") {
                std::fputs(LauncherHelpText().c_str(), environment.out);
                std::fflush(environment.out);
                return 0;
            }
        for (const std::string& argument : arguments)
            if (argument == "--prepare-only" || argument == "--verify-only") consoleMode = true;
        return RunModes(arguments, environment, consoleMode, *userData);
    } catch (const std::exception& error) {
        if (consoleMode) {
            std::fprintf(environment.err, "launcher: %s\n", error.what());
            std::fflush(environment.err);
        } else {
            environment.showError(error.what());
        }
        // Interrupted, the launcher ends as the signal would have ended it.
        if (const int signal = Core::InterruptSignal(); signal != 0) return Core::kSignalExitBase + signal;
        return 1;
    }
}

int LauncherMain(int argc, char** argv, const fs::path& gameFolder) {
    Core::InstallCrashHandlers();
    // Ctrl-C or SIGTERM during a preparation ends OV.Extract (and its FFmpeg) first.
    Core::EndChildrenOnInterrupt();
    Core::SetConsoleLogLevel(Core::LogLevel::Warn);
    StartupEnvironment environment;
    environment.gameFolder = gameFolder;
    environment.userDataDirectory = [] { return Core::UserDataDirectory(); };
    environment.showError = [](const std::string& text) { Core::ShowErrorMessageBox("Ostrevane Native", text); };
    environment.askYesNo = [](const std::string& title, const std::string& text) {
        return Core::AskYesNoMessageBox(title, text);
    };
    environment.runWindow = [](const Settings& settings, const fs::path& game, const fs::path& state) {
        return App::Run(settings, game, state);
    };
    return RunLauncher(std::vector<std::string>(argv, argv + argc), environment);
}

}  // namespace OV::Launcher
