#include "audio/formats/AtomicFile.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OV::Audio {
namespace {

Core::Error SystemError(std::string_view operation, const std::filesystem::path& path, int error) {
    return Core::MakeError(fmt::format("{} {}: {}", operation, path.string(), std::strerror(error)));
}

// Writes everything, retrying short writes and interrupted calls.
bool WriteAll(int fd, std::string_view bytes) {
    const char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

Core::Status WriteAndSync(const std::filesystem::path& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return SystemError("open", path, errno);
    if (!WriteAll(fd, bytes)) {
        const int error = errno;
        ::close(fd);
        return SystemError("write", path, error);
    }
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        return SystemError("fsync", path, error);
    }
    if (::close(fd) != 0) return SystemError("close", path, errno);
    return {};
}

Core::Status SyncFolder(const std::filesystem::path& folder) {
    const std::filesystem::path target = folder.empty() ? std::filesystem::path(".") : folder;
    const int fd = ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return SystemError("open", target, errno);
    const int result = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (result != 0) return SystemError("fsync", target, error);
    return {};
}

}  // namespace


Core::Status WriteFileDurably(const std::filesystem::path& path, std::string_view bytes) {
    return WriteAndSync(path, bytes);
}

Core::Status RemoveFileDurably(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) != 0) {
        if (errno == ENOENT) return {};
        return SystemError("remove", path, errno);
    }
    return SyncFolder(path.parent_path());
}

ReadFileResult ReadSmallFile(const std::filesystem::path& path, uint64_t maxBytes) {
    ReadFileResult result;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.error = std::strerror(errno);
        return result;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        result.error = S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "not a regular file";
        ::close(fd);
        return result;
    }
    if (static_cast<uint64_t>(info.st_size) > maxBytes) {
        ::close(fd);
        result.outcome = ReadFileOutcome::TooLarge;
        return result;
    }
    result.bytes.resize(static_cast<size_t>(info.st_size));
    size_t filled = 0;
    while (filled < result.bytes.size()) {
        const ssize_t got = ::read(fd, result.bytes.data() + filled, result.bytes.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            result.error = std::strerror(errno);
            ::close(fd);
            result.outcome = ReadFileOutcome::ReadFailed;
            result.bytes.clear();
            return result;
        }
        if (got == 0) break;  // the file shrank while being read
        filled += static_cast<size_t>(got);
    }
    result.bytes.resize(filled);
    ::close(fd);
    result.outcome = ReadFileOutcome::Ok;
    return result;
}

}  // namespace OV::Audio
