#pragma once
// A fault seam for the system's close(): while a CloseFault lives, closing a descriptor
// whose file's path begins with the given prefix really closes it but reports EIO, as a
// file system that loses written bytes at the close would. Include this in exactly one
// source file of a test program (it defines close for the whole program).

#include <atomic>
#include <cerrno>
#include <climits>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace OV::Test {

inline std::atomic<const std::string*> g_FailedClosePrefix{nullptr};

class CloseFault {
public:
    explicit CloseFault(std::string prefix) : prefix_(std::move(prefix)) { g_FailedClosePrefix = &prefix_; }
    ~CloseFault() { g_FailedClosePrefix = nullptr; }
    CloseFault(const CloseFault&) = delete;
    CloseFault& operator=(const CloseFault&) = delete;

private:
    std::string prefix_;
};

}  // namespace OV::Test

extern "C" int close(int fd) {
    using Real = int (*)(int);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "close"));
    const std::string* prefix = OV::Test::g_FailedClosePrefix.load();
    bool fail = false;
    if (prefix) {
        char target[PATH_MAX];
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
        fail = length > 0 && std::string(target, static_cast<size_t>(length)).rfind(*prefix, 0) == 0;
    }
    const int result = real(fd);
    if (!fail) return result;
    errno = EIO;
    return -1;
}
