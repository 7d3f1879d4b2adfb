// The extract command: every disc file into <outdir>/disc, movies converted, and the
// files.tsv manifest, which is published last so that a data folder that has one is
// complete.
#include "extract/Extractor.h"

#include "audio/formats/XaTrack.h"
#include "content/SafePath.h"
#include "core/AtomicFile.h"
#include "core/Folders.h"
#include "core/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace OV::Extract {

using Core::LogFormat;
using Core::LogLevel;
using Core::MakeError;
using Core::Status;

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kUserBytes = 2048;
constexpr uint32_t kRawBytes = 2352;
constexpr uint32_t kCopyChunkSectors = 512;  // 1.2 MB of raw sectors per read
constexpr std::string_view kManifestName = "files.tsv";
constexpr std::string_view kManifestHeader = "lba\tsize\tform\tpath\n";

uint32_t SectorsOf(uint32_t size) { return static_cast<uint32_t>((uint64_t{size} + kUserBytes - 1) / kUserBytes); }

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Runs flush(i) for i in [0, count) on up to kFlushThreads threads (the calling one
// too when no thread can be started); false when any call returned false. Flushes
// waiting together let the file system commit their metadata in one journal commit
// instead of one after another.
constexpr size_t kFlushThreads = 16;

template <typename Flush>
bool FlushInParallel(size_t count, const Flush& flush) {
    std::atomic<size_t> next{0};
    std::atomic<bool> ok{true};
    auto work = [&] {
        for (size_t i = next++; i < count; i = next++)
            if (!flush(i)) ok = false;
    };
    std::vector<std::thread> threads;
    try {
        for (size_t t = 1; t < std::min(count, kFlushThreads); ++t) threads.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads: the ones started and this one do the rest.
    }
    work();
    for (std::thread& thread : threads) thread.join();
    return ok;
}

// Files this run wrote, flushed without a whole-file-system sync: writeback of each file
// starts as it completes; the files are fdatasync'd together, from several threads, once
// the writes are done (or when the open-file budget is reached), so that their metadata
// goes to the journal in few commits rather than one per file; the folders they were
// written into follow, the same way.
class WrittenFiles {
public:
    WrittenFiles() {
        // Half the descriptors this process may open, so that a disc of many small files
        // never runs out of them.
        rlimit limit{};
        const rlim_t soft = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : 1024;
        maxPending_ = std::clamp<size_t>(soft == RLIM_INFINITY ? kMostPending : size_t(soft / 2), 16, kMostPending);
    }

    bool Add(Core::UniqueFd fd, const fs::path& folder) {
        ::sync_file_range(fd.Get(), 0, 0, SYNC_FILE_RANGE_WRITE);
        folders_.insert(folder);
        pending_.push_back(std::move(fd));
        return pending_.size() < maxPending_ || FlushPending();
    }
    // Every file, then every folder an entry was added to; false when any flush failed.
    bool FlushAll(const fs::path& root) {
        bool ok = FlushPending();
        std::vector<Core::OpenFolder> opened;
        for (const fs::path& folder : folders_) {
            Core::Result<Core::OpenFolder> one = Core::OpenFolderBelow(root, folder, false);
            if (one) opened.push_back(std::move(*one));
            else ok = false;
        }
        ok = FlushInParallel(opened.size(), [&](size_t i) { return ::fsync(opened[i].fd.Get()) == 0; }) && ok;
        folders_.clear();
        return ok;
    }

private:
    bool FlushPending() {
        bool ok = FlushInParallel(pending_.size(), [&](size_t i) { return ::fdatasync(pending_[i].Get()) == 0; });
        for (Core::UniqueFd& fd : pending_) ok = fd.Close() && ok;
        pending_.clear();
        return ok;
    }

    static constexpr size_t kMostPending = 4096;
    size_t maxPending_ = 256;
    std::vector<Core::UniqueFd> pending_;
    std::set<fs::path> folders_;
};

// The folder the previous file went into, kept open: disc files come in path order, so
// most files land in the folder of the one before and its walk is not repeated.
class FolderCache {
public:
    const Core::OpenFolder* Get(const fs::path& root, const fs::path& relative, std::string& error) {
        if (!open_ || relative != relative_) {
            open_.reset();
            Core::Result<Core::OpenFolder> folder = Core::OpenFolderBelow(root, relative, true);
            if (!folder) {
                error = folder.ErrorText();
                return nullptr;
            }
            open_ = std::move(*folder);
            relative_ = relative;
        }
        return &*open_;
    }

private:
    std::optional<Core::OpenFolder> open_;
    fs::path relative_;
};

// One output file below the output folder: its folders are created and walked without
// following links, and a link at its name is refused.
class OutputFile {
public:
    // Error text: the reason, e.g. "<path> is a link".
    std::optional<std::string> Open(const fs::path& root, const fs::path& relative, FolderCache* cache = nullptr) {
        folder_ = relative.parent_path();
        FolderCache own;
        std::string refused;
        const Core::OpenFolder* folder = (cache ? *cache : own).Get(root, folder_, refused);
        if (!folder) return refused;
        int error = 0;
        std::optional<Core::UniqueFd> fd = Core::CreateFileIn(*folder, relative.filename().string(), error);
        if (!fd) {
            const fs::path path = folder->path / relative.filename();
            if (error == ELOOP) return fmt::format("{} is a link", path.string());
            return fmt::format("{}: {}", path.string(), std::strerror(error));
        }
        fd_ = std::move(*fd);
        return std::nullopt;
    }
    bool Write(const uint8_t* data, size_t size) {
        return Kept(Core::WriteAll(fd_.Get(), {reinterpret_cast<const char*>(data), size}));
    }
    // Closes the file, or hands it to `written` to be flushed with the run.
    bool Finish(WrittenFiles* written) {
        if (!written) return Kept(fd_.Close());
        return Kept(written->Add(std::move(fd_), folder_));
    }
    // The system's reason for the last failed write or close.
    std::string Reason() const { return std::strerror(error_ != 0 ? error_ : EIO); }

private:
    bool Kept(bool ok) {
        if (!ok) error_ = errno;
        return ok;
    }

    Core::UniqueFd fd_;
    fs::path folder_;
    int error_ = 0;
};

// Logs a failed output file: "cannot write <target>", with the reason when there is one.
bool CannotWrite(const fs::path& target, const std::optional<std::string>& reason = std::nullopt) {
    if (reason) LogFormat(LogLevel::Error, kLogChannel, "cannot write {}: {}", target.string(), *reason);
    else LogFormat(LogLevel::Error, kLogChannel, "cannot write {}", target.string());
    return false;
}

// The manifest is written as files.tsv.tmp and renamed over files.tsv only once the
// whole extraction succeeded, after every written file was flushed to disk. An older
// files.tsv is removed first, so that files being rewritten never sit under a manifest.
class ManifestWriter {
public:
    explicit ManifestWriter(const fs::path& folder)
        : folder_(folder), final_(folder / kManifestName), temporary_(folder / fmt::format("{}.tmp", kManifestName)) {}

    ~ManifestWriter() {
        if (fd_ >= 0) {
            ::close(fd_);
            ::unlink(temporary_.c_str());
        }
    }

    // Nothing, or the system's reason with the file it concerns.
    std::optional<std::string> Open() {
        if (::unlink(final_.c_str()) != 0 && errno != ENOENT)
            return fmt::format("{}: {}", final_.string(), std::strerror(errno));
        Core::SyncFolder(folder_);
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
        rows_.assign(kManifestHeader);
        if (fd_ < 0) return fmt::format("{}: {}", temporary_.string(), std::strerror(errno));
        return std::nullopt;
    }

    void Add(const Content::DiscEntry& entry, FileForm form) {
        fmt::format_to(std::back_inserter(rows_), "{}\t{}\t{}\t{}\n", entry.sector, entry.size, FileFormName(form),
                       entry.path);
    }

    // Nothing, or the system's reason.
    std::optional<std::string> Commit() {
        const int fd = fd_;
        fd_ = -1;
        bool ok = true;
        int error = 0;
        const auto kept = [&](bool step) {
            if (!step && error == 0) error = errno != 0 ? errno : EIO;
            return step;
        };
        const char* data = rows_.data();
        size_t left = rows_.size();
        while (ok && left > 0) {
            const ssize_t put = ::write(fd, data, left);
            if (put < 0 && errno == EINTR) continue;
            if (put == 0) errno = EIO;
            ok = kept(put > 0);
            if (ok) {
                data += put;
                left -= static_cast<size_t>(put);
            }
        }
        ok = ok && kept(::fsync(fd) == 0);
        ok = kept(::close(fd) == 0) && ok;
        ok = ok && kept(::rename(temporary_.c_str(), final_.c_str()) == 0) && kept(Core::SyncFolder(folder_));
        if (ok) return std::nullopt;
        ::unlink(temporary_.c_str());
        return std::strerror(error);
    }

private:
    fs::path folder_, final_, temporary_;
    int fd_ = -1;
    std::string rows_;
};

// Copies one file's user data, sector run by sector run, from an image.
class SectorCopier {
public:
    explicit SectorCopier(Content::Disc& disc) : disc_(disc) {}

    // Errors: the read failure's text (read == false) or a failed write (read == true).
    struct Failure {
        bool read = true;
        std::string text;
    };

    std::optional<Failure> Copy(const Content::DiscEntry& entry, OutputFile& out) {
        Content::DiscImage& image = disc_.Image();
        const uint32_t sectors = SectorsOf(entry.size);
        if (uint64_t{entry.sector} + sectors > image.sectorCount)
            return Failure{true, fmt::format("file extends beyond disc: {}", entry.path)};
        const uint32_t sectorSize = image.sectorSize;
        const uint32_t offset = image.userDataOffset;
        raw_.resize(size_t{kCopyChunkSectors} * sectorSize);
        user_.resize(size_t{kCopyChunkSectors} * kUserBytes);
        uint32_t done = 0;
        uint64_t left = entry.size;
        while (done < sectors) {
            const uint32_t count = std::min(kCopyChunkSectors, sectors - done);
            Status read = image.ReadSectors(entry.sector + done, count, raw_);
            if (!read) return Failure{true, read.ErrorText()};
            const uint8_t* data = raw_.data();
            size_t bytes = size_t{count} * kUserBytes;
            if (sectorSize != kUserBytes) {
                for (uint32_t i = 0; i < count; ++i)
                    std::memcpy(user_.data() + size_t{i} * kUserBytes, raw_.data() + size_t{i} * sectorSize + offset,
                                kUserBytes);
                data = user_.data();
            }
            bytes = static_cast<size_t>(std::min<uint64_t>(bytes, left));
            if (!out.Write(data, bytes)) return Failure{false, {}};
            left -= bytes;
            done += count;
        }
        return std::nullopt;
    }

private:
    Content::Disc& disc_;
    std::vector<uint8_t> raw_;
    std::vector<uint8_t> user_;
};

// Writes one non-interleaved file to root/relative; failures are logged.
bool WriteDiscFile(Content::Disc& disc, SectorCopier& copier, const Content::DiscEntry& entry, const fs::path& root,
                   const fs::path& relative, FolderCache& folders, WrittenFiles& written) {
    const fs::path target = root / relative;
    if (!disc.ImageBacked()) {
        Core::Result<std::vector<uint8_t>> bytes = disc.ReadFile(entry);
        if (!bytes) {
            LogFormat(LogLevel::Error, kLogChannel, "{}", bytes.ErrorText());
            return false;
        }
        OutputFile out;
        if (auto refused = out.Open(root, relative, &folders)) return CannotWrite(target, refused);
        if (!out.Write(bytes->data(), bytes->size()) || !out.Finish(&written)) return CannotWrite(target, out.Reason());
        return true;
    }
    OutputFile out;
    if (auto refused = out.Open(root, relative, &folders)) return CannotWrite(target, refused);
    std::optional<SectorCopier::Failure> failure = copier.Copy(entry, out);
    if (!failure && out.Finish(&written)) return true;
    if (failure && failure->read) {
        LogFormat(LogLevel::Error, kLogChannel, "{}", failure->text);
        return false;
    }
    return CannotWrite(target, out.Reason());
}

}  // namespace

