// Conversions through FFmpeg (movies, XA tracks) and of the effect-package streams,
// with the stream index audio/streams/index.json.
#include "extract/Extractor.h"

#include "audio/formats/EffectPackage.h"
#include "audio/formats/QuavStream.h"
#include "audio/formats/StreamFiles.h"
#include "audio/formats/XaTrack.h"
#include "content/SafePath.h"
#include "core/AtomicFile.h"
#include "core/Log.h"
#include "core/Process.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace OV::Extract {

using Core::LogFormat;
using Core::LogLevel;

namespace fs = std::filesystem;

namespace {

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// An exit code that exists is given as a bare number, so a run ending with 1 yields "1"; a run
// without one, such as one that could not start, yields its error text.
std::string RunFailureReason(const Core::Result<int32_t>& run) {
    return run ? fmt::format("{}", *run) : run.ErrorText();
}

// Exit code 0 is not enough: the output file must be there too. The target is a full path here,
// while RunConversion takes its paths relative to the root. A failing existence check counts as no
// file rather than throwing.
bool Converted(const Core::Result<int32_t>& run, const fs::path& target) {
    std::error_code error;
    return run && *run == 0 && fs::exists(target, error);
}

// FFmpeg's reader of raw CD sectors ("psxstr") ends each input it has read whole with
// "<input>: Input/output error": at the end of the file it reports a short read, not the
// end. After a run that made its output, that last line is the end of the input; every
// other line FFmpeg wrote goes on to standard error as it was.
std::string FfmpegOutputToShow(const std::string& text, const std::vector<std::string>& arguments, bool converted) {
    // After a failed run the same line may be the real reason, so nothing is cut.
    if (!converted) return text;
    // The name to look for is the argument after "-i" exactly as FFmpeg received it, including a
    // "./" that FfmpegFileArgument put in front.
    const auto input = std::find(arguments.begin(), arguments.end(), "-i");
    if (input == arguments.end() || input + 1 == arguments.end()) return text;
    const std::string endOfInput = *(input + 1) + ": Input/output error\n";
    if (!text.ends_with(endOfInput)) return text;
    const size_t start = text.size() - endOfInput.size();
    // The match has to be a whole line. For the input "./a.raw", an ending such as "x./a.raw:
    // Input/output error" belongs to a longer line and is kept.
    if (start != 0 && text[start - 1] != '\n') return text;
    // "note\n./a.raw: Input/output error\n" becomes "note\n"; when that line was the only one, the
    // result is empty.
    return text.substr(0, start);
}

// FFmpeg's output of one run, through a private temporary file.
struct CapturedOutput {
    // Empty when no temporary file could be made; the destructor and RunConversion both test for
    // that before they use it.
    fs::path path;
    CapturedOutput() {
        std::error_code error;
        std::string pattern = (fs::temp_directory_path(error) / "ov-ffmpeg-XXXXXX").string();
        // mkstemp replaces the six X in place and creates the file itself, so the pattern must be
        // a writable string and the name cannot collide with an existing file.
        const int fd = ::mkstemp(pattern.data());
        if (fd >= 0) {
            ::close(fd);
            path = pattern;
        }
    }
    // The file lives as long as the object, which therefore has to outlast both the FFmpeg run and
    // the call of Text.
    ~CapturedOutput() {
        if (!path.empty()) ::unlink(path.c_str());
    }
    std::string Text() const {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

// Runs one FFmpeg conversion from a raw-sector file that is removed afterwards. An older
// target is removed first, so that only this run's output can count as success; a run
// that did not succeed leaves no target either (an ended FFmpeg leaves it half-written).
Core::Result<int32_t> RunConversion(const std::vector<std::string>& arguments, const fs::path& root,
                                    const fs::path& rawSectors, const fs::path& target, std::chrono::seconds base,
                                    std::chrono::seconds perMebibyte) {
    RemoveBelow(root, target);
    // Buffered standard output goes out before a run that may take long, so earlier lines come
    // before FFmpeg's messages.
    std::fflush(stdout);
    std::error_code error;
    // Measured before the run, because the raw file is gone afterwards.
    const uintmax_t bytes = fs::file_size(root / rawSectors, error);
    // A positive limit in g_ExtractSeams replaces the computed one. Otherwise the limit comes from
    // the input's size, and a size that cannot be read counts as 0 bytes.
    const std::chrono::milliseconds limit = g_ExtractSeams.conversionTimeLimit.count() > 0
                                                ? g_ExtractSeams.conversionTimeLimit
                                                : Core::TimeLimitForInput(error ? 0 : bytes, base, perMebibyte);
    const CapturedOutput output;
    Core::Result<int32_t> run = Core::RunProcess(arguments, output.path, limit);
    // Removed on success and failure alike, so the callers have no raw file to clean up once this
    // function was entered.
    RemoveBelow(root, rawSectors);
    if (!run || *run != 0) RemoveBelow(root, target);
    if (!output.path.empty()) {
        // Asked after the failed target was removed; a run that exits with 0 but leaves no file
        // also counts as not converted, and its output is shown in full.
        const std::string shown = FfmpegOutputToShow(output.Text(), arguments, Converted(run, root / target));
        std::fputs(shown.c_str(), stderr);
        std::fflush(stderr);
    }
    return run;
}

// The log line of a failed conversion: an interruption says so, anything else gives
// FFmpeg's exit code or the reason it has none.
void LogFailedConversion(std::string_view path, std::string_view what, const Core::Result<int32_t>& run) {
    // Tested first, because an interrupted run also comes back as failed and would otherwise be
    // blamed on FFmpeg.
    if (Core::InterruptSignal() != 0)
        LogFormat(LogLevel::Error, kLogChannel, "{}: interrupted; nothing of its conversion was kept", path);
    else
        LogFormat(LogLevel::Error, kLogChannel, "{}: {} ({})", path, what, RunFailureReason(run));
}

}  // namespace

ExtractSeams g_ExtractSeams;

// The first "--ffmpeg" with a value wins over the search. The loop skips argument 0 and stops one
// short of the end, so "--ffmpeg" as the last argument has no value and falls through to
// FindFfmpeg. An explicit program is not checked for existence here.
std::optional<fs::path> FindFfmpegOnPath(const std::vector<std::string>& arguments) {
    for (size_t i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] != "--ffmpeg") continue;
        // A bare name is a file in the current folder as typed, not a PATH search.
        fs::path program(arguments[i + 1]);
        // "ffmpeg" becomes "./ffmpeg", while "tools/ffmpeg" already has a folder and stays as
        // typed.
        if (!program.empty() && !program.has_parent_path()) program = fs::path(".") / program;
        return program;
    }
    fs::path found = FindFfmpeg();
    if (found.empty()) return std::nullopt;
    return found;
}

