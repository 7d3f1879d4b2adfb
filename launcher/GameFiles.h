#pragma once
// The launcher's dealings with the other programs of the game folder: that they are
// all there, the preparation children whose output goes to setup.log, and the game's
// own command line.

#include "core/Result.h"
#include "launcher/Settings.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace OV::Launcher {

inline constexpr const char* kDesktopProgram = "OV.Desktop";
inline constexpr const char* kExtractProgram = "OV.Extract";

// Every program that preparation and play need, in the order they are tested. The
// libraries they use are the system's own shared libraries here, found by the
// dynamic loader, so only the programs are checked.
const std::vector<std::string>& RequiredGameFiles();

// The first missing or unreadable required file fails with RequireReadableFile's text.
Core::Status CheckGameFiles(const std::filesystem::path& gameFolder);

// The time a preparation child is given, from the size of the disc image it works on
// (the intro movie's conversion grows with it).
inline constexpr std::chrono::seconds kSetupTimeBase{600}, kSetupTimePerMebibyte{30};

// Runs arguments[0] with its output appended to <stateFolder>/setup.log. A child that
// cannot start, exits with a non-zero code or outlasts timeLimit fails with "Asset setup
// failed: ...". When the launcher is interrupted meanwhile the child is ended, the
// staging folder is removed and the failure says so.
Core::Status RunSetupChild(const std::filesystem::path& stateFolder, const std::filesystem::path& staging,
                           std::vector<std::string> arguments, std::chrono::milliseconds timeLimit);

// <game>/OV.Desktop --data <assets> --save-dir <saves>.
std::vector<std::string> BuildGameCommandLine(const std::filesystem::path& gameFolder,
                                              const std::filesystem::path& assets, const Settings& settings);

}  // namespace OV::Launcher
