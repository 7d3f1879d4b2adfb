/*
 * Asks the configured release service for its latest release and turns the JSON answer into a
 * LatestRelease. FetchLatestRelease collects the body and maps HTTP statuses to messages,
 * ParseLatestRelease checks the tag and the page, and SelectReleasePackage looks for an asset to
 * install. The package's name and address are built here from the tag and compared with the
 * answer, so the answer cannot choose another download address. A release without a matching asset
 * is still a valid result, just not an installable one.
 */
#include "launcher/LatestRelease.h"

#include "launcher/Http.h"
#include "launcher/LauncherSeams.h"
#include "launcher/Release.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#ifndef OV_RELEASE_API_HOST
#define OV_RELEASE_API_HOST ""
#endif
#ifndef OV_RELEASE_SITE_HOST
#define OV_RELEASE_SITE_HOST ""
#endif
#ifndef OV_RELEASE_REPOSITORY
#define OV_RELEASE_REPOSITORY ""
#endif

namespace OV::Launcher {
namespace {

// The pointer refers to the string inside object, so it must not outlive it; null stands for a
// missing member and for one of another type.
const std::string* StringMember(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool QualifiesAsPackage(const nlohmann::json& asset, const std::string& name, const std::string& address) {
    const std::string* assetName = StringMember(asset, "name");
    const std::string* state = StringMember(asset, "state");
    const std::string* url = StringMember(asset, "browser_download_url");
    const std::string* digest = StringMember(asset, "digest");
    auto size = asset.find("size");
    if (!assetName || *assetName != name || !state || *state != "uploaded" || !url || *url != address) return false;
    // A JSON integer written without sign, fraction or exponent.
    if (size == asset.end() || !size->is_number_unsigned()) return false;
    // An integer too large for 64 bits is parsed as floating point and was turned away above, so
    // this read is exact.
    const uint64_t bytes = size->get<uint64_t>();
    // Both ends are allowed: 1 and 268435456 pass, 0 and 268435457 do not.
    if (bytes < 1 || bytes > kMaxPackageBytes) return false;
    // 71 is the 7 characters of "sha256:" plus 64 hex digits.
    if (!digest || digest->size() != 71 || digest->compare(0, 7, "sha256:") != 0) return false;
    for (size_t i = 7; i < digest->size(); ++i)
        if (!IsHexDigit((*digest)[i])) return false;
    return true;
}

}  // namespace

const ReleaseService& GetReleaseService() {
    static const ReleaseService configured{OV_RELEASE_API_HOST, OV_RELEASE_SITE_HOST, OV_RELEASE_REPOSITORY};
    return g_LauncherSeams.releaseService ? *g_LauncherSeams.releaseService : configured;
}

std::string ReleaseQueryPath() { return "/repos/" + GetReleaseService().repository + "/releases/latest"; }
std::string ReleaseSitePrefix() { return "https://" + GetReleaseService().siteHost; }
std::string ReleasePagePrefix() { return ReleaseSitePrefix() + "/" + GetReleaseService().repository + "/releases/"; }
std::string PackageName(std::string_view tag) { return fmt::format("OV-Kilnbridge-{}-{}.zip", tag, kPackagePlatform); }
// For tag v1.2.0 this is the page prefix followed by
// download/v1.2.0/OV-Kilnbridge-v1.2.0-linux-x64.zip.
std::string PackageAddress(std::string_view tag) {
    return ReleasePagePrefix() + "download/" + std::string(tag) + "/" + PackageName(tag);
}

// Needs release.tag to be set, as the expected name and address derive from it. The first
// qualifying asset wins; without one, release is left as it came in.
void SelectReleasePackage(const nlohmann::json& document, LatestRelease& release) {
    if (!document.is_object()) return;
    auto assets = document.find("assets");
    if (assets == document.end() || !assets->is_array()) return;
    const std::string name = PackageName(release.tag), address = PackageAddress(release.tag);
    for (const nlohmann::json& asset : *assets) {
        if (!asset.is_object() || !QualifiesAsPackage(asset, name, address)) continue;
        release.download = address;
        release.bytes = asset["size"].get<uint64_t>();
        release.sha256 = asset["digest"].get<std::string>().substr(7);
        // Upper-casing gives a digest one form whichever case the service used: "sha256:ab3f..."
        // ends up as "AB3F...".
        for (char& c : release.sha256)
            if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
        return;
    }
}

Core::Result<LatestRelease> ParseLatestRelease(std::string_view body) {
    // With exceptions turned off, malformed text yields a discarded value, which is not an object
    // and so gets the same error as JSON of the wrong shape.
    const nlohmann::json document = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    const std::string* tag = document.is_object() ? StringMember(document, "tag_name") : nullptr;
    const std::string* page = document.is_object() ? StringMember(document, "html_url") : nullptr;
    if (!tag || !page) return Core::MakeError("GitHub's response was not a release.");

    LatestRelease release{*tag, *page, {}, 0, {}};
    // Runs before the tag goes into a file name and an address: only digits and dots after an
    // optional "v" pass, so the tag cannot bring in a slash.
    if (!ParseReleaseVersion(release.tag))
        return Core::MakeError("GitHub's latest release has an unknown version: " + release.tag);
    if (release.page.compare(0, ReleasePagePrefix().size(), ReleasePagePrefix()) != 0)
        return Core::MakeError("GitHub's response has an unexpected release page.");
    SelectReleasePackage(document, release);
    return release;
}

Core::Result<LatestRelease> FetchLatestRelease() {
    if (!GetReleaseService().Configured()) return Core::MakeError(kNoReleaseServiceMessage);

    std::string body;
    HttpRequest request{GetReleaseService().apiHost, ReleaseQueryPath(), "Accept: application/vnd.github+json",
                        kReleaseQueryReceiveTimeoutMs, 0};
    // The cap holds while the answer streams in: nothing past 4 MiB is ever kept.
    Core::Result<HttpResponse> response = HttpGet(request, [&](std::span<const char> chunk) -> Core::Status {
        // Tested before appending: a body of exactly 4194304 bytes is accepted, while a chunk that
        // would go one byte further is dropped whole and ends the transfer.
        if (body.size() + chunk.size() > kMaxReleaseDescriptionBytes) {
            return Core::MakeError("GitHub's response was unexpectedly large.");
        }
        body.append(chunk.data(), chunk.size());
        return {};
    });
    // Carries network failures as well as the size error from the sink above.
    if (!response) return std::move(response).TakeError();

    switch (response->status) {
        case 200: break;
        case 403:
        case 429: return Core::MakeError("GitHub is limiting requests. Try again later.");
        case 404: return Core::MakeError("GitHub lists no published release yet.");
        default: return Core::MakeError(fmt::format("GitHub returned status {}.", response->status));
    }
    // A 200 answer cut short is reported as the network error, so a truncated body is not mistaken
    // for a malformed release.
    if (!response->complete) return Core::MakeError(response->failure);
    return ParseLatestRelease(body);
}

}  // namespace OV::Launcher