// FFmpeg takes a leading "-" for an option and a "name:" prefix for a protocol. With "./" in
// front, "-a.raw" and "x:a.raw" are read as plain files.
std::string FfmpegFileArgument(const fs::path& path) {
    const std::string text = path.string();
    if (path.is_absolute() || text.starts_with("./") || text.starts_with("../")) return text;
    return "./" + text;
}

// The order carries meaning: FFmpeg applies options before "-i" to the input and those after it to
// the output that follows. The question mark in "0:a?" makes sound optional, so a silent movie
// still converts.
std::vector<std::string> MovieConversionArguments(const fs::path& ffmpeg, const VideoEncoderChoice& encoder,
                                                  const fs::path& rawSectors, const fs::path& target) {
    std::vector<std::string> arguments{ffmpeg.string(), "-hide_banner", "-loglevel", "error", "-y", "-f", "psxstr",
                                       "-i", FfmpegFileArgument(rawSectors), "-map", "0:v", "-map", "0:a?", "-c:v",
                                       encoder.encoder};
    // The encoder's own options directly follow its name and precede the common output options.
    arguments.insert(arguments.end(), encoder.arguments.begin(), encoder.arguments.end());
    for (const char* tail : {"-pix_fmt", "yuv420p", "-color_range", "pc", "-colorspace", "bt470bg", "-c:a", "flac"})
        arguments.emplace_back(tail);
    arguments.push_back(FfmpegFileArgument(target));
    return arguments;
}

