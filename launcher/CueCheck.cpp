#include "launcher/CueCheck.h"

#include "content/CueSheet.h"
#include "core/PathText.h"

#include <cctype>
#include <string>
#include <system_error>

namespace OV::Launcher {
namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kMaxDescriptorBytes = 65536;

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A regular file and not a link. A folder, FIFO, socket or device at the name fails too:
// reading one would block for a writer or never end, and its size cannot be asked.
bool PassesStatusTest(const fs::path& path, std::error_code& error) {
    fs::file_status status = fs::status(path, error);
    // Nothing there is an answer, not a failed query: the message needs no system text.
    if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory) error.clear();
    if (error) return false;
    if (!fs::is_regular_file(status)) return false;
    std::error_code linkError;
    return !fs::is_symlink(fs::symlink_status(path, linkError));
}

}  // namespace

Core::Status RequireReadableFile(const fs::path& path) {
    std::error_code error;
    if (PassesStatusTest(path, error)) return {};
    std::string message = "Missing or unreadable file: " + Core::EscapeOutsideText(path.string());
    if (error) message += " (" + error.message() + ")";
    return Core::MakeError(message);
}

std::optional<fs::path> ResolveCueBin(const fs::path& descriptor) {
    fs::path sameName = descriptor;
    sameName.replace_extension(".bin");
    std::error_code error;
    if (PassesStatusTest(sameName, error)) return sameName;

    fs::path folder = descriptor.parent_path();
    if (folder.empty()) folder = ".";
    std::optional<fs::path> only;
    int count = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        std::error_code statusError;
        if (!entry.is_regular_file(statusError) || Upper(entry.path().extension().string()) != ".BIN") continue;
        only = entry.path();
        ++count;
    }
    if (count == 1) return only;
    return std::nullopt;
}

Core::Result<fs::path> ValidateCueDescriptor(const fs::path& descriptor) {
    if (Upper(descriptor.extension().string()) != ".CUE") return Core::MakeError("Select a .cue, .chd or .bin file.");
    if (Core::Status readable = RequireReadableFile(descriptor); !readable) return std::move(readable).TakeError();

    const Content::CueSheetText sheet = Content::LoadCueSheetText(descriptor, kMaxDescriptorBytes);
    if (sheet.problem == Content::CueSheetText::Problem::TooLarge)
        return Core::MakeError("The selected CUE is too large to be a supported descriptor.");
    if (sheet.problem != Content::CueSheetText::Problem::None) return Core::MakeError("Cannot read the CUE file.");

    // The disc layer's tokenizer, so that every sheet accepted here is read there alike.
    fs::path bin;
    int tracks = 0, indexes = 0;
    for (const Content::CueLine& line : Content::TokenizeCueSheet(sheet.text)) {
        if (line.hasNul) return Core::MakeError("Save the CUE as UTF-8 text, not UTF-16.");
        const std::string& keyword = line.keyword;
        const std::vector<std::string>& words = line.words;
        if (keyword == "REM" || keyword == "TITLE" || keyword == "PERFORMER" || keyword == "SONGWRITER" ||
            keyword == "CATALOG")
            continue;
        if (keyword == "PREGAP" || keyword == "POSTGAP")
            return Core::MakeError("CUE gaps are not supported by this tester build.");

        if (keyword == "FILE") {
            if (!bin.empty()) return Core::MakeError("Only a single-BIN USA SLUS-07713 dump is supported.");
            const bool read = words.size() >= 2 && !line.unclosedQuote;
            if (!read || words[0].empty() || Upper(words[1]) != "BINARY")
                return Core::MakeError("The CUE must contain FILE \"image.bin\" BINARY.");
            fs::path candidate = descriptor.parent_path() / fs::path(words[0]);
            if (Upper(candidate.extension().string()) != ".BIN") return Core::MakeError("The CUE must reference a .bin file.");
            if (Core::Status found = RequireReadableFile(candidate); !found) {
                std::optional<fs::path> replacement = ResolveCueBin(descriptor);
                if (!replacement)
                    return Core::MakeError(
                        "The BIN referenced by the CUE is missing or unreadable, and the folder has no single .bin to "
                        "use instead. Choose the .bin itself.\n" + found.ErrorText());
                candidate = *replacement;
            }
            bin = candidate;
        } else if (keyword == "TRACK") {
            const char* refusal = "Use a single-track MODE2/2352 USA SLUS-07713 dump.";
            const std::optional<uint32_t> number = words.empty() ? std::nullopt : Content::ParseCueNumber(words[0]);
            if (words.size() < 2 || !number || bin.empty()) return Core::MakeError(refusal);
            if (tracks != 0 || *number != 1 || Upper(words[1]) != "MODE2/2352") return Core::MakeError(refusal);
            tracks = 1;
        } else if (keyword == "INDEX") {
            const char* refusal = "Unsupported CUE index; expected INDEX 01 00:00:00.";
            const std::optional<uint32_t> number = words.empty() ? std::nullopt : Content::ParseCueNumber(words[0]);
            if (words.size() < 2 || !number || tracks != 1) return Core::MakeError(refusal);
            if (indexes != 0 || *number != 1 || words[1] != "00:00:00") return Core::MakeError(refusal);
            indexes = 1;
        } else {
            return Core::MakeError("Unsupported CUE directive: " + keyword +
                                   ". Use the standard single-track descriptor for the supported dump.");
        }
        if (words.size() > 2) return Core::MakeError("Unexpected data after CUE " + keyword + ".");
    }


    if (bin.empty()) return Core::MakeError("The CUE has no FILE entry for its BIN.");
    if (tracks != 1) return Core::MakeError("The CUE has no supported TRACK entry.");
    if (indexes != 1) return Core::MakeError("The CUE has no supported INDEX entry.");
    return bin.lexically_normal();
}

}  // namespace OV::Launcher
