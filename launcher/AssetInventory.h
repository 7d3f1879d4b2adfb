#pragma once
// launcher-assets.json: the inventory that ties a prepared data folder to the disc it
// was prepared from and to the preparation pipeline, so that a later Play knows
// without extracting again whether the folder can be used as it is.

#include "core/Result.h"
#include "launcher/Verify.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace OV::Content {
class Disc;
}

namespace OV::Launcher {

// The version of the preparation pipeline; a folder prepared by another one is redone.
inline constexpr int kAssetPipelineVersion = 2;
inline constexpr const char* kAssetInventoryName = "launcher-assets.json";

// {"image", "bytes", "modified", "sha256"} of a disc image: its absolute normalised
// path, its size, its last-write time in file-clock ticks and the given SHA-256.
nlohmann::json DescribeDiscSource(const std::filesystem::path& image, const std::string& sha256);

// Success when the folder's inventory belongs to this disc and pipeline and every file
// it names is still there with its size.
Core::Status CheckAssetInventory(const std::filesystem::path& assets, const VerifiedDisc& disc);

// Checks what OV.Extract produced in staging against the opened disc's file list and
// writes the inventory into staging. A link anywhere in staging is refused.
Core::Status VerifyPreparedAssets(const std::filesystem::path& staging, const VerifiedDisc& disc,
                                  const Content::Disc& opened);

}  // namespace OV::Launcher
