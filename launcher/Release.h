#pragma once
// release.json: the manifest of a packaged release, its readers, and version texts.

#include "core/Result.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OV::Launcher {

struct ReleaseFile {
    std::filesystem::path path;  // relative; "\" in the manifest becomes "/"
    std::string sha256;          // upper case
};

struct ReleaseManifest {
    std::string version;
    std::vector<ReleaseFile> files;
};

// The installed "version" text, or empty for any problem with the file.
std::string ReadInstalledVersion(const std::filesystem::path& folder);
Core::Result<ReleaseManifest> ReadReleaseManifest(const std::filesystem::path& folder);

// [v]N(.N)*, each N a decimal that fits in 64 bits unsigned.
std::optional<std::vector<uint64_t>> ParseReleaseVersion(std::string_view text);
// 1: latest is newer; 0: equal or older; 2: either is not a version.
int CompareReleaseVersions(std::string_view installed, std::string_view latest);

}  // namespace OV::Launcher
