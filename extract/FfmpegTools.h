#pragma once
// Finding FFmpeg and choosing its AV1 encoder; shared by OV.Extract and OV.Launcher.

#include "core/Result.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OV::Extract {

// FFmpeg's encoder listing comes at once; one that takes longer than this is ended.
inline constexpr std::chrono::milliseconds kEncoderListTimeLimit{60000};

// The AV1 encoder and the options that follow "-c:v <encoder>" on FFmpeg's command line.
struct VideoEncoderChoice {
    std::string encoder;
    std::vector<std::string> arguments;

    bool operator==(const VideoEncoderChoice&) const = default;
};

// The first executable "ffmpeg" beside the running program, else in a PATH folder.
// Empty and relative PATH entries are skipped, so the current folder is never searched.
// Empty when there is none.
std::filesystem::path FindFfmpeg();
std::filesystem::path FindFfmpegIn(const std::filesystem::path& programFolder, std::string_view pathVariable);

// Picks libsvtav1, else libaom-av1, from the text of `ffmpeg -hide_banner -encoders`.
std::optional<VideoEncoderChoice> ChooseAv1Encoder(std::string_view listing);

// Runs `<ffmpeg> -hide_banner -encoders` with its output in listingFile (removed before
// and after), and chooses the encoder; the error is a message for the player.
Core::Result<VideoEncoderChoice> CheckFfmpegEncoders(const std::filesystem::path& ffmpeg,
                                                     const std::filesystem::path& listingFile);

}  // namespace OV::Extract
