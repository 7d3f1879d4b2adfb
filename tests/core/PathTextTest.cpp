#include "core/PathText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using OV::Core::EscapeOutsideText;

TEST(EscapeOutsideTextTest, ControlsBackslashesAndBrokenUtf8AreShownAndTextStays) {
    const struct {
        std::string text, shown;
    } cases[] = {
        {"MAP/ZONE001.ZND", "MAP/ZONE001.ZND"},
        {"\x1B]0;title\x07\x1B[2J", "\\x1B]0;title\\x07\\x1B[2J"},  // a title and a cleared screen
        {std::string("a\0b\tc\r\n\x7F", 8), "a\\x00b\\x09c\\x0D\\x0A\\x7F"},
        {"C:\\disc", "C:\\x5Cdisc"},
        {"\xC2\x9B" "2J", "\\xC2\\x9B2J"},                            // the C1 introducer, as UTF-8
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x92\xBF", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x92\xBF"},
        {"\x9B\xFF\xC3", "\\x9B\\xFF\\xC3"},                          // stray, invalid and cut-off bytes
        {"\xE0\x80\xAF\xED\xA0\x80", "\\xE0\\x80\\xAF\\xED\\xA0\\x80"},  // overlong and surrogate forms
    };
    for (const auto& c : cases) EXPECT_EQ(EscapeOutsideText(c.text), c.shown) << c.shown;
}

}  // namespace
