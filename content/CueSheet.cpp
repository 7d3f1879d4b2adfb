/*
 * Turns CUE text into keyword lines and reads from them where the single data track lies.
 * ReadCueSheet loads the file through LoadCueSheetText, then gives the text to ParseCueSheet,
 * which walks the tokenized lines and builds a CueLayout. The layout is one file, one sector size
 * and one data offset, so a second file or track, or a gap, is an error. The functions keep no
 * state between calls.
 */
#include "content/CueSheet.h"

#include "core/AtomicFile.h"
#include "core/PathText.h"

#include <fmt/format.h>

namespace OV::Content {

using Core::MakeError;
using Core::Result;

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// LF is absent because the caller has already split the text there. CR is included, so CRLF sheets
// leave no stray character at the end of the last word.
bool IsCueSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// The line FILE "my game.bin" BINARY gives the keyword FILE and the words my game.bin and BINARY.
// A quote counts only at the start of a word after the keyword. Inside a plain word it is an
// ordinary character.
CueLine TokenizeLine(std::string_view line) {
    CueLine out;
    out.hasNul = line.find('\0') != std::string_view::npos;
    size_t at = 0;
    auto skipSpace = [&] {
        while (at < line.size() && IsCueSpace(line[at])) ++at;
    };
    auto plainWord = [&] {
        const size_t start = at;
        while (at < line.size() && !IsCueSpace(line[at])) ++at;
        return line.substr(start, at - start);
    };
    skipSpace();
    out.keyword = Upper(plainWord());
    for (skipSpace(); at < line.size(); skipSpace()) {
        if (line[at] != '"') {
            out.words.emplace_back(plainWord());
            continue;
        }
        const size_t close = line.find('"', at + 1);
        // With no closing quote, the rest of the line becomes the last word, trailing spaces
        // included.
        if (close == std::string_view::npos) {
            out.words.emplace_back(line.substr(at + 1));
            out.unclosedQuote = true;
            break;
        }
        // An empty pair of quotes still adds an empty word, so the positions of later words hold.
        out.words.emplace_back(line.substr(at + 1, close - at - 1));
        at = close + 1;
    }
    return out;
}

}  // namespace

std::vector<CueLine> TokenizeCueSheet(std::string_view text) {
    std::vector<CueLine> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
        CueLine tokens = TokenizeLine(line);
        // A NUL is no separator, so a line holding one always has a keyword and is kept.
        // ParseCueSheet can therefore see its hasNul flag.
        if (!tokens.keyword.empty()) lines.push_back(std::move(tokens));
    }
    return lines;
}

// The two-character limit keeps the value at 99 or below. "1" and "01" both give 1.
std::optional<uint32_t> ParseCueNumber(std::string_view word) {
    if (word.empty() || word.size() > 2) return std::nullopt;
    uint32_t value = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    return value;
}

