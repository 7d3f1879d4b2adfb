#include "launcher/UpdatePackage.h"

#include "core/AtomicFile.h"
#include "core/PathText.h"
#include "launcher/Http.h"
#include "launcher/Release.h"
#include "launcher/Verify.h"

#include <archive.h>
#include <archive_entry.h>
#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace OV::Launcher {
namespace fs = std::filesystem;

namespace {

constexpr const char* kCannotUnpack = "Cannot unpack the update.";
constexpr const char* kCannotWriteGameFolder = "Cannot write to the game folder.";

using FileDescriptor = Core::UniqueFd;

bool WriteAll(int fd, const char* data, size_t size) { return Core::WriteAll(fd, {data, size}); }

std::string UpperCase(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

struct ArchiveDeleter {
    void operator()(archive* reader) const { archive_read_free(reader); }
};

// Where an archive entry lands inside folder, or nothing when its name is unsafe: empty,
// absolute, or with a ".." element. "\" counts as a separator, as in the manifest.
std::optional<fs::path> EntryTarget(const fs::path& folder, std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    if (name.empty() || name.front() == '/') return std::nullopt;
    const fs::path relative(name);
    if (relative.has_root_path()) return std::nullopt;
    for (const fs::path& element : relative)
        if (element == "..") return std::nullopt;
    const fs::path target = (folder / relative).lexically_normal();
    // Containment checked once more on the normalised paths: the last defence against an
    // entry escaping the folder.
    const fs::path inside = target.lexically_relative(folder.lexically_normal());
    if (inside.empty() || *inside.begin() == "..") return std::nullopt;
    return target;
}

// "Cannot write to the game folder. <entry>: <the system's reason>".
Core::Status CannotWrite(const std::string& name, int error) {
    return Core::MakeError(fmt::format("{} {}: {}", kCannotWriteGameFolder, Core::EscapeOutsideText(name),
                                       std::strerror(error)));
}

// The bytes an archive may unpack to: a multiple of its own size, as no real package
// compresses better than that, with a floor for small packages and a fixed ceiling.
uint64_t UnpackedByteBound(uint64_t archiveBytes) {
    return std::min(kMaxUnpackedBytes, std::max(kMinUnpackedBound, archiveBytes * kMaxUnpackRatio));
}

// Writes one entry's data; budget is what the archive may still unpack to, and no entry
// writes more than it declared.
Core::Status WriteEntryData(archive* reader, archive_entry* entry, const std::string& name, const fs::path& target,
                            mode_t mode, uint64_t& budget) {
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    if (error) return CannotWrite(name, error.value());
    FileDescriptor out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!out.Valid()) {
        if (errno == EEXIST)
            return Core::MakeError(std::string(kCannotUnpack) + " It holds two entries named: " +
                                   Core::EscapeOutsideText(name));
        return CannotWrite(name, errno);
    }
    const uint64_t declared = archive_entry_size_is_set(entry) ? static_cast<uint64_t>(archive_entry_size(entry)) : budget;
    const uint64_t limit = std::min(declared, budget);
    while (true) {
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int status = archive_read_data_block(reader, &block, &size, &offset);
        if (status == ARCHIVE_EOF) break;
        if (status < ARCHIVE_WARN || offset < 0 || static_cast<uint64_t>(offset) > limit || size > limit - offset)
            return Core::MakeError(kCannotUnpack);
        // Zip data arrives in order; a sparse gap is written as zeros by seeking.
        if (::lseek(out.Get(), static_cast<off_t>(offset), SEEK_SET) < 0 ||
            !WriteAll(out.Get(), static_cast<const char*>(block), size))
            return CannotWrite(name, errno);
    }
    const off_t end = ::lseek(out.Get(), 0, SEEK_END);
    if (end > 0) budget -= std::min<uint64_t>(budget, static_cast<uint64_t>(end));
    // The file must be on disk before the update moves it into place and drops its record.
    if (::fsync(out.Get()) != 0 || !out.Close()) return CannotWrite(name, errno);
    return {};
}

using ArchiveReader = std::unique_ptr<archive, ArchiveDeleter>;

// The seekable reader takes every entry's name and type from the central directory,
// which is where a zip records links.
ArchiveReader OpenArchive(const fs::path& archivePath) {
    ArchiveReader reader(archive_read_new());
    if (!reader || archive_read_support_format_zip_seekable(reader.get()) != ARCHIVE_OK ||
        archive_read_open_filename(reader.get(), archivePath.c_str(), kDownloadChunkBytes) != ARCHIVE_OK)
        return nullptr;
    return reader;
}

// The entries' declared sizes added up, read before anything is written; nothing when
// the archive cannot be read.
std::optional<uint64_t> DeclaredUnpackedBytes(const fs::path& archivePath) {
    ArchiveReader reader = OpenArchive(archivePath);
    if (!reader) return std::nullopt;
    uint64_t total = 0;
    while (true) {
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF) return total;
        if (status < ARCHIVE_WARN) return std::nullopt;
        if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0)
            total += std::min<uint64_t>(static_cast<uint64_t>(archive_entry_size(entry)), kMaxUnpackedBytes + 1);
        if (total > kMaxUnpackedBytes) return total;
    }
}