std::string_view FileFormName(FileForm form) {
    switch (form) {
    case FileForm::Raw: return "raw";
    case FileForm::Stream: return "stream";
    case FileForm::Mkv: return "mkv";
    }
    return "raw";
}

bool WriteOutputFile(Content::Disc& disc, const Content::DiscEntry& entry, const fs::path& root,
                     const fs::path& relative, bool validateXa) {
    const fs::path target = root / relative;
    Content::DiscImage& image = disc.Image();
    const uint32_t sectors = SectorsOf(entry.size);
    auto fail = [&](std::string_view text) {
        LogFormat(LogLevel::Error, kLogChannel, "{}: {}", entry.path, text);
        return false;
    };
    if (disc.ImageBacked() && image.sectorSize != kRawBytes)
        return fail("raw sectors need an image of 2352-byte sectors");
    // Checked before the buffer is sized, so that a damaged size cannot ask for gigabytes.
    if (disc.ImageBacked() && uint64_t{entry.sector} + sectors > image.sectorCount)
        return fail(fmt::format("sector {}+{} beyond end of disc", entry.sector, sectors));

    if (validateXa) {
        std::vector<uint8_t> buffer(size_t{sectors} * kRawBytes, 0);
        Status read = image.ReadSectors(entry.sector, sectors, buffer);
        if (!read) return fail(read.ErrorText());
        Core::Result<std::vector<uint8_t>> kept = Audio::ValidateXaTrack(buffer);
        if (!kept) return fail(kept.ErrorText());
        OutputFile out;
        if (auto refused = out.Open(root, relative)) return CannotWrite(target, refused);
        if (!out.Write(kept->data(), kept->size()) || !out.Finish(nullptr)) return CannotWrite(target, out.Reason());
        return true;
    }

    // Movies can be large: the sectors go out in runs rather than through one buffer.
    std::vector<uint8_t> buffer(size_t{std::min(sectors, kCopyChunkSectors)} * kRawBytes, 0);
    OutputFile out;
    bool opened = false;
    uint32_t done = 0;
    do {
        const uint32_t count = std::min(kCopyChunkSectors, sectors - done);
        Status read = image.ReadSectors(entry.sector + done, count, buffer);
        if (!read) {
            if (opened) {
                out.Finish(nullptr);
                RemoveBelow(root, relative);
            }
            return fail(read.ErrorText());
        }
        if (!opened) {
            opened = true;
            if (auto refused = out.Open(root, relative)) return CannotWrite(target, refused);
        }
        if (!out.Write(buffer.data(), size_t{count} * kRawBytes)) break;
        done += count;
    } while (done < sectors);
    if (done == sectors && out.Finish(nullptr)) return true;
    const std::string reason = out.Reason();
    out.Finish(nullptr);
    RemoveBelow(root, relative);  // no half-written copy stays behind
    return CannotWrite(target, reason);
}

