#include "launcher/Verify.h"

#include "content/Disc.h"
#include "core/AtomicFile.h"
#include "core/Log.h"
#include "core/PathText.h"
#include "launcher/LauncherSeams.h"

#include <fmt/format.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <vector>
#include <unistd.h>

#ifndef OV_SUPPORTED_DUMP_SIZE
#define OV_SUPPORTED_DUMP_SIZE 0
#endif
#ifndef OV_SUPPORTED_DUMP_SHA256
#define OV_SUPPORTED_DUMP_SHA256 ""
#endif
#ifndef OV_SUPPORTED_DUMP_SHA1
#define OV_SUPPORTED_DUMP_SHA1 ""
#endif

namespace OV::Launcher {
namespace {

// File reads go through a buffer that stays in the L2 cache, so the kernel's copy
// and the hash that follows both work from it; a larger buffer streams through L3.
constexpr size_t kReadBytes = 64 << 10;
// A CHD is decoded ahead by worker threads in chunks of this many bytes (rounded
// down to whole sectors); larger chunks keep the workers' hand-over rare.
constexpr size_t kChdChunkBytes = 1 << 20;
constexpr uint64_t kRawSectorBytes = 2352;

FileIdentity IdentityOf(const struct stat& info) {
    return {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino), static_cast<uint64_t>(info.st_size),
            static_cast<int64_t>(info.st_mtim.tv_sec), static_cast<int64_t>(info.st_mtim.tv_nsec)};
}

// Opens a disc file for reading only when it is a regular file: a FIFO would block the
// open (and every read) for ever, a folder reads as a huge size.
Core::Result<int> OpenDiscFile(const std::filesystem::path& path) {
    Core::ReadFileOutcome refusal = Core::ReadFileOutcome::Ok;
    Core::Result<Core::UniqueFd> opened = Core::OpenRegularFile(path, &refusal);
    if (refusal == Core::ReadFileOutcome::Missing || refusal == Core::ReadFileOutcome::CannotOpen)
        return Core::MakeError(FormatDiscReadError(path));
    if (!opened) return Core::MakeError("Missing or unreadable file: " + Core::EscapeOutsideText(path.string()));
    return opened->Release();
}

struct DigestContext {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

SupportedDump ConfiguredSupportedDump() {
    return {static_cast<uint64_t>(OV_SUPPORTED_DUMP_SIZE), OV_SUPPORTED_DUMP_SHA256, OV_SUPPORTED_DUMP_SHA1};
}
const SupportedDump& GetSupportedDump() {
    static const SupportedDump configured = ConfiguredSupportedDump();
    return g_LauncherSeams.supportedDump ? *g_LauncherSeams.supportedDump : configured;
}

void CloseVerificationHandle(int fd) {
    if (fd >= 0 && ::close(fd) != 0)
        Core::LogFormatPlain(Core::LogLevel::Warn, "launcher.verify", "Cannot close disc verification handle");
}

VerifiedDisc::VerifiedDisc(std::filesystem::path imagePath, std::string digest, int fd)
    : image(std::move(imagePath)), sha256(std::move(digest)), file(fd) {
    struct stat info {};
    if (fd >= 0 && ::fstat(fd, &info) == 0) identity = IdentityOf(info);
}
VerifiedDisc::VerifiedDisc(VerifiedDisc&& other) noexcept
    : image(std::move(other.image)),
      sha256(std::move(other.sha256)),
      file(std::exchange(other.file, -1)),
      identity(other.identity) {}
VerifiedDisc& VerifiedDisc::operator=(VerifiedDisc&& other) noexcept {
    if (this != &other) {
        CloseVerificationHandle(file);
        image = std::move(other.image);
        sha256 = std::move(other.sha256);
        file = std::exchange(other.file, -1);
        identity = other.identity;
    }
    return *this;
}
VerifiedDisc::~VerifiedDisc() { CloseVerificationHandle(file); }

std::string FormatDiscReadError(const std::filesystem::path& path) {
    return fmt::format("Cannot read disc file {}: {}\nClose programs that are modifying the image and try again.",
                       Core::EscapeOutsideText(path.string()), std::strerror(errno));
}

std::string FormatChecksumMismatch(const std::string& selectedSha256) {
    return fmt::format(
        "Unsupported or modified disc: checksum mismatch.\nRequired: Ostrevane USA (SLUS-07713), unmodified raw "
        "dump.\nExpected SHA-256: {}\nSelected SHA-256: {}\nExpected SHA-1: {}\nUse your own matching dump. No "
        "extraction or game launch was started.",
        GetSupportedDump().sha256, selectedSha256, GetSupportedDump().sha1);
}

ChunkReader FileChunks(int fd, const std::filesystem::path& path) {
    return [fd, path](std::span<uint8_t> buffer) -> Core::Result<size_t> {
        while (true) {
            ssize_t got = ::read(fd, buffer.data(), buffer.size());
            if (got >= 0) return static_cast<size_t>(got);
            if (errno != EINTR) return Core::MakeError(FormatDiscReadError(path));
        }
    };
}

Core::Result<std::string> HashChunksSha256(const ChunkReader& reader, uint64_t expectedTotal,
                                           const VerifyProgress& progress) {
    return HashChunksSha256(reader, expectedTotal, progress, kReadBytes);
}

Core::Result<std::string> HashChunksSha256(const ChunkReader& reader, uint64_t expectedTotal,
                                           const VerifyProgress& progress, size_t bufferBytes) {
    std::unique_ptr<EVP_MD_CTX, DigestContext> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return Core::MakeError(fmt::format("Cannot initialize SHA-256 (0x{:08X}).", 0u));

    std::vector<uint8_t> buffer(bufferBytes);
    int lastPercent = -1;
    auto report = [&](int percent) {
        if (progress && percent != lastPercent) progress(percent);
        lastPercent = percent;
    };
    report(0);
    uint64_t total = 0;
    while (true) {
        Core::Result<size_t> got = reader(std::span<uint8_t>(buffer));
        if (!got) return std::move(got).TakeError();
        if (*got == 0) break;
        if (EVP_DigestUpdate(context.get(), buffer.data(), *got) != 1)
            return Core::MakeError(fmt::format("Cannot hash disc bytes (0x{:08X}).", 0u));
        total += *got;
        if (progress)
            report(expectedTotal == 0 ? 100
                                      : static_cast<int>(static_cast<double>(total) / static_cast<double>(expectedTotal) * 100.0));
    }
    if (total != expectedTotal) return Core::MakeError("The disc file changed while being read.");

    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1 || length != 32)
        return Core::MakeError("Cannot finish the SHA-256 checksum.");
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text(64, '0');
    for (unsigned i = 0; i < 32; ++i) {
        text[2 * i] = kHex[digest[i] >> 4];
        text[2 * i + 1] = kHex[digest[i] & 15];
    }
    report(100);
    return text;
}

Core::Result<std::string> HashFileSha256(const std::filesystem::path& path, const VerifyProgress& progress) {
    Core::Result<int> opened = OpenDiscFile(path);
    if (!opened) return std::move(opened).TakeError();
    const int fd = *opened;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    off_t size = ::lseek(fd, 0, SEEK_END);
    if (size < 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
        std::string error = FormatDiscReadError(path);
        CloseVerificationHandle(fd);
        return Core::MakeError(error);
    }
    Core::Result<std::string> digest = HashChunksSha256(FileChunks(fd, path), static_cast<uint64_t>(size), progress);
    CloseVerificationHandle(fd);
    return digest;
}

}  // namespace OV::Launcher

