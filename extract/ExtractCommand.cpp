// The command layer of OV.Extract: usage, source opening, list and audio.
#include "extract/Extractor.h"

#include "audio/formats/BankFiles.h"
#include "audio/formats/WaveBank.h"
#include "core/Log.h"
#include "core/Process.h"

#include <fmt/format.h>

#include <cstdio>
#include <exception>
#include <map>
#include <optional>
#include <set>

namespace OV::Extract {

using Core::LogFormat;
using Core::LogLevel;

namespace {

// Keeps the number within the four digits of a SOUND/WAVE{:04}.DAT name, so 9999 is the highest ID
// accepted.
constexpr uint64_t kWaveFileIdLimit = 10000;

// Returns the usage code so that callers can end with it directly; the help branch drops that
// value and reports success instead.
int PrintUsage() {
    std::fputs(UsageText().c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    return kExitUsage;
}

// The length test has to come first: with a shorter text the subtraction would wrap around and
// substr would throw.
bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// One or more decimal digits, no 32-bit overflow, below 10000.
std::optional<uint32_t> ParseWaveFileId(std::string_view text) {
    if (text.empty()) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        // Checked after every digit, so value is at most UINT32_MAX before the next multiplication
        // and the 64-bit sum cannot wrap. "4294967296" is refused at its tenth digit, while "0007"
        // passes as 7.
        if (value > UINT32_MAX) return std::nullopt;
    }
    if (value >= kWaveFileIdLimit) return std::nullopt;
    return static_cast<uint32_t>(value);
}

// What stands between prefix and suffix is not examined. The bank ID used later comes from the
// decoded data, not from this name.
bool IsWaveBankPath(std::string_view path) {
    return path.size() > 9 && path.starts_with("SOUND/WAVE") && EndsWith(path, ".DAT");
}

}  // namespace

std::string UsageText() {
    return "usage:\n"
           "  OV.Extract list    <disc.cue|disc.chd|folder>\n"
           "  OV.Extract audio   <disc.cue|disc.chd|folder> <outdir> [wave-file-id ...]\n"
           "  OV.Extract streams <disc.cue|disc.chd|folder> <outdir> [--ffmpeg <ffmpeg>]\n"
           "  OV.Extract extract <disc.cue|disc.chd|folder> <outdir> [--ffmpeg <ffmpeg>]\n"
           "      Form 1 files are copied as they are; movies (*.STR) are converted to Matroska (AV1 + FLAC)\n"
           "      with FFmpeg (found on PATH, or --ffmpeg). Effect audio and XA are imported under audio/streams "
           "as lossless PCM assets.\n"
           "  OV.Extract -h | --help   prints this text";
}

int ExtractToolMain(int argc, char** argv) {
    // Ctrl-C or SIGTERM during a conversion ends FFmpeg first, so that what it left
    // half-written is removed and the run ends as interrupted (128 + the signal).
    Core::EndChildrenOnInterrupt();
    try {
        std::vector<std::string> arguments;
        // argc may be 0, and a negative value cast to size_t would ask for a huge reservation.
        arguments.reserve(static_cast<size_t>(argc > 0 ? argc : 0));
        for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i]);
        const int code = RunExtractCommand(arguments);
        // Asked only after the command has returned; a recorded signal replaces the command's own
        // code, so SIGINT (2) gives 130.
        if (const int signal = Core::InterruptSignal(); signal != 0) return Core::kSignalExitBase + signal;
        return code;
    } catch (const std::exception& error) {
        // Pushes out buffered listing lines first, so that they come before the error when both
        // streams go to one place.
        std::fflush(stdout);
        std::fprintf(stderr, "extract: %s\n", error.what());
        return kExitFailure;
    } catch (...) {
        std::fflush(stdout);
        std::fprintf(stderr, "extract: unknown failure\n");
        return kExitFailure;
    }
}