void RemoveBelow(const fs::path& root, const fs::path& relative) {
    Core::Result<Core::OpenFolder> folder = Core::OpenFolderBelow(root, relative.parent_path(), false);
    if (folder) ::unlinkat(folder->fd.Get(), relative.filename().c_str(), 0);
}

std::optional<std::string> FlushOutputFile(const fs::path& root, const fs::path& relative) {
    Core::Result<Core::OpenFolder> folder = Core::OpenFolderBelow(root, relative.parent_path(), false);
    if (!folder) return folder.ErrorText();
    Core::UniqueFd fd(::openat(folder->fd.Get(), relative.filename().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.Valid() && ::fdatasync(fd.Get()) == 0 && ::fsync(folder->fd.Get()) == 0) return std::nullopt;
    return std::string(std::strerror(errno));
}

int RunExtract(Content::Disc& disc, const fs::path& outputFolder, const std::optional<fs::path>& ffmpeg) {
    if (Core::Status created = Core::CreateFolders(outputFolder, "output folder"); !created) {
        LogFormat(LogLevel::Error, kLogChannel, "{}", created.ErrorText());
        return kExitFailure;
    }

    ManifestWriter manifest(outputFolder);
    if (std::optional<std::string> refused = manifest.Open()) {
        LogFormat(LogLevel::Error, kLogChannel, "cannot create the data manifest in {}: {}", outputFolder.string(),
                  *refused);
        return kExitFailure;
    }
    // The stream index of an earlier run goes too: a failed run leaves no marker.
    RemoveBelow(outputFolder, fs::path("audio") / "streams" / "index.json");

    if (!ffmpeg)
        LogFormat(LogLevel::Warn, kLogChannel, "FFmpeg not found (PATH or --ffmpeg): movies are listed, not converted");
    // FFmpeg's encoders are asked for when the first movie needs them, not on every disc.
    std::optional<VideoEncoderChoice> encoder;
    const auto chooseEncoder = [&]() -> bool {
        if (encoder) return true;
        Core::Result<VideoEncoderChoice> checked = CheckFfmpegEncoders(*ffmpeg, outputFolder / "ffmpeg-encoders.txt");
        if (!checked) {
            LogFormat(LogLevel::Error, kLogChannel, "{}", checked.ErrorText());
            return false;
        }
        LogFormat(LogLevel::Info, kLogChannel, "movies use the FFmpeg encoder {}", checked->encoder);
        encoder = std::move(*checked);
        return true;
    };
    const bool convertsMovies = ffmpeg && disc.ImageBacked();

    const fs::path discFolder = "disc";
    SectorCopier copier(disc);
    FolderCache folders;
    WrittenFiles flushed;
    size_t written = 0;
    size_t listed = 0;
    const std::string* previous = nullptr;
    for (const Content::DiscEntry& entry : disc.Entries()) {
        if (entry.directory) continue;
        // The disc layer refuses unsafe names; the writer checks again before a disc
        // path becomes a file name, and refuses a path that two entries share.
        if (!Content::IsSafeRelativePath(entry.path)) {
            LogFormat(LogLevel::Error, kLogChannel, "{}: the disc path would leave the data folder", entry.path);
            return kExitFailure;
        }
        if (previous && *previous == entry.path) {
            LogFormat(LogLevel::Error, kLogChannel, "{}: the disc holds two files of this path", entry.path);
            return kExitFailure;
        }
        previous = &entry.path;

        if (entry.stream && entry.path.size() > 3 && EndsWith(entry.path, ".STR") && convertsMovies) {
            if (!chooseEncoder()) return kExitFailure;
            const fs::path movie = discFolder / (entry.path + ".mkv");
            if (!ConvertMovie(disc, *ffmpeg, *encoder, entry, outputFolder, movie)) return kExitFailure;
            if (std::optional<std::string> unflushed = FlushOutputFile(outputFolder, movie)) {
                CannotWrite(outputFolder / movie, unflushed);
                return kExitFailure;
            }
            manifest.Add(entry, FileForm::Mkv);
            ++written;
        } else if (entry.stream) {
            manifest.Add(entry, FileForm::Stream);
            ++listed;
        } else {
            if (!WriteDiscFile(disc, copier, entry, outputFolder, discFolder / entry.path, folders, flushed)) return kExitFailure;
            manifest.Add(entry, FileForm::Raw);
            ++written;
        }
    }
    LogFormat(LogLevel::Info, kLogChannel, "wrote {} files to {} ({} interleaved listed, not converted)", written,
              outputFolder.string(), listed);

    const int streams = ConvertStreams(disc, outputFolder, ffmpeg);
    if (streams != kExitSuccess) return streams;

    if (!flushed.FlushAll(outputFolder)) {
        LogFormat(LogLevel::Error, kLogChannel, "cannot finish the data manifest in {}: a written file could not be "
                  "flushed: {}", outputFolder.string(), std::strerror(errno != 0 ? errno : EIO));
        return kExitFailure;
    }
    if (std::optional<std::string> failed = manifest.Commit()) {
        LogFormat(LogLevel::Error, kLogChannel, "cannot finish the data manifest in {}: {}", outputFolder.string(),
                  *failed);
        return kExitFailure;
    }
    return kExitSuccess;
}

}  // namespace OV::Extract
