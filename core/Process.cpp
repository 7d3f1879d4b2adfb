#include "core/Process.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace OV::Core {
namespace {

std::string ErrnoText(int error) { return std::strerror(error); }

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

Result<int32_t> RunProcess(const std::vector<std::string>& arguments, const std::filesystem::path& outputFile) {
    if (arguments.empty() || arguments.front().empty()) return MakeError("process executable is missing");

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

    pid_t pid = -1;
    if (int error = posix_spawnp(&pid, argv[0], &spawnActions.actions, &spawnAttributes.attributes, argv.data(), environ); error != 0)
        return MakeError(fmt::format("Cannot start {}: {}", arguments.front(), ErrnoText(error)));

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return MakeError(fmt::format("Cannot wait for {}: {}", arguments.front(), ErrnoText(errno)));
    }

    if (output.fd >= 0) {
        int fd = output.fd;
        output.fd = -1;
        if (::close(fd) != 0)
            return MakeError(fmt::format("Cannot finish process output {}: {}", outputFile.string(), ErrnoText(errno)));
    }

    if (WIFEXITED(status)) return static_cast<int32_t>(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return kSignalExitBase + static_cast<int32_t>(WTERMSIG(status));
    return MakeError(fmt::format("{} ended in an unknown state {}", arguments.front(), status));
}

}  // namespace OV::Core
