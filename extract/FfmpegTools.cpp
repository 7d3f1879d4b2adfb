/*
 * Finds an FFmpeg program and decides which AV1 encoder it can be used with. The search tries the
 * program's own folder, then the PATH folders in order. The check runs the found program once,
 * captures its encoder listing in a temporary file and hands the text to the chooser, which does
 * no file or process work itself.
 */
#include "extract/FfmpegTools.h"

#include "core/Process.h"

#include <fmt/format.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace OV::Extract {
namespace {

// A path that is missing or cannot be examined counts as no. The regular-file test is needed
// because access with X_OK also succeeds for a folder that may be entered.
bool IsExecutableFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

// An empty result on failure makes FindFfmpegIn skip this step and go straight to PATH.
std::filesystem::path ProgramFolder() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self.parent_path();
}

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::filesystem::path FindFfmpegIn(const std::filesystem::path& programFolder, std::string_view pathVariable) {
    if (!programFolder.empty()) {
        std::filesystem::path beside = programFolder / "ffmpeg";
        if (IsExecutableFile(beside)) return beside;
    }
    size_t start = 0;
    // For "/a:/b" the pieces start at 0 and 3, then start becomes 6, past the size of 5, and the
    // loop ends. An empty variable gives one empty piece, which is not absolute.
    while (start <= pathVariable.size()) {
        size_t colon = pathVariable.find(':', start);
        if (colon == std::string_view::npos) colon = pathVariable.size();
        std::filesystem::path folder(pathVariable.substr(start, colon - start));
        if (folder.is_absolute()) {
            std::filesystem::path candidate = folder / "ffmpeg";
            if (IsExecutableFile(candidate)) return candidate;
        }
        start = colon + 1;
    }
    return {};
}

std::filesystem::path FindFfmpeg() {
    const char* path = std::getenv("PATH");
    return FindFfmpegIn(ProgramFolder(), path ? path : "");
}

std::optional<VideoEncoderChoice> ChooseAv1Encoder(std::string_view listing) {
    std::set<std::string, std::less<>> videoEncoders;
    std::istringstream lines{std::string(listing)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string flags, name;
        // The first word of a listing line holds the flags and starts with V for video. Names are
        // compared whole later, so words picked up from the legend do no harm.
        if (words >> flags >> name && flags.front() == 'V') videoEncoders.insert(name);
    }
    if (videoEncoders.count("libsvtav1"))
        return VideoEncoderChoice{"libsvtav1", {"-preset", "6", "-svtav1-params", "lp=2", "-crf", "18"}};
    // With libaom, "-b:v 0" lifts the bitrate cap so that -crf alone sets the quality.
    if (videoEncoders.count("libaom-av1"))
        return VideoEncoderChoice{
            "libaom-av1", {"-cpu-used", "6", "-row-mt", "1", "-threads", "2", "-crf", "18", "-b:v", "0"}};
    return std::nullopt;
}

Core::Result<VideoEncoderChoice> CheckFfmpegEncoders(const std::filesystem::path& ffmpeg,
                                                     const std::filesystem::path& listingFile) {
    std::error_code ignored;
    // Clears an older listing so that it cannot be read as this run's output; a file that is not
    // there is no error.
    std::filesystem::remove(listingFile, ignored);
    Core::Result<int32_t> run =
        Core::RunProcess({ffmpeg.string(), "-hide_banner", "-encoders"}, listingFile, kEncoderListTimeLimit);
    // Must be read before the removal below. An unreadable file gives empty text, which ends as
    // "no encoder" if the run itself succeeded.
    const std::string listing = ReadWholeFile(listingFile);
    std::filesystem::remove(listingFile, ignored);

    std::string reason;
    if (!run) reason = run.ErrorText();
    else if (*run != 0) reason = fmt::format("exit code {}", *run);
    if (!reason.empty())
        return Core::MakeError(
            fmt::format("FFmpeg could not list its encoders: {}\nFFmpeg: {}", reason, ffmpeg.string()));

    if (std::optional<VideoEncoderChoice> choice = ChooseAv1Encoder(listing)) return *choice;
    return Core::MakeError(fmt::format(
        "This FFmpeg cannot convert the game's intro movie: it has neither the libsvtav1 nor the libaom-av1 "
        "encoder.\nFFmpeg: {}\nUse an FFmpeg build that has one: the system's ffmpeg package (the launcher's Install "
        "FFmpeg), or another build given with --ffmpeg.",
        ffmpeg.string()));
}

}  // namespace OV::Extract
