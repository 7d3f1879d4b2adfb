#pragma once
// Turning the verified disc into the game's data folder <state>/assets: the game files
// check, the disc verification, the save-folder write probe, and, unless the current
// assets already belong to this disc and pipeline, FFmpeg's checks, the two OV.Extract
// runs into a fresh staging folder, the check of every produced file and the swap.

#include "core/Result.h"
#include "launcher/Settings.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace OV::Launcher {

// One progress report. Stage 0: the disc is not proven yet; any later stage: it is.
struct ProgressUpdate {
    int32_t stage = 0;
    std::string text;
    int32_t percent = 0;  // 0..100, or -1 for indeterminate

    bool operator==(const ProgressUpdate&) const = default;
};

using PrepareProgress = std::function<void(const ProgressUpdate&)>;

// What the player can do without FFmpeg, in the window's words (its buttons are
// Detect, Browse..., Download and Install FFmpeg), after a Detect that found none, and in
// a terminal (--prepare-only).
inline constexpr const char* kFfmpegWindowHint = "Press Detect, choose ffmpeg with Browse..., use Download, or Install FFmpeg.";
inline constexpr const char* kFfmpegChoiceHint = "Choose ffmpeg with Browse..., use Download, or Install FFmpeg.";
inline constexpr const char* kFfmpegConsoleHint =
    "Give it with --ffmpeg <program>, such as --ffmpeg /usr/bin/ffmpeg of the system's ffmpeg package.";

// The step a preparation is at; after a failure, the step that failed. Only Disc means
// that the image itself was refused or changed: a missing game file, an unwritable
// save folder or a state-folder error is not a failed disc verification.
enum class PrepareStep { GameFiles, Disc, SaveFolder, StateFolder, Assets, Done };

// The assets folder, or a message for the player. File-system errors of the state
// folder are raised as std::filesystem::filesystem_error. The progress callback must
// be set.
Core::Result<std::filesystem::path> Prepare(const Settings& settings, const std::filesystem::path& gameFolder,
                                            const std::filesystem::path& stateFolder, const PrepareProgress& progress,
                                            PrepareStep* step = nullptr, const char* ffmpegHint = kFfmpegWindowHint);

// Removes the staging folders of earlier failed preparations and the assets-previous
// generations of earlier swaps (no links are followed). Returns how many went.
int RemoveStaleAssetFolders(const std::filesystem::path& stateFolder);

}  // namespace OV::Launcher
