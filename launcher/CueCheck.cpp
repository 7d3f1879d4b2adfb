#include "launcher/CueCheck.h"

#include <cctype>
#include <fstream>
#include <sstream>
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

// Neither a folder nor a link, as the status test of RequireReadableFile asks.
bool PassesStatusTest(const fs::path& path, std::error_code& error) {
    fs::file_status status = fs::status(path, error);
    // Nothing there is an answer, not a failed query: the message needs no system text.
    if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory) error.clear();
    if (error) return false;
    if (!fs::exists(status) || fs::is_directory(status)) return false;
    std::error_code linkError;
    return !fs::is_symlink(fs::symlink_status(path, linkError));
}

// The file name of a FILE line: everything between two double quotes (no escape
// character), else the next word. A quote that is never closed is a failed read.
bool ReadQuotedName(std::istringstream& words, std::string& name) {
    words >> std::ws;
    if (words.peek() != '"') return static_cast<bool>(words >> name);
    words.get();
    for (int c = words.get(); c != '"'; c = words.get()) {
        if (c == std::char_traits<char>::eof()) return false;
        name.push_back(static_cast<char>(c));
    }
    return true;
}

}  // namespace

Core::Status RequireReadableFile(const fs::path& path) {
    std::error_code error;
    if (PassesStatusTest(path, error)) return {};
    std::string message = "Missing or unreadable file: " + path.string();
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

    std::ifstream in(descriptor, std::ios::binary);
    if (fs::file_size(descriptor) > kMaxDescriptorBytes)
        return Core::MakeError("The selected CUE is too large to be a supported descriptor.");
    if (!in) return Core::MakeError("Cannot read the CUE file.");

    fs::path bin;
    int tracks = 0, indexes = 0;
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() >= 3 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        if (line.find('\0') != std::string::npos) return Core::MakeError("Save the CUE as UTF-8 text, not UTF-16.");

        std::istringstream words(line);
        std::string keyword;
        if (!(words >> keyword)) continue;
        keyword = Upper(keyword);
        if (keyword == "REM" || keyword == "TITLE" || keyword == "PERFORMER" || keyword == "SONGWRITER" ||
            keyword == "CATALOG")
            continue;
        if (keyword == "PREGAP" || keyword == "POSTGAP")
            return Core::MakeError("CUE gaps are not supported by this tester build.");

        if (keyword == "FILE") {
            if (!bin.empty()) return Core::MakeError("Only a single-BIN USA SLUS-07713 dump is supported.");
            std::string name, type;
            bool read = ReadQuotedName(words, name) && static_cast<bool>(words >> type);
            if (!read || name.empty() || Upper(type) != "BINARY")
                return Core::MakeError("The CUE must contain FILE \"image.bin\" BINARY.");
            fs::path candidate = descriptor.parent_path() / fs::path(name);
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
            int number = 0;
            std::string mode;
            const char* refusal = "Use a single-track MODE2/2352 USA SLUS-07713 dump.";
            if (!(words >> number >> mode) || bin.empty()) return Core::MakeError(refusal);
            if (tracks != 0 || number != 1 || Upper(mode) != "MODE2/2352") return Core::MakeError(refusal);
            tracks = 1;
        } else if (keyword == "INDEX") {
            int number = 0;
            std::string time;
            const char* refusal = "Unsupported CUE index; expected INDEX 01 00:00:00.";
            if (!(words >> number >> time) || tracks != 1) return Core::MakeError(refusal);
            if (indexes != 0 || number != 1 || time != "00:00:00") return Core::MakeError(refusal);
            indexes = 1;
        } else {
            return Core::MakeError("Unsupported CUE directive: " + keyword +
                                   ". Use the standard single-track descriptor for the supported dump.");
        }
        std::string extra;
        if (words >> extra) return Core::MakeError("Unexpected data after CUE " + keyword + ".");
    }
    if (in.bad()) return Core::MakeError("Cannot read the CUE file.");

    if (bin.empty()) return Core::MakeError("The CUE has no FILE entry for its BIN.");
    if (tracks != 1) return Core::MakeError("The CUE has no supported TRACK entry.");
    if (indexes != 1) return Core::MakeError("The CUE has no supported INDEX entry.");
    return bin.lexically_normal();
}

}  // namespace OV::Launcher
