#include "core/AtomicFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OV::Core {
namespace fs = std::filesystem;

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.Release();
    }
    return *this;
}

UniqueFd::~UniqueFd() { Close(); }

bool UniqueFd::Close() {
    const int fd = Release();
    return fd < 0 || ::close(fd) == 0;
}

std::string SystemErrorText(int error) {
    if (error == ELOOP) return "is a link";
    return std::strerror(error);
}

std::string WriteFailure::Reason() const { return error == 0 ? "incomplete write" : SystemErrorText(error); }

namespace {

Error FolderError(const fs::path& path, int error) {
    if (error == ELOOP) return MakeError(fmt::format("{} is a link", path.string()));
    return MakeError(fmt::format("{}: {}", path.string(), std::strerror(error)));
}

// Opens one element below an open folder without following a link there. A link shows as
// ELOOP, or as ENOTDIR with O_DIRECTORY on some kernels: both are told apart by lstat.
int OpenElement(int parent, const std::string& name, int& error) {
    const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) return fd;
    error = errno;
    struct stat info {};
    if (error == ENOTDIR && ::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
        error = ELOOP;
    return -1;
}

}  // namespace

std::optional<OpenFolder> TryOpenFolderAt(const fs::path& folder, int& error) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return std::nullopt;
    }
    return OpenFolder{UniqueFd(fd), folder};
}

Result<OpenFolder> OpenFolderAt(const fs::path& folder) {
    int error = 0;
    std::optional<OpenFolder> opened = TryOpenFolderAt(folder, error);
    if (!opened) return FolderError(folder.empty() ? fs::path(".") : folder, error);
    return std::move(*opened);
}

namespace {

// Walks to `relative` below root. On failure `at` is the path where the walk stopped and
// `error` its errno (ELOOP for a link), or `leaves` is set for a ".." or rooted element.
std::optional<OpenFolder> WalkBelow(const fs::path& root, const fs::path& relative, bool create, fs::path& at,
                                    int& error, bool& leaves) {
    if (create && !root.empty()) {
        std::error_code ignored;
        fs::create_directories(root, ignored);  // the root is the user's choice: links allowed
    }
    at = root.empty() ? fs::path(".") : root;
    std::optional<OpenFolder> folder = TryOpenFolderAt(root, error);
    if (!folder) return std::nullopt;
    for (const fs::path& element : relative) {
        const std::string name = element.string();
        if (name.empty() || name == ".") continue;
        folder->path /= element;
        at = folder->path;
        if (name == ".." || element.has_root_path()) {
            leaves = true;
            error = EINVAL;
            return std::nullopt;
        }
        if (create && ::mkdirat(folder->fd.Get(), name.c_str(), 0755) != 0 && errno != EEXIST) {
            error = errno;
            return std::nullopt;
        }
        const int fd = OpenElement(folder->fd.Get(), name, error);
        if (fd < 0) return std::nullopt;
        folder->fd = UniqueFd(fd);
    }
    return folder;
}

}  // namespace

