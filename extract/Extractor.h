#pragma once
// OV.Extract: lists a disc, copies its files into the game's data folder with the
// files.tsv manifest, converts movies and XA audio through FFmpeg and the game's own
// sound formats into their converted forms.

#include "content/Disc.h"
#include "extract/FfmpegTools.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace OV::Extract {

inline constexpr std::string_view kLogChannel = "extract";

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// The time FFmpeg is given for a conversion, from the size of its raw sectors: a child
// that never ends must not hold the extraction (and the launcher's preparation) for ever.
inline constexpr std::chrono::seconds kMovieTimeBase{120}, kMovieTimePerMebibyte{20};
inline constexpr std::chrono::seconds kXaTimeBase{60}, kXaTimePerMebibyte{5};

// The places where tests put their own values into the extractor's path. A zero or null
// member means the extractor's own behaviour.
struct ExtractSeams {
    std::chrono::milliseconds conversionTimeLimit{0};  // replaces every conversion's limit
};
extern ExtractSeams g_ExtractSeams;

// The usage text, lines joined by "\n", without the final newline.
std::string UsageText();

// The program's entry: runs the command and turns an escaping exception into
// "extract: <message>" on standard error and exit code 1.
int ExtractToolMain(int argc, char** argv);

// arguments[0] is the program, [1] the command, [2] the source, [3] the output folder.
int RunExtractCommand(const std::vector<std::string>& arguments);

// The commands on an opened source.
int RunListCommand(const Content::Disc& disc);
int RunAudioCommand(Content::Disc& disc, const std::filesystem::path& outputFolder,
                    std::span<const std::string> waveFileIds);
int RunExtract(Content::Disc& disc, const std::filesystem::path& outputFolder,
               const std::optional<std::filesystem::path>& ffmpeg);

// The effect-package streams and XA tracks, with audio/streams/index.json.
int ConvertStreams(Content::Disc& disc, const std::filesystem::path& outputFolder,
                   const std::optional<std::filesystem::path>& ffmpeg);

// The third column of files.tsv.
enum class FileForm : uint8_t { Raw, Stream, Mkv };
std::string_view FileFormName(FileForm form);

// Dumps an entry's raw 2,352-byte sectors to root/relative; with validateXa only the
// checked audio sectors of file 1, channel 0 are written. Folders below root are created
// without following links, and a link at the name is refused. Failures are logged.
bool WriteOutputFile(Content::Disc& disc, const Content::DiscEntry& entry, const std::filesystem::path& root,
                     const std::filesystem::path& relative, bool validateXa);

// Removes root/relative if it is there; a link on the way means it is not (a link is
// never followed out of the output folder to remove what it points at).
void RemoveBelow(const std::filesystem::path& root, const std::filesystem::path& relative);

// fdatasync of root/relative (a file FFmpeg wrote) and fsync of its folder, reached
// without following links. Nothing, or the reason it failed.
std::optional<std::string> FlushOutputFile(const std::filesystem::path& root, const std::filesystem::path& relative);

// The value after the first "--ffmpeg" among arguments 1 .. size-2, else FFmpeg beside
// this program or on PATH.
std::optional<std::filesystem::path> FindFfmpegOnPath(const std::vector<std::string>& arguments);

// A file name as FFmpeg is given it: a relative path gets a "./" prefix, so that a name
// beginning with "-" is never taken for an option nor one with ":" for a protocol.
std::string FfmpegFileArgument(const std::filesystem::path& path);

std::vector<std::string> MovieConversionArguments(const std::filesystem::path& ffmpeg,
                                                  const VideoEncoderChoice& encoder,
                                                  const std::filesystem::path& rawSectors,
                                                  const std::filesystem::path& target);
std::vector<std::string> XaConversionArguments(const std::filesystem::path& ffmpeg,
                                               const std::filesystem::path& rawSectors,
                                               const std::filesystem::path& flac);

// Converts one interleaved movie to Matroska (AV1 and FLAC) at root/relative.
bool ConvertMovie(Content::Disc& disc, const std::filesystem::path& ffmpeg, const VideoEncoderChoice& encoder,
                  const Content::DiscEntry& entry, const std::filesystem::path& root,
                  const std::filesystem::path& relative);

}  // namespace OV::Extract