// Unlike the movie's "0:a?", the map "0:a:0" is mandatory: an input without an audio stream makes
// FFmpeg fail instead of writing an empty result.
std::vector<std::string> XaConversionArguments(const fs::path& ffmpeg, const fs::path& rawSectors,
                                               const fs::path& flac) {
    return {ffmpeg.string(), "-hide_banner", "-loglevel", "error", "-y", "-f", "psxstr", "-i",
            FfmpegFileArgument(rawSectors), "-map", "0:a:0", "-c:a", "flac", FfmpegFileArgument(flac)};
}

// Copies the movie's raw sectors to "<target>.raw" and lets RunConversion turn them into the
// target. Each file has two names: the full path for FFmpeg, and the one relative to the root for
// the functions that walk down from it. The result is not flushed here; RunExtract does that with
// FlushOutputFile.
bool ConvertMovie(Content::Disc& disc, const fs::path& ffmpeg, const VideoEncoderChoice& encoder,
                  const Content::DiscEntry& entry, const fs::path& root, const fs::path& relative) {
    const fs::path target = root / relative;
    const fs::path rawSectors = fs::path(target.string() + ".raw");
    const fs::path rawRelative = fs::path(relative.string() + ".raw");
    // WriteOutputFile has already logged its reason. The false skips the XA check, so the sectors
    // are copied in runs.
    if (!WriteOutputFile(disc, entry, root, rawRelative, false)) return false;
    const Core::Result<int32_t> run = RunConversion(MovieConversionArguments(ffmpeg, encoder, rawSectors, target), root,
                                                    rawRelative, relative, kMovieTimeBase, kMovieTimePerMebibyte);
    if (Converted(run, target)) {
        std::error_code error;
        // The size only serves the log line; when it cannot be read, 0 is shown and the movie
        // still counts as converted.
        const uintmax_t size = fs::file_size(target, error);
        LogFormat(LogLevel::Info, kLogChannel, "{} -> {} ({} bytes)", entry.path, target.string(), error ? 0 : size);
        return true;
    }
    LogFailedConversion(entry.path, "FFmpeg failed", run);
    return false;
}

