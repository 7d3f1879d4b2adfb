#pragma once
// The launcher's remembered paths (launcher.json) and its strict JSON file helpers.

#include "core/Result.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace OV::Launcher {

struct Settings {
    std::filesystem::path cue;     // the chosen disc image (.cue, .chd or .bin)
    std::filesystem::path saves;   // the folder of the game's save slots
    std::filesystem::path ffmpeg;  // the FFmpeg used for first-time preparation

    bool operator==(const Settings&) const = default;
};

// Missing launcher.json gives the empty defaults; a damaged one is an error, never repaired.
Core::Result<Settings> LoadSettings(const std::filesystem::path& stateFolder);
Core::Status SaveSettings(const std::filesystem::path& stateFolder, const Settings& settings);

// One strict JSON document: "Cannot read <file>" or "Invalid JSON in <file>".
// The largest JSON file the launcher reads (settings, manifests, update records).
inline constexpr uint64_t kMaxJsonFileBytes = 16 * 1024 * 1024;

Core::Result<nlohmann::json> ReadJsonFile(const std::filesystem::path& file);
// Two-space indentation, keys sorted, UTF-8 unescaped, final line feed; through "<file>.tmp".
Core::Status WriteFileAtomically(const std::filesystem::path& file, const nlohmann::json& document);

}  // namespace OV::Launcher
