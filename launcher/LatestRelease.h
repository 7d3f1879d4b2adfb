#pragma once
// The latest published release as the release service describes it: its tag, its page
// and, when it carries a usable package for this platform, the package's address, size
// and SHA-256 digest.

#include "core/Result.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace OV::Launcher {

// The release service: host of its REST API, host of the release site (pages and
// downloads), and the repository's "owner/name". Build settings (OV_RELEASE_API_HOST,
// OV_RELEASE_SITE_HOST, OV_RELEASE_REPOSITORY), empty by default; a build without them
// has no release service and never goes on the network for updates.
struct ReleaseService {
    std::string apiHost;
    std::string siteHost;
    std::string repository;

    bool Configured() const { return !apiHost.empty() && !siteHost.empty() && !repository.empty(); }
};
// The service in use: the build's setting unless a test put its own in the launcher's seams.
const ReleaseService& GetReleaseService();

inline constexpr const char* kNoReleaseServiceMessage =
    "This build has no release service configured (its hosts and repository are build settings), so it cannot "
    "check for updates.";

// This build's package: "OV-Kilnbridge-<tag>-linux-x64.zip".
inline constexpr const char* kPackagePlatform = "linux-x64";
inline constexpr uint64_t kMaxPackageBytes = 268435456;             // 256 MiB
inline constexpr size_t kMaxReleaseDescriptionBytes = 4194304;      // 4 MiB
inline constexpr long kReleaseQueryReceiveTimeoutMs = 5000;

struct LatestRelease {
    std::string tag;       // "tag_name" as received; always a version text
    std::string page;      // "html_url"; always under ReleasePagePrefix()
    std::string download;  // package address; empty when there is nothing to install
    uint64_t bytes = 0;    // 1..kMaxPackageBytes with a package, else 0
    std::string sha256;    // 64 upper-case hex digits with a package, else empty

    bool Installable() const { return !download.empty(); }
};

std::string ReleaseQueryPath();
std::string ReleasePagePrefix();
std::string ReleaseSitePrefix();  // "https://" + the release site's host
std::string PackageName(std::string_view tag);
std::string PackageAddress(std::string_view tag);

// Asks the release service for its latest release; blocks until the exchange ends.
Core::Result<LatestRelease> FetchLatestRelease();
Core::Result<LatestRelease> ParseLatestRelease(std::string_view body);
// Fills download, bytes and sha256 from the first asset that qualifies; never fails.
void SelectReleasePackage(const nlohmann::json& document, LatestRelease& release);

}  // namespace OV::Launcher
