#pragma once
// Proof that a chosen image is the supported dump: its exact raw size and the SHA-256
// of all its bytes (the decoded raw sectors for a CHD).

#include "core/Result.h"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

namespace OV::Launcher {

// The supported dump's identity: build settings (OV_SUPPORTED_DUMP_SIZE, _SHA256, _SHA1),
// empty by default; a build without them refuses every disc.
struct SupportedDump {
    uint64_t size = 0;
    std::string sha256;  // 64 upper-case hex digits
    std::string sha1;    // 40 upper-case hex digits, shown in messages only

    bool Configured() const { return size != 0 && sha256.size() == 64; }
};
// The dump in use: the build's setting unless a test put its own in the launcher's seams.
const SupportedDump& GetSupportedDump();
// The build's own setting, whatever a test has put in its place.
SupportedDump ConfiguredSupportedDump();

using ChunkReader = std::function<Core::Result<size_t>(std::span<uint8_t>)>;
using VerifyProgress = std::function<void(int percent)>;

// What identifies the bytes of a file on this system: which file it is, how long it is
// and when it was last written.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;

    bool operator==(const FileIdentity&) const = default;
};

// An open image kept open while it is used, so that what was verified is what is read.
// Nothing stops another program from writing to it meanwhile (there is no share-deny
// open here), so the identity taken when it was opened is checked again after use.
class VerifiedDisc {
public:
    VerifiedDisc(std::filesystem::path image, std::string sha256, int fd);
    VerifiedDisc(VerifiedDisc&& other) noexcept;
    VerifiedDisc& operator=(VerifiedDisc&& other) noexcept;
    VerifiedDisc(const VerifiedDisc&) = delete;
    VerifiedDisc& operator=(const VerifiedDisc&) = delete;
    ~VerifiedDisc();

    std::filesystem::path image;
    std::string sha256;
    int file = -1;
    FileIdentity identity;  // of the open file, taken when it was opened
};

// Success while both the open file and the file at the image's path are still the one
// that was verified, unchanged; otherwise a message that names the image.
Core::Status CheckDiscUnchanged(const VerifiedDisc& disc);

Core::Result<std::string> HashChunksSha256(const ChunkReader& reader, uint64_t expectedTotal,
                                           const VerifyProgress& progress);
// The same with a read buffer of bufferBytes (a reader that fills whole chunks needs one chunk).
Core::Result<std::string> HashChunksSha256(const ChunkReader& reader, uint64_t expectedTotal,
                                           const VerifyProgress& progress, size_t bufferBytes);
Core::Result<std::string> HashFileSha256(const std::filesystem::path& path, const VerifyProgress& progress);
// Reads an open file sequentially; a failed read gives FormatDiscReadError(path).
ChunkReader FileChunks(int fd, const std::filesystem::path& path);

// Must be called right after the failing system call (it reads errno).
std::string FormatDiscReadError(const std::filesystem::path& path);
std::string FormatChecksumMismatch(const std::string& selectedSha256);

// Closes a verification handle; a failure is logged as a warning, never an error.
void CloseVerificationHandle(int fd);

}  // namespace OV::Launcher

namespace OV::Launcher {

inline constexpr const char* kNoSupportedDumpMessage =
    "This build has no supported dump configured (its size and SHA-256 are build settings), so no disc can be "
    "verified. No extraction or game launch was started.";

// A .chd (any case) is hashed as its decoded raw sectors, a .bin as it is; any other
// path is taken as a CUE descriptor naming the BIN.
Core::Result<VerifiedDisc> VerifyDisc(const std::filesystem::path& image, const VerifyProgress& progress);
Core::Result<VerifiedDisc> VerifyBin(const std::filesystem::path& bin, const VerifyProgress& progress);
Core::Result<VerifiedDisc> VerifyChd(const std::filesystem::path& chd, const VerifyProgress& progress);

}  // namespace OV::Launcher