int RunExtractCommand(const std::vector<std::string>& arguments) {
    // Comes before the count check because "OV.Extract --help" has only two arguments and would
    // otherwise end with the usage code.
    if (arguments.size() >= 2 && (arguments[1] == "--help" || arguments[1] == "-h")) {
        PrintUsage();
        return kExitSuccess;
    }
    // From here on arguments[1] and arguments[2] exist.
    if (arguments.size() <= 2) return PrintUsage();

    // The source is opened before the command word is looked at (a source that cannot be
    // opened ends with 1 whatever the word); an unknown word is named first either way.
    const std::string& word = arguments[1];
    // Only logs. An unknown word still goes on to the opening of the source and reaches the final
    // PrintUsage if that succeeds.
    if (word != "list" && word != "audio" && word != "streams" && word != "extract")
        LogFormat(LogLevel::Error, kLogChannel, "unknown command '{}' (list, audio, streams or extract)", word);
    Core::Result<std::unique_ptr<Content::Disc>> opened = Content::Disc::Open(std::filesystem::path(arguments[2]));
    if (!opened) {
        LogFormat(LogLevel::Error, kLogChannel, "{}", opened.ErrorText());
        return kExitFailure;
    }
    // opened keeps ownership until this function returns; the commands only borrow the disc.
    Content::Disc& disc = **opened;
    const std::string& command = arguments[1];
    const size_t count = arguments.size();

    if (command == "list") return RunListCommand(disc);
    if (command == "audio") {
        // Three arguments mean the output folder is missing. With exactly four, subspan(4) is an
        // empty span, which selects every bank; a fifth argument "7" becomes the one-element list
        // {"7"}.
        if (count == 3) return PrintUsage();
        return RunAudioCommand(disc, std::filesystem::path(arguments[3]),
                               std::span<const std::string>(arguments).subspan(4));
    }
    if (command == "streams") {
        // Takes either no option or exactly "--ffmpeg" with its value, so a lone "--ffmpeg" or an
        // extra word gives the usage text.
        if (count != 4 && !(count == 6 && arguments[4] == "--ffmpeg")) return PrintUsage();
        return ConvertStreams(disc, std::filesystem::path(arguments[3]), FindFfmpegOnPath(arguments));
    }
    if (command == "extract") {
        if (count == 3) return PrintUsage();
        return RunExtract(disc, std::filesystem::path(arguments[3]), FindFfmpegOnPath(arguments));
    }
    return PrintUsage();
}

int RunListCommand(const Content::Disc& disc) {
    for (const Content::DiscEntry& entry : disc.Entries()) {
        // Columns are start sector, size, the flags and the path; "d" marks a directory and "x" an
        // entry with its stream flag set.
        std::printf("%8u %10u %c%c %s\n", entry.sector, entry.size, entry.directory ? 'd' : '-',
                    entry.stream ? 'x' : '-', entry.path.c_str());
    }
    std::printf("%zu entries, label '%s'\n", disc.Entries().size(), disc.Label().c_str());
    std::fflush(stdout);
    return kExitSuccess;
}

