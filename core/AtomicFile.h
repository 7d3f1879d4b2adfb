#pragma once
// Durable file writes and careful reads of outside files.
//
// Writes: a file that must never be seen half-written goes under a temporary name, is
// flushed, renamed over the target, and the rename is made durable by an fsync of the
// folder. Every folder below an output root is reached with openat/mkdirat and
// O_NOFOLLOW, so a link planted inside the output folder is refused, never followed.
// Every flush to disk in the program is made here, and a failed flush is a failed write.
//
// Reads: outside files are opened non-blocking and only regular files are read, so a
// FIFO or a device at a data file's name is refused instead of hanging the reader.

#include "core/Result.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace OV::Core {

// An owned file descriptor.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes now; false when the close failed (a failed close can lose written data).
    bool Close();

private:
    int fd_ = -1;
};

// The system's text for an error number, with ELOOP read as a link met on the way.
std::string SystemErrorText(int error);

// An open folder and the path it was reached by (for messages).
struct OpenFolder {
    UniqueFd fd;
    std::filesystem::path path;
};

// Opens the folder `relative` below `root`, creating missing folders when `create`.
// The root itself is the caller's choice and may be a link; no element below it is
// followed if it is a link. Error: "<path> is a link" or "<path>: <system text>".
Result<OpenFolder> OpenFolderBelow(const std::filesystem::path& root, const std::filesystem::path& relative,
                                   bool create);

// Opens a folder as named (links followed): for folders the user chose. The second form
// gives the errno instead of a message.
Result<OpenFolder> OpenFolderAt(const std::filesystem::path& folder);
std::optional<OpenFolder> TryOpenFolderAt(const std::filesystem::path& folder, int& error);

// Where a durable write stopped, with the system's error number.
enum class WriteStep : uint8_t { CreateTemporary, Write, Flush, CloseTemporary, Commit, FlushFolder };

struct WriteFailure {
    WriteStep step = WriteStep::Write;
    int error = 0;                // errno; 0 for an incomplete write
    std::filesystem::path path;   // the temporary file, the target or the folder
    std::string Reason() const;   // SystemErrorText(error), or "incomplete write"
};

// Moments of a durable write, for tests that stop a writer part-way.
enum class WriteProgress : uint8_t { TemporaryCreated, HalfWritten, Flushed, Committed };

struct DurableWriteOptions {
    std::string_view temporarySuffix = ".tmp";  // appended to the file's name
    bool exclusiveTemporary = false;            // fail when the temporary name exists
    bool replace = true;                        // false: a file that appeared at the target is kept
    bool flush = true;                          // fsync of the file before the rename
    bool flushFolder = true;                    // fsync of the folder after the rename
    bool flushFolderFirst = false;              // fsync of the folder before the write, so that
                                                // earlier renames in it reach the disk first
    bool refuseLinkAtName = false;              // a link at the target fails the write (ELOOP)
    std::function<void(WriteProgress)> onProgress;  // set: the bytes go out in two halves
};

// Writes `bytes` as `name` inside an open folder; a link at the temporary name is not
// followed, and a link at `name` is replaced (or refused), never written through. On failure the
// temporary file is removed and the old file is as it was.
std::optional<WriteFailure> WriteDurably(const OpenFolder& folder, std::string_view name, std::string_view bytes,
                                         const DurableWriteOptions& options = {});

// The whole-path forms. Errors: "Cannot write <temporary>" or "Cannot commit <file>:
// <reason>" (also when the folder cannot be flushed after the rename).
Status WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                           std::string_view temporarySuffix = ".tmp");
// The same for `relative` below `root`, creating folders and refusing links on the way
// and at the name. Error: "Cannot write <path>: <reason>" ("… is a link").
Status WriteFileAtomicallyBelow(const std::filesystem::path& root, const std::filesystem::path& relative,
                                std::string_view bytes, DurableWriteOptions options = {});

// Removes `name` if it exists and flushes the folder, so that a removed completion
// marker stays removed. Error: "remove <path>: <reason>".
Status RemoveDurably(const OpenFolder& folder, std::string_view name);

// Opens `name` inside an open folder for writing, created or truncated, without
// following a link at the name. Returns the descriptor or the errno.
std::optional<UniqueFd> CreateFileIn(const OpenFolder& folder, std::string_view name, int& error);

// Writes everything, retrying short writes and interrupted calls; false with errno set.
bool WriteAll(int fd, std::string_view bytes);

// fsync of an open file (SyncFileData: fdatasync, its data and size only); false with
// errno set.
[[nodiscard]] bool SyncFile(int fd);
[[nodiscard]] bool SyncFileData(int fd);

// fsync of a folder, so that a rename or a removal inside it survives a power loss; false
// with errno set. The path form follows links; its error: "<folder>: <reason>" or
// "fsync <folder>: <reason>".
[[nodiscard]] bool SyncFolder(const OpenFolder& folder);
[[nodiscard]] Status SyncFolderAt(const std::filesystem::path& folder);

// For a file another program wrote: fdatasync of `name` inside an open folder (a link
// at the name is not followed), then fsync of the folder.
std::optional<WriteFailure> SyncFileIn(const OpenFolder& folder, std::string_view name);

// Files written in place below a root, flushed together without a whole-file-system sync:
// writeback of each starts as it is handed over; the files are fdatasync'd together, from
// several threads, when the batch is finished (or when it holds as many open files as it
// may), so that their metadata goes to the journal in few commits rather than one per
// file; the folders they were written into follow, the same way. A failure names the
// first file (or folder) that could not be flushed, with the system's reason.
class FlushBatch {
public:
    // Folders below `root` are reached without following links; the root may be one.
    explicit FlushBatch(std::filesystem::path root);

    // Takes a written file, `relative` below the root; may flush the files held so far.
    [[nodiscard]] std::optional<WriteFailure> Add(UniqueFd file, const std::filesystem::path& relative);
    // Flushes every file still held, then every folder a file was added to.
    [[nodiscard]] std::optional<WriteFailure> Finish();

private:
    struct Pending {
        UniqueFd fd;
        std::filesystem::path relative;
    };
    std::optional<WriteFailure> FlushPending();

    std::filesystem::path root_;
    size_t maxPending_ = 256;
    std::vector<Pending> pending_;
    std::set<std::filesystem::path> folders_;
};

// Reads of outside files.
enum class ReadFileOutcome : uint8_t { Ok, Missing, CannotOpen, NotRegular, TooLarge, ReadFailed };

struct ReadFileResult {
    ReadFileOutcome outcome = ReadFileOutcome::CannotOpen;
    std::string bytes;
    std::string error;  // the reason for every outcome but Ok and TooLarge
};

// Reads a whole regular file of at most `maxBytes` bytes, opened non-blocking. A missing
// file (or a missing folder on its path) is Missing; a folder, FIFO, device or socket is
// NotRegular ("not a regular file"); a link is followed to what it names.
ReadFileResult ReadRegularFile(const std::filesystem::path& path, uint64_t maxBytes);

// Opens an outside file for reading, non-blocking (a FIFO never waits for a writer),
// refuses what is not a regular file and hands back a descriptor with blocking reads.
// Every reader of outside files opens them here. Error: "<system text>" or "not a
// regular file"; `refusal` (when given) tells Missing, CannotOpen and NotRegular
// apart, and `size` receives the file's size.
Result<UniqueFd> OpenRegularFile(const std::filesystem::path& path, ReadFileOutcome* refusal = nullptr,
                                 uint64_t* size = nullptr);

}  // namespace OV::Core
