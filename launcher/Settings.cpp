#include "launcher/Settings.h"

#include "core/AtomicFile.h"
#include "core/Folders.h"

#include <fmt/format.h>

#include <system_error>

namespace OV::Launcher {
namespace fs = std::filesystem;

namespace {

// "Does not exist" in all its spellings: the file, a folder on its path, or a name
// that cannot exist. Anything else is a real failure.
bool IsAbsentError(const std::error_code& error) {
    return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory ||
           error == std::errc::filename_too_long;
}

}  // namespace

Core::Result<nlohmann::json> ReadJsonFile(const fs::path& file) {
    // A folder, FIFO or device at the name is refused like an unreadable file.
    const Core::ReadFileResult read = Core::ReadRegularFile(file, kMaxJsonFileBytes);
    if (read.outcome == Core::ReadFileOutcome::TooLarge)
        return Core::MakeError(fmt::format("Cannot read {}: it is larger than {} bytes", file.string(), kMaxJsonFileBytes));
    if (read.outcome != Core::ReadFileOutcome::Ok) return Core::MakeError(fmt::format("Cannot read {}: {}", file.string(), read.error));
    nlohmann::json document =
        nlohmann::json::parse(read.bytes, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/false);
    if (document.is_discarded()) return Core::MakeError("Invalid JSON in " + file.string());
    return document;
}

Core::Status WriteFileAtomically(const fs::path& file, const nlohmann::json& document) {
    std::string text;
    try {
        text = document.dump(2, ' ', /*ensure_ascii=*/false) + "\n";
    } catch (const nlohmann::json::type_error&) {
        // A string that is not UTF-8 (a path named in another encoding) has no JSON form.
        return Core::MakeError("Cannot write " + file.string() + ": a value is not UTF-8 text");
    }
    return Core::WriteFileAtomically(file, text, ".tmp");
}

Core::Result<Settings> LoadSettings(const fs::path& stateFolder) {
    const fs::path file = stateFolder / "launcher.json";
    std::error_code error;
    fs::file_status status = fs::status(file, error);
    if (error) {
        if (IsAbsentError(error)) return Settings{};
        return Core::MakeError(fmt::format("Cannot read {}: {}", file.string(), error.message()));
    }
    if (!fs::exists(status)) return Settings{};

    Core::Result<nlohmann::json> document = ReadJsonFile(file);
    if (!document) return std::move(document).TakeError();
    const nlohmann::json& root = *document;
    if (!root.is_object() || !root.contains("version") || !root["version"].is_number_integer() ||
        root["version"] != 1)
        return Core::MakeError("Unsupported launcher settings: " + file.string());

    fs::path values[3];
    const char* keys[3] = {"cue", "saves", "ffmpeg"};
    for (int i = 0; i < 3; ++i) {
        auto it = root.find(keys[i]);
        if (it == root.end() || !it->is_string()) return Core::MakeError(std::string("Invalid launcher setting: ") + keys[i]);
        values[i] = fs::path(it->get<std::string>());
    }
    return Settings{values[0], values[1], values[2]};
}

Core::Status SaveSettings(const fs::path& stateFolder, const Settings& settings) {
    if (Core::Status created = Core::CreateFolders(stateFolder, "state folder"); !created) return created;
    nlohmann::json document = {
        {"version", 1},
        {"cue", settings.cue.string()},
        {"saves", settings.saves.string()},
        {"ffmpeg", settings.ffmpeg.string()},
    };
    return WriteFileAtomically(stateFolder / "launcher.json", document);
}

}  // namespace OV::Launcher