// Returns an exit code and stops at the first failure. As the index is written last, a run that
// stops early leaves none, though files already converted stay. RunExtract commits its manifest
// only after this returned success.
int ConvertStreams(Content::Disc& disc, const fs::path& outputFolder, const std::optional<fs::path>& ffmpeg) {
    // The index marks a completed conversion: one from an earlier run goes first.
    RemoveBelow(outputFolder, fs::path("audio") / "streams" / "index.json");

    nlohmann::json streams = nlohmann::json::array();
    nlohmann::json xa = nlohmann::json::array();
    for (const Content::DiscEntry& entry : disc.Entries()) {
        const std::string& path = entry.path;
        if (entry.directory || path.size() < 3) continue;

        if (EndsWith(path, ".XA")) {
            // A track without FFmpeg ends the run, whereas RunExtract merely lists movies in that
            // case. A disc without XA files passes without FFmpeg.
            if (!ffmpeg) {
                LogFormat(LogLevel::Error, kLogChannel, "{}: FFmpeg is required for XA conversion", path);
                return kExitFailure;
            }
            if (!Content::IsSafeRelativePath(path)) {
                LogFormat(LogLevel::Error, kLogChannel, "{}: the disc path would leave the data folder", path);
                return kExitFailure;
            }
            // With an empty root the result is relative to the output folder, the form
            // WriteOutputFile and RunConversion need.
            const fs::path relative = Audio::XaFlacPath(fs::path(), path);
            const fs::path flac = outputFolder / relative;
            const fs::path rawSectors = fs::path(flac.string() + ".raw");
            const fs::path rawRelative = fs::path(relative.string() + ".raw");
            // The true has the whole track read into memory and checked, and only the bytes the
            // check keeps are written.
            if (!WriteOutputFile(disc, entry, outputFolder, rawRelative, true)) return kExitFailure;
            const Core::Result<int32_t> run = RunConversion(XaConversionArguments(*ffmpeg, rawSectors, flac), outputFolder,
                                                            rawRelative, relative, kXaTimeBase, kXaTimePerMebibyte);
            if (!Converted(run, flac)) {
                LogFailedConversion(path, "XA conversion failed", run);
                return kExitFailure;
            }
            // Flushed before the index is written, so that the index does not name a track whose
            // data has yet to reach the disk.
            if (std::optional<std::string> unflushed = FlushOutputFile(outputFolder, relative)) {
                LogFormat(LogLevel::Error, kLogChannel, "cannot write {}: {}", flac.string(), *unflushed);
                return kExitFailure;
            }
            LogFormat(LogLevel::Info, kLogChannel, "{} -> {} (lossless decoded XA FLAC)", path, flac.string());
            // The asset is relative to the output folder and keeps the disc path: "A/B.XA" gives
            // "audio/streams/xa/A/B.XA.flac". It has to name the same file as XaFlacPath above.
            xa.push_back({{"asset", "audio/streams/xa/" + path + ".flac"},
                          {"channel", 0},
                          {"file", 1},
                          {"lba", entry.sector},
                          {"sectors_per_second", 75},
                          {"source", path},
                          {"source_bytes", entry.size}});
            continue;
        }

        // The comparison is case-sensitive, and folders further down count too: "EFFECT/A/B.P"
        // matches, "effect/B.P" does not.
        if (path.size() >= 7 && path.starts_with("EFFECT/") && EndsWith(path, ".P")) {
            Core::Result<std::vector<uint8_t>> package = disc.ReadFile(entry);
            if (!package) {
                LogFormat(LogLevel::Error, kLogChannel, "{}", package.ErrorText());
                return kExitFailure;
            }
            Core::Result<std::vector<Audio::EffectStreamBlock>> blocks = Audio::WalkEffectPackage(*package);
            if (!blocks) {
                LogFormat(LogLevel::Error, kLogChannel, "{}: {}", path, blocks.ErrorText());
                return kExitFailure;
            }
            // One package can hold several streams; each adds its own row, and an identity that
            // occurs twice is listed twice.
            for (const Audio::EffectStreamBlock& block : *blocks) {
                Core::Result<Audio::DecodedQuavStream> decoded = Audio::DecodeQuavStream(block.payload);
                if (!decoded) {
                    LogFormat(LogLevel::Error, kLogChannel, "{} at {}: {}", path, block.payloadOffset,
                              decoded.ErrorText());
                    return kExitFailure;
                }
                Core::Status exported = Audio::ExportQuavStream(*decoded, outputFolder);
                if (!exported) {
                    LogFormat(LogLevel::Error, kLogChannel, "{}: {}", path, exported.ErrorText());
                    return kExitFailure;
                }
                // Source, offset and size together lead from an exported stream back to its bytes
                // in the package.
                streams.push_back({{"bytes", block.payload.size()},
                                   {"id", decoded->identity},
                                   {"offset", block.payloadOffset},
                                   {"source", path}});
                LogFormat(LogLevel::Info, kLogChannel, "{}: stream {}, {} channels, {} frames", path,
                          decoded->identity, decoded->channels, decoded->frames);
            }
        }
    }

    // A disc that yields neither kind fails the command rather than getting an empty index.
    if (streams.empty() && xa.empty()) {
        LogFormat(LogLevel::Error, kLogChannel, "no effect-package or XA audio streams found");
        return kExitFailure;
    }

    const nlohmann::json index = {{"streams", streams}, {"version", 1}, {"xa", xa}};
    // Disc paths need not be valid UTF-8, on which dump would throw by default; with "replace",
    // bad bytes become the replacement character.
    const std::string text = index.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // The folder may not exist yet when the disc has effect streams but no XA track.
    if (!Core::WriteFileAtomicallyBelow(outputFolder, fs::path("audio") / "streams" / "index.json", text)) {
        LogFormat(LogLevel::Error, kLogChannel, "writing stream provenance index");
        return kExitFailure;
    }
    LogFormat(LogLevel::Info, kLogChannel, "converted {} effect streams and {} XA tracks", streams.size(), xa.size());
    return kExitSuccess;
}

}  // namespace OV::Extract