Result<CueLayout> ParseCueSheet(std::string_view text, const std::filesystem::path& cuePath) {
    const std::string name = cuePath.string();
    std::optional<std::string> fileName;
    std::optional<std::string> mode;
    for (const CueLine& line : TokenizeCueSheet(text)) {
        // A NUL would cut the file name short when it is opened.
        if (line.hasNul) return MakeError(fmt::format("{}: a NUL byte in the cue sheet (save it as UTF-8 text)", name));
        const std::string& keyword = line.keyword;
        if (keyword == "FILE") {
            // Data in a second file would be read at the wrong disc addresses.
            if (fileName) return MakeError(fmt::format("{} names more than one file; one is supported", name));
            // A count of one means the unclosed quote belongs to the file name itself. An open
            // quote in a later word does not affect the name and is let through.
            if (line.unclosedQuote && line.words.size() == 1)
                return MakeError(fmt::format("{}: the FILE name has no closing quote", name));
            if (line.words.empty() || line.words[0].empty()) return MakeError(fmt::format("{}: FILE has no file name", name));
            fileName = line.words[0];
        } else if (keyword == "TRACK") {
            // Data past the first track would be read at the wrong disc addresses.
            if (mode) return MakeError(fmt::format("{} has more than one track; one is supported", name));
            // A TRACK without a mode stores an empty string, not nullopt, so a second TRACK is
            // still noticed. The empty mode then fails as unsupported below.
            mode = line.words.size() >= 2 ? Upper(line.words[1]) : std::string();
        } else if (keyword == "PREGAP" || keyword == "POSTGAP") {
            // Gaps shift every sector of the image against its disc address.
            return MakeError(fmt::format("{}: gaps are not supported", name));
        } else if (keyword == "INDEX") {
            // INDEX 01 marks where the track's data begins, so a time other than zero means a gap
            // before it. INDEX 01 00:02:00 is refused, while INDEX 00 or an unreadable number is
            // passed over.
            if (line.words.size() >= 2 && ParseCueNumber(line.words[0]) == 1u && line.words[1] != "00:00:00")
                return MakeError(fmt::format("{}: gaps are not supported", name));
        }
    }
    if (!fileName) return MakeError("cue sheet has no FILE entry");

    CueLayout layout;
    // The name is taken relative to the sheet, not to the working directory. An absolute name
    // replaces the folder when joined.
    layout.binPath = cuePath.parent_path() / std::filesystem::path(*fileName);
    const std::string trackMode = mode.value_or(std::string());
    if (trackMode == "MODE1/2352") {
        layout.sectorSize = 2352;
        // A raw sector opens with 12 sync bytes and a 4-byte header. Mode 2 data here also follows
        // an 8-byte subheader, giving 24.
        layout.userDataOffset = 16;
    } else if (trackMode == "MODE1/2048" || trackMode == "MODE2/2048") {
        layout.sectorSize = 2048;
        layout.userDataOffset = 0;
    } else if (trackMode == "MODE2/2352") {
        layout.sectorSize = 2352;
        layout.userDataOffset = 24;
    } else {
        return MakeError(fmt::format("unsupported cue track mode '{}'", Core::EscapeOutsideText(trackMode)));
    }
    return layout;
}

// Missing and unopenable files share one problem value, and cause tells them apart. On success
// problem keeps its default None.
CueSheetText LoadCueSheetText(const std::filesystem::path& cuePath, uint64_t maxBytes) {
    CueSheetText out;
    Core::ReadFileResult read = Core::ReadRegularFile(cuePath, maxBytes);
    out.cause = std::move(read.error);
    switch (read.outcome) {
        case Core::ReadFileOutcome::Ok: out.text = std::move(read.bytes); break;
        case Core::ReadFileOutcome::Missing:
        case Core::ReadFileOutcome::CannotOpen: out.problem = CueSheetText::Problem::CannotOpen; break;
        case Core::ReadFileOutcome::NotRegular: out.problem = CueSheetText::Problem::NotRegularFile; break;
        case Core::ReadFileOutcome::TooLarge: out.problem = CueSheetText::Problem::TooLarge; break;
        case Core::ReadFileOutcome::ReadFailed: out.problem = CueSheetText::Problem::ReadFailed; break;
    }
    return out;
}

Result<CueLayout> ReadCueSheet(const std::filesystem::path& cuePath) {
    const CueSheetText sheet = LoadCueSheetText(cuePath, kMaxCueSheetBytes);
    const std::string name = cuePath.string();
    switch (sheet.problem) {
        case CueSheetText::Problem::None: break;
        case CueSheetText::Problem::CannotOpen:
            return MakeError(fmt::format("cannot open cue sheet {}: {}", name, sheet.cause));
        case CueSheetText::Problem::NotRegularFile:
            return MakeError(fmt::format("cannot open cue sheet {}: it is not a regular file", name));
        case CueSheetText::Problem::TooLarge:
            return MakeError(fmt::format("cue sheet {} is larger than {} MiB", name, kMaxCueSheetBytes >> 20));
        case CueSheetText::Problem::ReadFailed:
            return MakeError(fmt::format("cannot read cue sheet {}: {}", name, sheet.cause));
    }
    // Only the content is left to judge here. The sheet's path goes along for messages and for
    // finding the image beside it.
    return ParseCueSheet(sheet.text, cuePath);
}

}  // namespace OV::Content
