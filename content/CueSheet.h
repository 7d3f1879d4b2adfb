#pragma once
// CUE sheets: one tokenizer for every reader, and the disc layer's reading of the
// single data track it opens.

#include "core/Result.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OV::Content {

// One directive line of a CUE sheet.
struct CueLine {
    std::string keyword;             // the first word, ASCII letters upper-cased
    std::vector<std::string> words;  // the words after it, quotes removed
    bool unclosedQuote = false;      // the last word opened a quote that the line never closes
    bool hasNul = false;             // a NUL byte in the line (UTF-16 text read as bytes)
};

// Splits CUE text into lines at LF, dropping a UTF-8 byte-order mark at a line's start,
// and each line into words separated by spaces, tabs, CR, VT or FF. After the keyword a
// word that starts with '"' runs to the next '"' (no escape character) and may hold
// spaces; the next word starts right after the closing quote. Lines without a word are
// left out.
std::vector<CueLine> TokenizeCueSheet(std::string_view text);

// A track or index number: decimal digits only, at most two.
std::optional<uint32_t> ParseCueNumber(std::string_view word);

// Where the data of a sheet's one track lies.
struct CueLayout {
    std::filesystem::path binPath;  // the FILE name joined to the sheet's folder
    uint32_t sectorSize = 0;
    uint32_t userDataOffset = 0;
};

// Reads a sheet of one FILE and one TRACK (MODE1/2352, MODE2/2352, MODE1/2048 or
// MODE2/2048) whose data starts at the file's first byte. Directives it does not use
// (REM, TITLE, FLAGS, INDEX 00, ...) are passed over.
Core::Result<CueLayout> ParseCueSheet(std::string_view text, const std::filesystem::path& cuePath);
// The same for a sheet on disk: a regular file of at most kMaxCueSheetBytes.
Core::Result<CueLayout> ReadCueSheet(const std::filesystem::path& cuePath);

inline constexpr uint64_t kMaxCueSheetBytes = 1u << 20;

// The bytes of a sheet on disk, opened without blocking (a FIFO is refused, not waited
// on); each reader words its own messages from the problem.
struct CueSheetText {
    enum class Problem : uint8_t { None, CannotOpen, NotRegularFile, TooLarge, ReadFailed };
    Problem problem = Problem::None;
    std::string text;
    std::string cause;  // the system's text for CannotOpen and ReadFailed
};
CueSheetText LoadCueSheetText(const std::filesystem::path& cuePath, uint64_t maxBytes);

}  // namespace OV::Content