// Works in two passes, decoding first and exporting second. The set of requested names doubles as
// a checklist: a name is erased once its file has been dealt with, so whatever is left at the end
// was not on the disc.
int RunAudioCommand(Content::Disc& disc, const std::filesystem::path& outputFolder,
                    std::span<const std::string> waveFileIds) {
    std::set<std::string> requested;
    for (const std::string& text : waveFileIds) {
        const std::optional<uint32_t> id = ParseWaveFileId(text);
        if (!id) {
            LogFormat(LogLevel::Error, kLogChannel, "invalid wave-file ID: {}", text);
            return kExitFailure;
        }
        // Building the name from the parsed number folds spellings together: "7" and "0007" both
        // become SOUND/WAVE0007.DAT, and the set keeps one. A bad ID ends the run before any bank
        // is read.
        requested.insert(fmt::format("SOUND/WAVE{:04}.DAT", *id));
    }
    const bool selected = !requested.empty();

    // Every bank is read and decoded before any is written, so that two banks of one ID
    // are refused before either is exported: they would share one folder.
    struct Bank {
        // Points into disc.Entries(), so that list must stay in place until the second pass is
        // over.
        const Content::DiscEntry* entry;
        std::optional<Audio::DecodedWaveBank> decoded;  // none: an empty placeholder
    };
    std::vector<Bank> banks;
    // Keyed by the ID inside the decoded bank; the path is kept only to name the earlier file in
    // the error.
    std::map<uint32_t, const std::string*> pathOfBank;
    for (const Content::DiscEntry& entry : disc.Entries()) {
        if (entry.directory || !IsWaveBankPath(entry.path)) continue;
        if (selected && !requested.count(entry.path)) continue;

        Core::Result<std::vector<uint8_t>> bytes = disc.ReadFile(entry);
        if (!bytes) {
            LogFormat(LogLevel::Error, kLogChannel, "{}", bytes.ErrorText());
            return kExitFailure;
        }
        // A file of one zero byte is never decoded and has no bank ID to clash. It is still
        // queued, so that the second pass can log it and tick off its name.
        if (bytes->size() == 1 && (*bytes)[0] == 0) {
            banks.push_back({&entry, std::nullopt});
            continue;
        }
        Core::Result<Audio::DecodedWaveBank> bank = Audio::DecodeQuavWaveBank(*bytes);
        if (!bank) {
            LogFormat(LogLevel::Error, kLogChannel, "{}: {}", entry.path, bank.ErrorText());
            return kExitFailure;
        }
        // emplace leaves an existing element alone, so on a clash seen refers to the bank that
        // came first.
        const auto [seen, added] = pathOfBank.emplace(bank->bankId, &entry.path);
        if (!added) {
            LogFormat(LogLevel::Error, kLogChannel, "{}: the disc holds two wave banks of bank ID {} (also {})",
                      entry.path, bank->bankId, *seen->second);
            return kExitFailure;
        }
        banks.push_back({&entry, std::move(*bank)});
    }

    // Counts exported banks only. Placeholders add nothing, so a run that meets nothing else ends
    // as a failure below.
    size_t converted = 0;
    for (const Bank& item : banks) {
        const Content::DiscEntry& entry = *item.entry;
        if (!item.decoded) {
            LogFormat(LogLevel::Info, kLogChannel, "{}: empty wave-bank placeholder", entry.path);
            requested.erase(entry.path);
            continue;
        }
        const Audio::DecodedWaveBank& bank = *item.decoded;
        // A failed export ends the run at once; banks exported earlier in this loop are not
        // removed here.
        Core::Status exported = Audio::ExportAudioBank(bank, outputFolder);
        if (!exported) {
            LogFormat(LogLevel::Error, kLogChannel, "{}: {}", entry.path, exported.ErrorText());
            return kExitFailure;
        }
        LogFormat(LogLevel::Info, kLogChannel, "{}: bank {}, {} instruments", entry.path, bank.bankId,
                  bank.instruments.size());
        for (size_t i = 0; i < bank.instruments.size(); ++i) {
            // An unavailable instrument is only a warning, and its bank still counts as converted.
            if (bank.instruments[i].available) continue;
            LogFormat(LogLevel::Warn, kLogChannel,
                      "{}: instrument {} has no playable sample/pitch; recorded as unavailable, no sample fabricated",
                      entry.path, i);
        }
        ++converted;
        requested.erase(entry.path);
    }

    // Reached after the exports, so the banks that were found are already written. If 3 and 7 are
    // requested and only 3 exists, bank 3 is exported, then WAVE0007.DAT is reported and the code
    // is 1. With several missing, only the first in sorted order is named.
    if (!requested.empty()) {
        LogFormat(LogLevel::Error, kLogChannel, "requested wave file was not found: {}", *requested.begin());
        return kExitFailure;
    }
    if (converted == 0) {
        LogFormat(LogLevel::Error, kLogChannel, "no SOUND/WAVE banks in the selected source");
        return kExitFailure;
    }
    LogFormat(LogLevel::Info, kLogChannel, "converted {} audio banks", converted);
    return kExitSuccess;
}

}  // namespace OV::Extract