Result<OpenFolder> OpenFolderBelow(const fs::path& root, const fs::path& relative, bool create) {
    fs::path at;
    int error = 0;
    bool leaves = false;
    std::optional<OpenFolder> folder = WalkBelow(root, relative, create, at, error, leaves);
    if (leaves) return MakeError(fmt::format("{}: leaves the folder", at.string()));
    if (!folder) return FolderError(at, error);
    return std::move(*folder);
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

std::optional<UniqueFd> CreateFileIn(const OpenFolder& folder, std::string_view name, int& error) {
    const int fd = ::openat(folder.fd.Get(), std::string(name).c_str(),
                            O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        error = errno;
        return std::nullopt;
    }
    return UniqueFd(fd);
}

std::optional<WriteFailure> WriteDurably(const OpenFolder& folder, std::string_view name, std::string_view bytes,
                                         const DurableWriteOptions& options) {
    const std::string target(name);
    const std::string temporary = target + std::string(options.temporarySuffix);
    const auto progress = [&](WriteProgress moment) {
        if (options.onProgress) options.onProgress(moment);
    };
    const auto failure = [&](WriteStep step, int error, const fs::path& path) {
        return WriteFailure{step, error, path};
    };
    if (options.flushFolderFirst && !SyncFolder(folder)) return failure(WriteStep::FlushFolder, errno, folder.path);
    if (options.refuseLinkAtName) {
        struct stat info {};
        if (::fstatat(folder.fd.Get(), target.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
            return failure(WriteStep::CreateTemporary, ELOOP, folder.path / target);
    }
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (options.exclusiveTemporary ? O_EXCL : O_TRUNC);
    UniqueFd fd(::openat(folder.fd.Get(), temporary.c_str(), flags, 0644));
    if (!fd.Valid()) return failure(WriteStep::CreateTemporary, errno, folder.path / temporary);
    progress(WriteProgress::TemporaryCreated);

    std::optional<WriteFailure> failed;
    const size_t half = options.onProgress ? bytes.size() / 2 : bytes.size();
    if (!WriteAll(fd.Get(), bytes.substr(0, half))) {
        failed = failure(WriteStep::Write, errno, folder.path / temporary);
    } else if (half < bytes.size()) {
        progress(WriteProgress::HalfWritten);
        if (!WriteAll(fd.Get(), bytes.substr(half))) failed = failure(WriteStep::Write, errno, folder.path / temporary);
    }
    if (!failed && options.flush && !SyncFile(fd.Get()))
        failed = failure(WriteStep::Flush, errno, folder.path / temporary);
    if (!failed) progress(WriteProgress::Flushed);
    if (!fd.Close() && !failed) failed = failure(WriteStep::CloseTemporary, errno, folder.path / temporary);
    if (!failed) {
        int moved = ::renameat2(folder.fd.Get(), temporary.c_str(), folder.fd.Get(), target.c_str(),
                                options.replace ? 0 : RENAME_NOREPLACE);
        if (moved != 0 && !options.replace && (errno == EINVAL || errno == ENOSYS)) {
            // File systems without the flag: a hard link never replaces either.
            moved = ::linkat(folder.fd.Get(), temporary.c_str(), folder.fd.Get(), target.c_str(), 0);
            if (moved == 0) ::unlinkat(folder.fd.Get(), temporary.c_str(), 0);
        }
        if (moved != 0) failed = failure(WriteStep::Commit, errno, folder.path / target);
    }
    if (failed) {
        ::unlinkat(folder.fd.Get(), temporary.c_str(), 0);
        return failed;
    }
    // The rename is durable only once the folder's entry is on disk.
    if (options.flushFolder && !SyncFolder(folder))
        return failure(WriteStep::FlushFolder, errno, folder.path);
    progress(WriteProgress::Committed);
    return std::nullopt;
}

namespace {

Status AtomicWriteStatus(const std::optional<WriteFailure>& failed, const fs::path& file) {
    if (!failed) return {};
    if (failed->step == WriteStep::Commit)
        return MakeError(fmt::format("Cannot commit {}: {}", failed->path.string(), failed->Reason()));
    // The file is in place, but its rename may not survive a power loss.
    if (failed->step == WriteStep::FlushFolder)
        return MakeError(fmt::format("Cannot commit {}: {}", file.string(), failed->Reason()));
    return MakeError("Cannot write " + failed->path.string());
}

}  // namespace

Status WriteFileAtomically(const fs::path& file, std::string_view bytes, std::string_view temporarySuffix) {
    Result<OpenFolder> folder = OpenFolderAt(file.parent_path());
    if (!folder) {
        fs::path temporary = file;
        temporary += std::string(temporarySuffix);
        return MakeError("Cannot write " + temporary.string());
    }
    DurableWriteOptions options;
    options.temporarySuffix = temporarySuffix;
    const std::string name = file.filename().string();
    return AtomicWriteStatus(WriteDurably(*folder, name, bytes, options), file);
}

Status WriteFileAtomicallyBelow(const fs::path& root, const fs::path& relative, std::string_view bytes,
                                DurableWriteOptions options) {
    options.refuseLinkAtName = true;
    Result<OpenFolder> folder = OpenFolderBelow(root, relative.parent_path(), true);
    if (!folder) return MakeError("Cannot write " + (root / relative).string() + ": " + folder.ErrorText());
    const std::string name = relative.filename().string();
    std::optional<WriteFailure> failed = WriteDurably(*folder, name, bytes, options);
    if (failed && failed->error == ELOOP)
        return MakeError(fmt::format("Cannot write {0}: {0} is a link", failed->path.string()));
    if (failed && failed->step != WriteStep::Commit && failed->step != WriteStep::FlushFolder)
        return MakeError(fmt::format("Cannot write {}: {}", failed->path.string(), failed->Reason()));
    return AtomicWriteStatus(failed, folder->path / name);
}

namespace {

// Error: "fsync <folder>: <reason>".
Status SyncFolderStatus(const OpenFolder& folder) {
    if (!SyncFolder(folder)) return MakeError(fmt::format("fsync {}: {}", folder.path.string(), std::strerror(errno)));
    return {};
}

}  // namespace

Status RemoveDurably(const OpenFolder& folder, std::string_view name) {
    if (::unlinkat(folder.fd.Get(), std::string(name).c_str(), 0) != 0) {
        if (errno == ENOENT) return {};
        return MakeError(fmt::format("remove {}: {}", (folder.path / name).string(), std::strerror(errno)));
    }
    return SyncFolderStatus(folder);
}

bool SyncFile(int fd) { return ::fsync(fd) == 0; }

bool SyncFileData(int fd) { return ::fdatasync(fd) == 0; }

bool SyncFolder(const OpenFolder& folder) { return ::fsync(folder.fd.Get()) == 0; }

Status SyncFolderAt(const fs::path& folder) {
    Result<OpenFolder> opened = OpenFolderAt(folder);
    if (!opened) return std::move(opened).TakeError();
    return SyncFolderStatus(*opened);
}

std::optional<WriteFailure> SyncFileIn(const OpenFolder& folder, std::string_view name) {
    const fs::path path = folder.path / name;
    const UniqueFd fd(::openat(folder.fd.Get(), std::string(name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.Valid() || !SyncFileData(fd.Get())) return WriteFailure{WriteStep::Flush, errno, path};
    if (!SyncFolder(folder)) return WriteFailure{WriteStep::FlushFolder, errno, folder.path};
    return std::nullopt;
}

namespace {

// Runs flush(i) for i in [0, count) on up to kFlushThreads threads (the calling one too
// when no thread can be started); the failure of the lowest i that failed. Flushes
// waiting together let the file system commit their metadata in one journal commit
// instead of one after another.
constexpr size_t kFlushThreads = 16;

template <typename Flush>
std::optional<WriteFailure> FlushInParallel(size_t count, const Flush& flush) {
    std::atomic<size_t> next{0};
    std::mutex guard;
    size_t failedAt = count;
    std::optional<WriteFailure> failure;
    auto work = [&] {
        for (size_t i = next++; i < count; i = next++) {
            std::optional<WriteFailure> failed = flush(i);
            if (!failed) continue;
            const std::lock_guard<std::mutex> lock(guard);
            if (i < failedAt) {
                failedAt = i;
                failure = std::move(failed);
            }
        }
    };
    std::vector<std::thread> threads;
    try {
        for (size_t t = 1; t < std::min(count, kFlushThreads); ++t) threads.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads: the ones started and this one do the rest.
    }
    work();
    for (std::thread& thread : threads) thread.join();
    return failure;
}

constexpr size_t kMostPending = 4096;

}  // namespace

FlushBatch::FlushBatch(fs::path root) : root_(std::move(root)) {
    // Half the descriptors this process may open, so that a disc of many small files
    // never runs out of them.
    rlimit limit{};
    const rlim_t soft = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : 1024;
    maxPending_ = std::clamp<size_t>(soft == RLIM_INFINITY ? kMostPending : size_t(soft / 2), 16, kMostPending);
}

std::optional<WriteFailure> FlushBatch::Add(UniqueFd file, const fs::path& relative) {
    ::sync_file_range(file.Get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    folders_.insert(relative.parent_path());
    pending_.push_back({std::move(file), relative});
    if (pending_.size() < maxPending_) return std::nullopt;
    return FlushPending();
}

std::optional<WriteFailure> FlushBatch::FlushPending() {
    std::optional<WriteFailure> failed = FlushInParallel(pending_.size(), [&](size_t i) -> std::optional<WriteFailure> {
        if (SyncFileData(pending_[i].fd.Get())) return std::nullopt;
        return WriteFailure{WriteStep::Flush, errno, root_ / pending_[i].relative};
    });
    for (Pending& file : pending_)
        if (!file.fd.Close() && !failed) failed = WriteFailure{WriteStep::Flush, errno, root_ / file.relative};
    pending_.clear();
    return failed;
}

std::optional<WriteFailure> FlushBatch::Finish() {
    std::optional<WriteFailure> failed = FlushPending();
    std::vector<OpenFolder> opened;
    for (const fs::path& relative : folders_) {
        fs::path at;
        int error = 0;
        bool leaves = false;
        std::optional<OpenFolder> folder = WalkBelow(root_, relative, false, at, error, leaves);
        if (folder) opened.push_back(std::move(*folder));
        else if (!failed) failed = WriteFailure{WriteStep::FlushFolder, error, at};
    }
    folders_.clear();
    std::optional<WriteFailure> folderFailed = FlushInParallel(opened.size(), [&](size_t i) -> std::optional<WriteFailure> {
        if (SyncFolder(opened[i])) return std::nullopt;
        return WriteFailure{WriteStep::FlushFolder, errno, opened[i].path};
    });
    return failed ? failed : folderFailed;
}

Result<UniqueFd> OpenRegularFile(const fs::path& path, ReadFileOutcome* refusal, uint64_t* size) {
    auto refuse = [refusal](ReadFileOutcome outcome, std::string cause) -> Result<UniqueFd> {
        if (refusal != nullptr) *refusal = outcome;
        return MakeError(std::move(cause));
    };
    // Non-blocking, so that opening a FIFO never waits for a writer.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.Valid()) {
        const int error = errno;
        return refuse(error == ENOENT || error == ENOTDIR ? ReadFileOutcome::Missing : ReadFileOutcome::CannotOpen,
                      std::strerror(error));
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) return refuse(ReadFileOutcome::CannotOpen, std::strerror(errno));
    if (!S_ISREG(info.st_mode)) return refuse(ReadFileOutcome::NotRegular, "not a regular file");
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags >= 0) ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
    if (refusal != nullptr) *refusal = ReadFileOutcome::Ok;
    if (size != nullptr) *size = static_cast<uint64_t>(info.st_size);
    return fd;
}

ReadFileResult ReadRegularFile(const fs::path& path, uint64_t maxBytes) {
    ReadFileResult result;
    uint64_t size = 0;
    Result<UniqueFd> opened = OpenRegularFile(path, &result.outcome, &size);
    if (!opened) {
        result.error = opened.ErrorText();
        return result;
    }
    const UniqueFd fd = std::move(opened.Value());
    if (size > maxBytes) {
        result.outcome = ReadFileOutcome::TooLarge;
        return result;
    }
    result.bytes.resize(static_cast<size_t>(size));
    size_t filled = 0;
    while (filled < result.bytes.size()) {
        const ssize_t got = ::read(fd.Get(), result.bytes.data() + filled, result.bytes.size() - filled);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got < 0) {
            result.error = std::strerror(errno);
            result.outcome = ReadFileOutcome::ReadFailed;
            result.bytes.clear();
            return result;
        }
        if (got == 0) break;  // the file shrank while being read
        filled += static_cast<size_t>(got);
    }
    result.bytes.resize(filled);
    result.outcome = ReadFileOutcome::Ok;
    return result;
}

}  // namespace OV::Core
