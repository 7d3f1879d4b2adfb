#pragma once
// The three checks an update package passes before anything installed is touched: the
// download into update.zip with exactly the size and SHA-256 the release service reported,
// the unpacking into update-staging, and the proof that the unpacked folder holds exactly
// the files its own release.json lists, with their digests, at the expected version.

#include "core/Result.h"
#include "launcher/LatestRelease.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace OV::Launcher {

// Text and percent; -1 marks a step without a measurable length.
using UpdateProgress = std::function<void(const std::string& text, int percent)>;

// The programs every package must list, in the order they are looked for. The programs
// link the system's shared libraries, so no library files are required beside them.
inline constexpr std::array<const char*, 3> kRequiredPackageFiles = {"OV.Launcher", "OV.Desktop", "OV.Extract"};

inline constexpr long kDownloadReceiveTimeoutMs = 30000;

// The most bytes an archive may unpack to: kMaxUnpackRatio times its own size, at least
// kMinUnpackedBound and never above kMaxUnpackedBytes.
inline constexpr uint64_t kMaxUnpackRatio = 10;
inline constexpr uint64_t kMinUnpackedBound = 16ull << 20;    // 16 MiB
inline constexpr uint64_t kMaxUnpackedBytes = 1ull << 30;     // 1 GiB
inline constexpr size_t kDownloadChunkBytes = 65536;

// release must be installable; progress may be empty.
Core::Status DownloadUpdatePackage(const LatestRelease& release, const std::filesystem::path& destination,
                                   const UpdateProgress& progress);
// Unpacks a zip archive in process. Entries with an absolute name, a ".." element, links,
// devices and other special files are refused, so nothing can land outside folder. An
// archive whose entries would take more than its bound is refused before anything is
// written.
Core::Status UnpackUpdatePackage(const std::filesystem::path& archive, const std::filesystem::path& folder);
// A link anywhere in the tree is refused, never followed.
Core::Status CheckUnpackedUpdate(const std::filesystem::path& folder, std::string_view expectedVersion);

}  // namespace OV::Launcher
