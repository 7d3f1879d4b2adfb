#include "core/Process.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace OV::Core {
namespace {

std::string ErrnoText(int error) { return std::strerror(error); }

// How long an ended child has between SIGTERM and SIGKILL.
constexpr int64_t kGraceMilliseconds = 3000;
// The longest single wait, so that a noted signal is seen soon even when it arrived
// just before the wait began.
constexpr int kLongestPollMilliseconds = 100;

volatile sig_atomic_t g_InterruptSignal = 0;
std::atomic<int> g_ChildrenWaitedFor{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the count");

void OnInterrupt(int signal) {
    if (g_ChildrenWaitedFor.load() == 0) {
        // No child to end: the signal's own action, as without a handler.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    g_InterruptSignal = signal;
}

struct WaitedFor {
    WaitedFor() { ++g_ChildrenWaitedFor; }
    ~WaitedFor() { --g_ChildrenWaitedFor; }
    WaitedFor(const WaitedFor&) = delete;
    WaitedFor& operator=(const WaitedFor&) = delete;
};

int64_t NowMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Waits up to milliseconds (-1: without end) for the child to end, or with
// stopOnInterrupt until a signal is noted; true with its status when it ended.
bool WaitForChild(pid_t pid, int pidfd, int64_t milliseconds, bool stopOnInterrupt, int& status, int& error) {
    const int64_t until = milliseconds < 0 ? -1 : NowMilliseconds() + milliseconds;
    while (true) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return true;
        if (done < 0 && errno != EINTR) {
            error = errno;
            return true;
        }
        int64_t left = until < 0 ? kLongestPollMilliseconds : until - NowMilliseconds();
        if (left <= 0 || (stopOnInterrupt && g_InterruptSignal != 0)) return false;
        left = std::min<int64_t>(left, kLongestPollMilliseconds);
        if (pidfd >= 0) {
            pollfd ready{pidfd, POLLIN, 0};
            ::poll(&ready, 1, static_cast<int>(left));  // a signal ends it early: checked above
        } else {
            const timespec pause{0, static_cast<long>(std::min<int64_t>(left, 10)) * 1000000};
            ::nanosleep(&pause, nullptr);
        }
    }
}

// Ends a child: the signal, then SIGKILL when it is still there after the grace period.
void EndChild(pid_t pid, int pidfd, int signal, int& status) {
    int error = 0;
    ::kill(pid, signal);
    if (WaitForChild(pid, pidfd, kGraceMilliseconds, false, status, error)) return;
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// Closes the descriptor on every path out of RunProcess.
struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

struct SpawnAttributes {
    posix_spawnattr_t attributes;
    bool ready = false;
    ~SpawnAttributes() {
        if (ready) posix_spawnattr_destroy(&attributes);
    }
};

struct SpawnActions {
    posix_spawn_file_actions_t actions;
    bool ready = false;
    ~SpawnActions() {
        if (ready) posix_spawn_file_actions_destroy(&actions);
    }
};

}  // namespace

std::chrono::milliseconds TimeLimitForInput(uint64_t bytes, std::chrono::seconds base, std::chrono::seconds perMebibyte) {
    const uint64_t mebibytes = (bytes + (1u << 20) - 1) >> 20;
    return base + perMebibyte * static_cast<int64_t>(std::min<uint64_t>(mebibytes, 1u << 20));
}

void EndChildrenOnInterrupt() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

int InterruptSignal() { return g_InterruptSignal; }

void ClearInterruptSignal() { g_InterruptSignal = 0; }

Result<int32_t> RunProcess(const std::vector<std::string>& arguments, const std::filesystem::path& outputFile,
                           std::chrono::milliseconds timeLimit) {
    if (arguments.empty() || arguments.front().empty()) return MakeError("process executable is missing");
    const auto interrupted = [&] { return MakeError(fmt::format("{} was ended: interrupted", arguments.front())); };
    if (g_InterruptSignal != 0) return interrupted();

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) {
        if (argument.find('\0') != std::string::npos) return MakeError("process argument contains a null character");
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    SpawnActions spawnActions;
    if (int error = posix_spawn_file_actions_init(&spawnActions.actions); error != 0) return MakeError(ErrnoText(error));
    spawnActions.ready = true;

    // The child starts with no signal blocked and every signal at its default action,
    // whatever the calling thread blocks or the process ignores (threads of some
    // libraries block SIGTERM and SIGINT; network code often ignores SIGPIPE).
    SpawnAttributes spawnAttributes;
    if (int error = posix_spawnattr_init(&spawnAttributes.attributes); error != 0) return MakeError(ErrnoText(error));
    spawnAttributes.ready = true;
    sigset_t noSignals;
    sigemptyset(&noSignals);
    sigset_t allSignals;
    sigfillset(&allSignals);
    if (int error = posix_spawnattr_setsigmask(&spawnAttributes.attributes, &noSignals); error != 0)
        return MakeError(ErrnoText(error));
    if (int error = posix_spawnattr_setsigdefault(&spawnAttributes.attributes, &allSignals); error != 0)
        return MakeError(ErrnoText(error));
    if (int error = posix_spawnattr_setflags(&spawnAttributes.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        error != 0)
        return MakeError(ErrnoText(error));

    FileDescriptor output;
    if (!outputFile.empty()) {
        output.fd = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (output.fd < 0)
            return MakeError(fmt::format("Cannot open process output {}: {}", outputFile.string(), ErrnoText(errno)));
        if (::lseek(output.fd, 0, SEEK_END) < 0)
            return MakeError(fmt::format("Cannot append to process output {}: {}", outputFile.string(), ErrnoText(errno)));
        // dup2 onto the standard streams clears close-on-exec for the copies only.
        if (int error = posix_spawn_file_actions_adddup2(&spawnActions.actions, output.fd, STDOUT_FILENO); error != 0)
            return MakeError(ErrnoText(error));
        if (int error = posix_spawn_file_actions_adddup2(&spawnActions.actions, output.fd, STDERR_FILENO); error != 0)
            return MakeError(ErrnoText(error));
    }

    // Counted before the child exists, so that an interrupt from now on is passed to it.
    WaitedFor waited;
    pid_t pid = -1;
    if (int error = posix_spawnp(&pid, argv[0], &spawnActions.actions, &spawnAttributes.attributes, argv.data(), environ); error != 0)
        return MakeError(fmt::format("Cannot start {}: {}", arguments.front(), ErrnoText(error)));
    FileDescriptor pidfd;
#ifdef SYS_pidfd_open
    pidfd.fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#endif

    int status = 0;
    int waitError = 0;
    const int64_t deadline = timeLimit.count() > 0 ? NowMilliseconds() + timeLimit.count() : -1;
    bool timedOut = false;
    while (true) {
        const int64_t left = deadline < 0 ? -1 : std::max<int64_t>(0, deadline - NowMilliseconds());
        if (WaitForChild(pid, pidfd.fd, left, true, status, waitError)) break;
        if (g_InterruptSignal != 0) {
            EndChild(pid, pidfd.fd, g_InterruptSignal, status);
            break;
        }
        if (deadline >= 0 && NowMilliseconds() >= deadline) {
            timedOut = true;
            EndChild(pid, pidfd.fd, SIGTERM, status);
            break;
        }
    }
    if (waitError != 0)
        return MakeError(fmt::format("Cannot wait for {}: {}", arguments.front(), ErrnoText(waitError)));

    if (output.fd >= 0) {
        int fd = output.fd;
        output.fd = -1;
        if (::close(fd) != 0)
            return MakeError(fmt::format("Cannot finish process output {}: {}", outputFile.string(), ErrnoText(errno)));
    }

    // A child that ended of its own in the meantime was interrupted all the same (a
    // Ctrl-C reaches it too): its exit code is not a result.
    if (g_InterruptSignal != 0) return interrupted();
    if (timedOut)
        return MakeError(fmt::format("{} did not finish within {} s and was ended", arguments.front(),
                                     (timeLimit.count() + 999) / 1000));
    if (WIFEXITED(status)) return static_cast<int32_t>(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return kSignalExitBase + static_cast<int32_t>(WTERMSIG(status));
    return MakeError(fmt::format("{} ended in an unknown state {}", arguments.front(), status));
}

}  // namespace OV::Core
