#pragma once
// OV.Launcher's start-up: the command line, the one-launcher-per-state-folder lock, the
// undo of an interrupted self-update, the settings (with the offer to reset damaged
// ones) and the mode: --self-check, --verify-only, --prepare-only or the window.

#include "core/Result.h"
#include "launcher/Prepare.h"
#include "launcher/Settings.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace OV::Launcher {

// What start-up takes from the platform; main() fills it with the real services.
struct StartupEnvironment {
    std::filesystem::path gameFolder;  // the folder of the launcher's own executable
    std::function<Core::Result<std::filesystem::path>()> userDataDirectory;
    std::function<void(const std::string& text)> showError;  // error message box
    std::function<bool(const std::string& title, const std::string& text)> askYesNo;  // warning, Yes/No
    std::function<int(const Settings& settings, const std::filesystem::path& game, const std::filesystem::path& state)>
        runWindow;
    std::FILE* out = stdout;
    std::FILE* err = stderr;
};

// arguments[0] is the program path and is never parsed. Returns the exit code.
int RunLauncher(const std::vector<std::string>& arguments, const StartupEnvironment& environment);

// The program: crash handlers, the log's console copy limited to warnings and errors
// (standard output carries the console modes' own lines), the platform's services, and
// RunLauncher over the command line.
int LauncherMain(int argc, char** argv, const std::filesystem::path& gameFolder);

// The window mode of a build without a window: names the console modes, exit code 1.
int RunWithoutWindow(std::FILE* err);

// --help: the options, one a line.
std::string LauncherHelpText();

// --prepare-only's progress lines. A step that reports a percent (the same text again
// and again) shows it: on a terminal on one line, rewritten in place; elsewhere (a log)
// at every quarter. Other steps print their text on a line of their own.
class ConsoleProgress {
public:
    ConsoleProgress(std::FILE* out, bool terminal) : out_(out), terminal_(terminal) {}
    ConsoleProgress(const ConsoleProgress&) = delete;
    ConsoleProgress& operator=(const ConsoleProgress&) = delete;
    ~ConsoleProgress() { Finish(); }
    void Show(const ProgressUpdate& update);
    // Ends a line left open on a terminal.
    void Finish();

private:
    std::FILE* out_;
    bool terminal_;
    std::string text_;
    bool lineOpen_ = false;
    int32_t shownPercent_ = -1;
};

// --finish-update's value read as the standard string-to-unsigned-long conversion with
// a 32-bit result does: leading blanks and a sign accepted, trailing text ignored.
// Throws std::invalid_argument("invalid stoul argument") or
// std::out_of_range("stoul argument out of range").
uint32_t ParseProcessId(const std::string& text);

enum class ProcessWait { Ended, NotFound, TimedOut };
// Waits for the process to end (pidfd), at most timeoutMs.
ProcessWait WaitForProcessExit(uint32_t pid, int timeoutMs);

// One launcher per state folder: an exclusive flock on <state>/launcher.lock, opened
// close-on-exec so that no child holds it on. Released when the object goes.
class InstanceLock {
public:
    // "The launcher is already open." while another holder lives;
    // "Cannot initialize launcher lock." when the file cannot be opened or locked.
    static Core::Result<InstanceLock> Take(const std::filesystem::path& stateFolder);
    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&&) = delete;
    ~InstanceLock();

private:
    explicit InstanceLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace OV::Launcher
