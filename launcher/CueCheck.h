#pragma once
// The launcher accepts only the standard single-track descriptor of the supported dump:
// one BINARY file, TRACK 01 MODE2/2352, INDEX 01 00:00:00.

#include "core/Result.h"

#include <filesystem>
#include <optional>

namespace OV::Launcher {

// The BIN the descriptor names (lexically normalised), or a message for the player.
Core::Result<std::filesystem::path> ValidateCueDescriptor(const std::filesystem::path& descriptor);
// Success when path names something that is neither a folder nor a link.
Core::Status RequireReadableFile(const std::filesystem::path& path);
// The descriptor's own name with ".bin", else the only .bin file in its folder.
std::optional<std::filesystem::path> ResolveCueBin(const std::filesystem::path& descriptor);

}  // namespace OV::Launcher
