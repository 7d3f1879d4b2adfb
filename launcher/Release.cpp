/*
 * Reads a release folder's release.json, and parses and compares version texts.
 * ReadInstalledVersion answers a missing or damaged file with an empty text, whereas
 * ReadReleaseManifest reports an error and never returns a partial list. Both read through
 * ReadJsonQuietly, which parses without exceptions. CompareReleaseVersions relies on
 * ParseReleaseVersion for what counts as a version.
 */
#include "launcher/Release.h"

#include "core/AtomicFile.h"
#include "launcher/Settings.h"
#include "launcher/UpdateApply.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace OV::Launcher {
namespace fs = std::filesystem;

namespace {

// The document, or a discarded value for any problem; `opened` tells whether something
// stands at the name (a folder there reads as a damaged file, never as an exception).
nlohmann::json ReadJsonQuietly(const fs::path& file, bool& opened) {
    const Core::ReadFileResult read = Core::ReadRegularFile(file, kMaxJsonFileBytes);
    // Any other failed outcome still counts as opened, which lets ReadReleaseManifest tell a
    // damaged file from an absent one.
    opened = read.outcome != Core::ReadFileOutcome::Missing && read.outcome != Core::ReadFileOutcome::CannotOpen;
    if (read.outcome != Core::ReadFileOutcome::Ok) return nlohmann::json(nlohmann::json::value_t::discarded);
    return nlohmann::json::parse(read.bytes, nullptr, false);
}

// An empty result covers a missing member, one of another type and an empty string alike, so
// callers test only for empty.
std::string StringMember(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::string ReadInstalledVersion(const fs::path& folder) {
    bool opened = false;
    nlohmann::json document = ReadJsonQuietly(folder / "release.json", opened);
    return document.is_object() ? StringMember(document, "version") : std::string();
}

Core::Result<ReleaseManifest> ReadReleaseManifest(const fs::path& folder) {
    bool opened = false;
    nlohmann::json document = ReadJsonQuietly(folder / "release.json", opened);
    if (!opened) return Core::MakeError("The release has no release.json.");
    const char* damaged = "The release's release.json is damaged.";
    if (!document.is_object()) return Core::MakeError(damaged);
    auto files = document.find("files");
    std::string version = StringMember(document, "version");
    // An empty files array is accepted; an empty version is not.
    if (files == document.end() || !files->is_array() || version.empty()) return Core::MakeError(damaged);

    ReleaseManifest manifest{version, {}};
    for (const nlohmann::json& entry : *files) {
        if (!entry.is_object()) return Core::MakeError(damaged);
        std::string pathText = StringMember(entry, "path");
        std::string digest = StringMember(entry, "sha256");
        std::string native = pathText;
        // A backslash is an ordinary character in a Linux file name, so it is converted before the
        // path check: "a\..\b" is judged as "a/../b".
        std::replace(native.begin(), native.end(), '\\', '/');
        fs::path path(native);
        if (!IsSafeRelativePath(path) || digest.empty())
            return Core::MakeError("The release lists an unsafe file: " + pathText);
        for (char& c : digest)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        manifest.files.push_back({std::move(path), std::move(digest)});
    }
    return manifest;
}

// "v1.20.3" gives {1, 20, 3}. "v", "1.", "1..2" and "1.2-beta" give nullopt, because each dot
// needs a number on both sides and nothing may follow the last one.
std::optional<std::vector<uint64_t>> ParseReleaseVersion(std::string_view text) {
    if (!text.empty() && text.front() == 'v') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::vector<uint64_t> components;
    size_t i = 0;
    while (true) {
        size_t start = i;
        uint64_t value = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            uint64_t digit = static_cast<uint64_t>(text[i] - '0');
            // Tests for overflow before multiplying: 18446744073709551615 is still accepted, while
            // a last digit of 6 is refused.
            if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
            value = value * 10 + digit;
        }
        if (i == start) return std::nullopt;
        components.push_back(value);
        if (i == text.size()) return components;
        if (text[i] != '.' || i + 1 == text.size()) return std::nullopt;
        ++i;
    }
}

// Returns 1 when latest is newer, 0 when it is equal or older, and 2 when either text is not a
// version. Components compare as numbers, so 1.9 against 1.10 gives 1.
int CompareReleaseVersions(std::string_view installed, std::string_view latest) {
    auto a = ParseReleaseVersion(installed), b = ParseReleaseVersion(latest);
    if (!a || !b) return 2;
    const size_t n = std::max(a->size(), b->size());
    for (size_t i = 0; i < n; ++i) {
        // Missing components count as 0, which makes 1.2 and 1.2.0 equal.
        uint64_t x = i < a->size() ? (*a)[i] : 0, y = i < b->size() ? (*b)[i] : 0;
        if (x != y) return x < y ? 1 : 0;
    }
    return 0;
}

}  // namespace OV::Launcher
