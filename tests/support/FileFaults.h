#pragma once
// Fault seams for the system's file calls, for the failures that running as root hides
// (permissions) or that need a full disk: while a fault object lives, the call on a path
// that begins with its prefix fails with its error.
//   CloseFault: close() really closes but reports EIO, as a file system that loses
//     written bytes at the close would.
//   WriteFault: write() to such a file writes nothing and fails (ENOSPC: a full disk).
//   CreateFault: creating a file or a folder there fails (EACCES: a read-only folder).
// The calls themselves are replaced in the one source file of a test program that
// defines OV_FILE_FAULTS_HERE before including this header.

#include <atomic>
#include <cerrno>
#include <climits>
#include <string>

namespace OV::Test {

struct PathFault {
    std::string prefix;
    int error = 0;
};

inline std::atomic<const std::string*> g_FailedClosePrefix{nullptr};
inline std::atomic<const PathFault*> g_FailedWrite{nullptr};
inline std::atomic<const PathFault*> g_FailedCreate{nullptr};

class CloseFault {
public:
    explicit CloseFault(std::string prefix) : prefix_(std::move(prefix)) { g_FailedClosePrefix = &prefix_; }
    ~CloseFault() { g_FailedClosePrefix = nullptr; }
    CloseFault(const CloseFault&) = delete;
    CloseFault& operator=(const CloseFault&) = delete;

private:
    std::string prefix_;
};

template <std::atomic<const PathFault*>& Slot>
class ScopedPathFault {
public:
    ScopedPathFault(std::string prefix, int error) : fault_{std::move(prefix), error} { Slot = &fault_; }
    ~ScopedPathFault() { Slot = nullptr; }
    ScopedPathFault(const ScopedPathFault&) = delete;
    ScopedPathFault& operator=(const ScopedPathFault&) = delete;

private:
    PathFault fault_;
};

using WriteFault = ScopedPathFault<g_FailedWrite>;
using CreateFault = ScopedPathFault<g_FailedCreate>;

}  // namespace OV::Test

#ifdef OV_FILE_FAULTS_HERE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace OV::Test::Faults {

inline std::string PathOfDescriptor(int fd) {
    char target[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    return length > 0 ? std::string(target, static_cast<size_t>(length)) : std::string();
}

inline std::string PathAt(int folder, const char* path) {
    if (path == nullptr) return {};
    if (path[0] == '/' || folder == AT_FDCWD) {
        if (path[0] == '/') return path;
        char here[PATH_MAX];
        return ::getcwd(here, sizeof here) ? std::string(here) + "/" + path : std::string(path);
    }
    return PathOfDescriptor(folder) + "/" + path;
}

inline bool Matches(const PathFault* fault, const std::string& path) {
    return fault != nullptr && !path.empty() && path.rfind(fault->prefix, 0) == 0;
}

template <typename Real>
Real Next(const char* name) {
    return reinterpret_cast<Real>(dlsym(RTLD_NEXT, name));
}

}  // namespace OV::Test::Faults

// The mode argument of an open that creates, read from the variadic arguments after flags.
#define OV_FAULTS_MODE_ARGUMENT(flags, mode)                          \
    mode_t mode = 0;                                                  \
    if ((flags) & (O_CREAT | __O_TMPFILE)) {                          \
        va_list arguments;                                            \
        va_start(arguments, flags);                                   \
        mode = static_cast<mode_t>(va_arg(arguments, int));           \
        va_end(arguments);                                            \
    }

extern "C" int close(int fd) {
    using namespace OV::Test;
    static const auto real = Faults::Next<int (*)(int)>("close");
    const std::string* prefix = g_FailedClosePrefix.load();
    const bool fail = prefix && Faults::PathOfDescriptor(fd).rfind(*prefix, 0) == 0;
    const int result = real(fd);
    if (!fail) return result;
    errno = EIO;
    return -1;
}

extern "C" ssize_t write(int fd, const void* data, size_t size) {
    using namespace OV::Test;
    static const auto real = Faults::Next<ssize_t (*)(int, const void*, size_t)>("write");
    const PathFault* fault = g_FailedWrite.load();
    if (fault && size > 0 && Faults::Matches(fault, Faults::PathOfDescriptor(fd))) {
        errno = fault->error;
        return -1;
    }
    return real(fd, data, size);
}

extern "C" int openat(int folder, const char* path, int flags, ...) {
    using namespace OV::Test;
    static const auto real = Faults::Next<int (*)(int, const char*, int, ...)>("openat");
    OV_FAULTS_MODE_ARGUMENT(flags, mode);
    if ((flags & O_CREAT) && Faults::Matches(g_FailedCreate.load(), Faults::PathAt(folder, path))) {
        errno = g_FailedCreate.load()->error;
        return -1;
    }
    return real(folder, path, flags, mode);
}

extern "C" int open(const char* path, int flags, ...) {
    OV_FAULTS_MODE_ARGUMENT(flags, mode);
    return openat(AT_FDCWD, path, flags, mode);
}

extern "C" int mkdirat(int folder, const char* path, mode_t mode) {
    using namespace OV::Test;
    static const auto real = Faults::Next<int (*)(int, const char*, mode_t)>("mkdirat");
    if (Faults::Matches(g_FailedCreate.load(), Faults::PathAt(folder, path))) {
        errno = g_FailedCreate.load()->error;
        return -1;
    }
    return real(folder, path, mode);
}

extern "C" int mkdir(const char* path, mode_t mode) { return mkdirat(AT_FDCWD, path, mode); }
#endif
