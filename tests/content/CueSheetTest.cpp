// The CUE sheet tokenizer shared by the disc layer and the launcher's check.
#include "content/CueSheet.h"

#include <gtest/gtest.h>

using namespace OV::Content;

namespace {

struct Line {
    std::string keyword;
    std::vector<std::string> words;
    bool unclosedQuote = false;
    bool hasNul = false;
};

std::vector<Line> Tokens(std::string_view text) {
    std::vector<Line> lines;
    for (const CueLine& line : TokenizeCueSheet(text)) lines.push_back({line.keyword, line.words, line.unclosedQuote, line.hasNul});
    return lines;
}

bool operator==(const Line& a, const Line& b) {
    return a.keyword == b.keyword && a.words == b.words && a.unclosedQuote == b.unclosedQuote && a.hasNul == b.hasNul;
}

std::ostream& operator<<(std::ostream& out, const Line& line) {
    out << line.keyword;
    for (const std::string& word : line.words) out << " [" << word << "]";
    return out << (line.unclosedQuote ? " unclosed" : "") << (line.hasNul ? " nul" : "");
}

}  // namespace

TEST(CueSheetTokens, WordsQuotesAndLines) {
    const struct {
        std::string text;
        std::vector<Line> expected;
    } cases[] = {
        {"file \"my disc.bin\" binary\r\n", {{"FILE", {"my disc.bin", "binary"}}}},
        {"\xEF\xBB\xBF" "FILE game.bin BINARY", {{"FILE", {"game.bin", "BINARY"}}}},
        {"  \tTRACK\t01  MODE2/2352 \r\n\n \r\n\v\f\nINDEX 01 00:00:00",
         {{"TRACK", {"01", "MODE2/2352"}}, {"INDEX", {"01", "00:00:00"}}}},
        // A closing quote ends its word; a quote inside a plain word is a character.
        {"FILE \"a.bin\"BINARY\nFILE \"\" x\"y", {{"FILE", {"a.bin", "BINARY"}}, {"FILE", {"", "x\"y"}}}},
        {"TITLE \"TRACK ONE\"\nREM a FILE line", {{"TITLE", {"TRACK ONE"}}, {"REM", {"a", "FILE", "line"}}}},
        {"FILE \"open name BINARY", {{"FILE", {"open name BINARY"}, true}}},
        {std::string("F\0I\0L\0E\0\n", 9), {{std::string("F\0I\0L\0E\0", 8), {}, false, true}}},
    };
    for (const auto& c : cases) EXPECT_EQ(Tokens(c.text), c.expected) << c.text;
}

TEST(CueSheetTokens, Numbers) {
    EXPECT_EQ(ParseCueNumber("01"), 1u);
    EXPECT_EQ(ParseCueNumber("1"), 1u);
    EXPECT_EQ(ParseCueNumber("99"), 99u);
    for (const char* bad : {"", "+1", "-1", "1a", "001", " 1"}) EXPECT_EQ(ParseCueNumber(bad), std::nullopt) << bad;
}