// True when any element of relative below folder is a symbolic link.
bool PassesThroughLink(const fs::path& folder, const fs::path& relative) {
    fs::path current = folder;
    for (const fs::path& element : relative) {
        current /= element;
        std::error_code error;
        const fs::file_status status = fs::symlink_status(current, error);
        if (error || !fs::exists(status)) return false;
        if (fs::is_symlink(status)) return true;
    }
    return false;
}

}  // namespace

Core::Status DownloadUpdatePackage(const LatestRelease& release, const fs::path& destination,
                                   const UpdateProgress& progress) {
    const std::string site = ReleaseSitePrefix();
    if (!release.Installable() || release.bytes == 0 || release.bytes > kMaxPackageBytes ||
        release.download.compare(0, site.size(), site) != 0 || release.download.size() <= site.size() ||
        release.download[site.size()] != '/')
        return Core::MakeError("This release has no package to install.");

    FileDescriptor file;
    uint64_t received = 0;
    const std::string downloading = "Downloading version " + release.tag + "...";
    HttpRequest request{GetReleaseService().siteHost, release.download.substr(site.size()), {},
                        kDownloadReceiveTimeoutMs, kDownloadChunkBytes};
    Core::Result<HttpResponse> response = HttpGet(request, [&](std::span<const char> chunk) -> Core::Status {
        if (!file.Valid()) {
            // Replaces a left-over file, but never writes through a link placed there.
            file = FileDescriptor(::open(destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
            if (!file.Valid()) {
                return Core::MakeError(
                    "Cannot write to the game folder. Move the game to a folder you can write to, or download the "
                    "update from the release page.");
            }
        }
        received += chunk.size();
        if (received > release.bytes) return Core::MakeError("The download is larger than GitHub reported.");
        if (!WriteAll(file.Get(), chunk.data(), chunk.size())) return Core::MakeError("Cannot save the download.");
        if (progress) progress(downloading, static_cast<int>(received * 100 / release.bytes));
        return {};
    });
    if (!response) return std::move(response).TakeError();
    if (response->status != 200)
        return Core::MakeError(fmt::format("GitHub returned status {} for the download.", response->status));
    if (!response->complete || received != release.bytes) return Core::MakeError("The download ended early. Try again.");
    // A failed close can lose written bytes: that is a write error, not a damaged download.
    if (!file.Close()) return Core::MakeError("Cannot save the download.");

    if (progress) progress("Checking the download...", -1);
    Core::Result<std::string> digest = HashFileSha256(destination, {});
    if (!digest) return std::move(digest).TakeError();
    if (UpperCase(*digest) != release.sha256) return Core::MakeError("The download does not match GitHub's checksum.");
    return {};
}

Core::Status UnpackUpdatePackage(const fs::path& archivePath, const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return CannotWrite(folder.string(), error.value());

    // A small archive that unpacks to gigabytes would fill the disk before any check of
    // its files could refuse it.
    const uint64_t archiveBytes = fs::file_size(archivePath, error);
    if (error) return Core::MakeError(kCannotUnpack);
    uint64_t budget = UnpackedByteBound(archiveBytes);
    const std::optional<uint64_t> declared = DeclaredUnpackedBytes(archivePath);
    if (!declared) return Core::MakeError(kCannotUnpack);
    if (*declared > budget)
        return Core::MakeError(fmt::format("{} Its files would take more than {} bytes, the most a {}-byte package may hold.",
                                           kCannotUnpack, budget, archiveBytes));

    ArchiveReader reader = OpenArchive(archivePath);
    if (!reader) return Core::MakeError(kCannotUnpack);
    while (true) {
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF) break;
        if (status < ARCHIVE_WARN) return Core::MakeError(kCannotUnpack);
        const char* utf8 = archive_entry_pathname_utf8(entry);
        const char* raw = utf8 ? utf8 : archive_entry_pathname(entry);
        if (!raw) return Core::MakeError(kCannotUnpack);
        const std::string name(raw);
        const std::string shown = Core::EscapeOutsideText(name);

        const auto type = archive_entry_filetype(entry);
        if (type == AE_IFLNK || archive_entry_symlink(entry) || archive_entry_hardlink(entry))
            return Core::MakeError(std::string(kCannotUnpack) + " It holds a link: " + shown);
        if (type != AE_IFREG && type != AE_IFDIR)
            return Core::MakeError(std::string(kCannotUnpack) + " It holds a special file: " + shown);
        std::optional<fs::path> target = EntryTarget(folder, name);
        if (target && type == AE_IFDIR && target->lexically_relative(folder.lexically_normal()) == ".") continue;
        if (!target || target->lexically_relative(folder.lexically_normal()) == ".")
            return Core::MakeError(std::string(kCannotUnpack) + " It holds an unsafe path: " + shown);

        if (type == AE_IFDIR) {
            fs::create_directories(*target, error);
            if (error) return CannotWrite(name, error.value());
            continue;
        }
        // Owner read and write always; execute bits as packed; never set-id bits or
        // write access for others.
        const mode_t mode = (static_cast<mode_t>(archive_entry_perm(entry)) & 0755) | 0600;
        if (Core::Status written = WriteEntryData(reader.get(), entry, name, *target, mode, budget); !written)
            return written;
    }
    return {};
}

Core::Status CheckUnpackedUpdate(const fs::path& folder, std::string_view expectedVersion) {
    if (PassesThroughLink(folder, "release.json")) return Core::MakeError("The update has a link: release.json");
    Core::Result<ReleaseManifest> manifest = ReadReleaseManifest(folder);
    if (!manifest) return std::move(manifest).TakeError();
    if (manifest->version != expectedVersion)
        return Core::MakeError("The update reports the wrong version: " + manifest->version);

    std::set<fs::path> listed;
    for (const ReleaseFile& file : manifest->files) {
        const fs::path full = folder / file.path;
        if (PassesThroughLink(folder, file.path))
            return Core::MakeError("The update has a link: " + Core::EscapeOutsideText(file.path.string()));
        std::error_code error;
        const fs::file_status status = fs::symlink_status(full, error);
        // Hashing would block on a pipe or read a device: neither belongs in a package.
        if (!error && fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status))
            return Core::MakeError("A file in the update is damaged: " + Core::EscapeOutsideText(file.path.string()));
        Core::Result<std::string> digest = HashFileSha256(full, {});
        if (!digest) return std::move(digest).TakeError();
        if (UpperCase(*digest) != file.sha256)
            return Core::MakeError("A file in the update is damaged: " + Core::EscapeOutsideText(file.path.string()));
        listed.insert(file.path.lexically_normal());
    }
    for (const char* required : kRequiredPackageFiles)
        if (!listed.count(fs::path(required))) return Core::MakeError(std::string("The update is missing ") + required);

    try {
        std::error_code error;
        fs::recursive_directory_iterator walk(folder, fs::directory_options::none, error);
        if (error) return Core::MakeError("Cannot read the unpacked update.");
        while (walk != fs::recursive_directory_iterator()) {
            const fs::file_status status = walk->symlink_status();
            const fs::path relative = walk->path().lexically_relative(folder);
            if (fs::is_symlink(status))
                return Core::MakeError("The update has a link: " + Core::EscapeOutsideText(relative.string()));
            if (!fs::is_directory(status) && relative != "release.json" && !listed.count(relative))
                return Core::MakeError("The update has an unexpected file: " + Core::EscapeOutsideText(relative.string()));
            walk.increment(error);
            if (error) throw fs::filesystem_error("recursive_directory_iterator", folder, error);
        }
    } catch (const fs::filesystem_error& failure) {
        return Core::MakeError(failure.what());
    }
    return {};
}

}  // namespace OV::Launcher
