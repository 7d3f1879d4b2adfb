#include "launcher/AssetInventory.h"

#include "content/ContentStore.h"
#include "content/Disc.h"
#include "core/PathText.h"
#include "launcher/CueCheck.h"
#include "launcher/Settings.h"

namespace OV::Launcher {
namespace fs = std::filesystem;

namespace {

constexpr const char* kNeedsPreparation = "Assets need preparation for this disc/pipeline version.";

// Relative, below the folder: no root, no "..", and no drive-letter form either, so an
// inventory written elsewhere cannot name a file outside the folder.
bool IsSafeInventoryPath(const fs::path& path) {
    if (path.empty() || path.has_root_name() || path.has_root_directory()) return false;
    const std::string text = path.string();
    if (text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]))) return false;
    for (const fs::path& element : path)
        if (element == "..") return false;
    return true;
}

}  // namespace

nlohmann::json DescribeDiscSource(const fs::path& image, const std::string& sha256) {
    const fs::path absolute = fs::absolute(image).lexically_normal();
    return {
        {"image", absolute.string()},
        {"bytes", static_cast<uint64_t>(fs::file_size(absolute))},
        {"modified", static_cast<int64_t>(fs::last_write_time(absolute).time_since_epoch().count())},
        {"sha256", sha256},
    };
}

Core::Status CheckAssetInventory(const fs::path& assets, const VerifiedDisc& disc) {
    Core::Result<nlohmann::json> read = ReadJsonFile(assets / kAssetInventoryName);
    if (!read) return std::move(read).TakeError();
    const nlohmann::json& inventory = *read;
    if (!inventory.is_object() || !inventory.contains("version") || !inventory["version"].is_number_integer() ||
        inventory["version"] != kAssetPipelineVersion || !inventory.contains("source"))
        return Core::MakeError(kNeedsPreparation);
    if (inventory["source"] != DescribeDiscSource(disc.image, GetSupportedDump().sha256))
        return Core::MakeError(kNeedsPreparation);
    const auto files = inventory.find("files");
    if (files == inventory.end() || !files->is_array() || files->empty()) return Core::MakeError(kNeedsPreparation);

    for (const nlohmann::json& element : *files) {
        if (!element.is_object() || !element.contains("path") || !element["path"].is_string() ||
            !element.contains("bytes") || !element["bytes"].is_number_unsigned())
            return Core::MakeError("Invalid asset inventory; preparation is required.");
        const fs::path relative(element["path"].get<std::string>());
        if (!IsSafeInventoryPath(relative)) return Core::MakeError("Unsafe path in asset inventory.");
        const fs::path file = assets / relative;
        if (Core::Status readable = RequireReadableFile(file); !readable) return readable;
        std::error_code error;
        const uintmax_t size = fs::file_size(file, error);
        if (error || size != element["bytes"].get<uint64_t>())
            return Core::MakeError("Asset size changed: " + Core::EscapeOutsideText(file.string()));
    }
    return {};
}

Core::Status VerifyPreparedAssets(const fs::path& staging, const VerifiedDisc& disc, const Content::Disc& opened) {
    Content::ScopedContentStore scoped;
    if (Core::Status loaded = Content::LoadContentStore(staging); !loaded) return loaded;
    const Content::ContentStore& store = *Content::InstalledContentStore();

    for (const Content::DiscEntry& entry : opened.Entries()) {
        if (entry.directory) continue;
        const Content::ContentEntry* row = store.FindByPath(entry.path);
        if (row == nullptr || row->sector != entry.sector || row->size != entry.size)
            return Core::MakeError("Incomplete extraction manifest: " + Core::EscapeOutsideText(entry.path));
        std::string expected = "raw";
        if (entry.stream) {
            if (entry.path.size() < 4 || !entry.path.ends_with(".STR")) continue;
            expected = "mkv";
        }
        if (row->form != expected) return Core::MakeError("Asset conversion did not complete: " + Core::EscapeOutsideText(entry.path));
        const fs::path file = store.FilePath(*row);
        if (Core::Status readable = RequireReadableFile(file); !readable) return readable;
        std::error_code error;
        const uintmax_t size = fs::file_size(file, error);
        if (error || (expected == "raw" ? size != entry.size : size == 0))
            return Core::MakeError("Incomplete asset: " + Core::EscapeOutsideText(file.string()));
    }

    if (Core::Status index = RequireReadableFile(staging / "audio" / "streams" / "index.json"); !index) return index;

    // The walk sees links as links (lstat); none may be part of what the game reads.
    const fs::path root = fs::weakly_canonical(staging);
    nlohmann::json files = nlohmann::json::array();
    bool sawBank = false;
    for (const fs::directory_entry& item : fs::recursive_directory_iterator(staging)) {
        if (item.is_symlink()) return Core::MakeError("Unexpected asset link: " + Core::EscapeOutsideText(item.path().string()));
        if (!item.is_regular_file()) continue;
        if (!sawBank) sawBank = item.path().filename() == "bank.json";
        files.push_back({{"path", fs::weakly_canonical(item.path()).lexically_relative(root).string()},
                         {"bytes", static_cast<uint64_t>(item.file_size())}});
    }
    if (!sawBank) return Core::MakeError("Audio bank import did not produce any banks");

    const nlohmann::json inventory = {
        {"version", kAssetPipelineVersion},
        {"source", DescribeDiscSource(disc.image, disc.sha256)},
        {"files", std::move(files)},
    };
    return WriteFileAtomically(staging / kAssetInventoryName, inventory);
}

}  // namespace OV::Launcher