#include "launcher/ChdChunks.h"
#include "launcher/CueCheck.h"

#include <thread>

namespace OV::Launcher {

Core::Result<VerifiedDisc> VerifyBin(const std::filesystem::path& bin, const VerifyProgress& progress) {
    const SupportedDump& dump = GetSupportedDump();
    Core::Result<int> opened = OpenDiscFile(bin);
    if (!opened) return std::move(opened).TakeError();
    const int fd = *opened;
    VerifiedDisc disc(bin, {}, fd);  // closes the handle on every way out but success
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    off_t size = ::lseek(fd, 0, SEEK_END);
    if (size < 0 || ::lseek(fd, 0, SEEK_SET) != 0) return Core::MakeError(FormatDiscReadError(bin));
    if (static_cast<uint64_t>(size) != dump.size)
        return Core::MakeError(fmt::format(
            "Wrong BIN size: {} bytes.\nThis build requires the unmodified Ostrevane USA (SLUS-07713) raw dump: "
            "exactly {} bytes.\nRenaming a different image will not make it compatible. No extraction or game "
            "launch was started.",
            size, dump.size));
    Core::Result<std::string> digest = HashChunksSha256(FileChunks(fd, bin), dump.size, progress);
    if (!digest) return std::move(digest).TakeError();
    if (*digest != dump.sha256) return Core::MakeError(FormatChecksumMismatch(*digest));
    disc.sha256 = std::move(*digest);
    return disc;
}

namespace {

bool HasExtension(const std::filesystem::path& path, std::string_view upper) {
    std::string extension = path.extension().string();
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return extension == upper;
}

}  // namespace

Core::Result<VerifiedDisc> VerifyChd(const std::filesystem::path& chd, const VerifyProgress& progress) {
    const SupportedDump& dump = GetSupportedDump();
    const std::filesystem::path image = std::filesystem::absolute(chd).lexically_normal();
    Core::Result<int> file = OpenDiscFile(image);
    if (!file) return std::move(file).TakeError();
    const int fd = *file;
    VerifiedDisc disc(image, {}, fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    Core::Result<std::unique_ptr<Content::Disc>> opened = Content::Disc::Open(image);
    if (!opened)
        return Core::MakeError("Unsupported or damaged CHD.\n" + opened.ErrorText() +
                               "\nNo extraction or game launch was started.");
    Content::DiscImage& sectors = (*opened)->Image();
    const uint64_t bytes = sectors.sectorCount * kRawSectorBytes;
    if (bytes != dump.size)
        return Core::MakeError(fmt::format(
            "Wrong CHD size: it holds {} bytes of disc data.\nThis build requires the unmodified Ostrevane USA "
            "(SLUS-07713) raw dump: exactly {} bytes.\nRenaming a different image will not make it compatible. No "
            "extraction or game launch was started.",
            bytes, dump.size));
    // Hunks are decoded ahead on worker threads; the hash takes them in order.
    const uint32_t chunkSectors = static_cast<uint32_t>(kChdChunkBytes / kRawSectorBytes);
    ChdChunks chunks(image, **opened, chunkSectors,
                     std::min(16u, std::max(1u, std::thread::hardware_concurrency())));
    Core::Result<std::string> digest =
        HashChunksSha256([&](std::span<uint8_t> buffer) { return chunks.Next(buffer); }, dump.size, progress,
                         size_t{chunkSectors} * kRawSectorBytes);
    if (!digest) return std::move(digest).TakeError();
    if (*digest != dump.sha256) return Core::MakeError(FormatChecksumMismatch(*digest));
    disc.sha256 = std::move(*digest);
    return disc;
}

Core::Result<VerifiedDisc> VerifyDisc(const std::filesystem::path& image, const VerifyProgress& progress) {
    if (image.empty()) return Core::MakeError("Select a .cue, .chd or .bin file.");
    if (!GetSupportedDump().Configured()) return Core::MakeError(kNoSupportedDumpMessage);
    Core::Result<VerifiedDisc> verified = [&]() -> Core::Result<VerifiedDisc> {
        if (HasExtension(image, ".CHD")) return VerifyChd(image, progress);
        if (HasExtension(image, ".BIN")) return VerifyBin(std::filesystem::absolute(image).lexically_normal(), progress);
        // The descriptor is read as text: a FIFO in its place would block that read.
        // (A descriptor that cannot be opened at all is the descriptor check's to name.)
        if (HasExtension(image, ".CUE")) {
            Core::ReadFileOutcome refusal = Core::ReadFileOutcome::Ok;
            (void)Core::OpenRegularFile(image, &refusal);
            if (refusal == Core::ReadFileOutcome::NotRegular)
                return Core::MakeError("Missing or unreadable file: " + Core::EscapeOutsideText(image.string()));
        }
        Core::Result<std::filesystem::path> bin = ValidateCueDescriptor(image);
        if (!bin) return std::move(bin).TakeError();
        return VerifyBin(std::filesystem::absolute(*bin).lexically_normal(), progress);
    }();
    // What was hashed must still be what is open: a write during the hash would
    // otherwise go unnoticed until the bytes are read again.
    if (verified)
        if (Core::Status unchanged = CheckDiscUnchanged(*verified); !unchanged) return std::move(unchanged).TakeError();
    return verified;
}

Core::Status CheckDiscUnchanged(const VerifiedDisc& disc) {
    struct stat open {};
    struct stat named {};
    const bool same = disc.file >= 0 && ::fstat(disc.file, &open) == 0 && ::stat(disc.image.c_str(), &named) == 0 &&
                      IdentityOf(open) == disc.identity && IdentityOf(named) == disc.identity;
    if (same) return {};
    return Core::MakeError(fmt::format(
        "The disc file changed after it was verified: {}\nClose programs that are modifying the image and try again.",
        disc.image.string()));
}

}  // namespace OV::Launcher
