/*
 * Checks how game text is built as byte codes ending in kTextEnd (231): expanding number and
 * string inserts, copying, appending, formatting numbers and measuring length. Most cases are rows
 * of one table, each a function that yields codes to compare with an expected list. The inserts
 * read global slots, so a case fills its slot before expanding, and the two tests that expand text
 * first reset the shared state. The last test checks that a session clear empties those slots and
 * closes the message windows.
 */
#include "game/ui/GameText.h"

#include "game/screens/ScreensState.h"
#include "game/ui/MenuText.h"
#include "game/ui/MessageWindows.h"
#include "support/ScreenDataBuilder.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace OV::Game {
namespace {

using Codes = std::vector<uint8_t>;

// The 0xAA filler makes an end code that was not written show up, since ExpandGameText returns the
// end code's index and that byte is checked. The result keeps the end code, so expected lists
// finish with 231.
Codes Expanded(const Codes& source, size_t capacity = 64) {
    Codes out(capacity, 0xAA);
    const size_t end = ExpandGameText(out, source);
    EXPECT_EQ(out[end], kTextEnd);
    out.resize(end + 1);
    return out;
}

// The operand packs two values: its last digit picks the slot and the tens give the digit count, 0
// meaning as many as needed. So 23 is slot 3 with two digits, which turns 123 into 2, 3; 250 is
// slot 0 with 25 digits, held to 10.
Codes Insert(uint8_t code, uint8_t operand, int32_t value) {
    g_TextNumberSlots[operand % 10] = value;
    return Expanded({code, operand, kTextEnd});
}

TEST(GameTextTest, NumbersCopiesAndInserts) {
    ResetScreensState();
    const Codes ab = OV::Test::GameTextOf("Ab");
    struct Case {
        const char* name;
        std::function<Codes()> make;
        Codes expected;
    };
    const std::vector<Case> cases{
        {"natural digits", [] { return Insert(254, 3, 407); }, {4, 0, 7, 231}},
        {"zero has one digit", [] { return Insert(254, 3, 0); }, {0, 231}},
        {"two digits of 7", [] { return Insert(254, 23, 7); }, {0, 7, 231}},
        {"two digits of 123", [] { return Insert(254, 23, 123); }, {2, 3, 231}},
        {"254 10 of a negative", [] { return Insert(254, 10, -5); }, {kTextMinus, 5, 231}},
        {"-2^31", [] { return Insert(254, 3, INT32_MIN); }, {kTextMinus, 2, 1, 4, 7, 4, 8, 3, 6, 4, 8, 231}},
        {"hexadecimal", [] { return Insert(253, 4, 0x2BF); }, {2, 11, 15, 231}},
        {"hex, four digits", [] { return Insert(253, 44, 0xAB); }, {0, 0, 10, 11, 231}},
        {"hex digits clamp at 8", [] { return Insert(253, 94, 0x1F); }, {0, 0, 0, 0, 0, 0, 1, 15, 231}},
        {"decimal digits clamp at 10", [] { return Insert(254, 250, 12); },
         {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 231}},
        {"string slot", [&] {
             // The slot's own end code is not inserted: the text's 10, 37 lands between the two
             // capital As and expansion goes on.
             g_TextStringSlots[2] = ab;
             return Expanded({kTextCapitalA, 255, 2, kTextCapitalA, kTextEnd});
         }, {10, 10, 37, 10, 231}},
        {"string slot 10 inserts nothing", [] { return Expanded({1, 255, 10, 2, kTextEnd}); }, {1, 2, 231}},
        {"an empty slot inserts nothing", [] {
             g_TextStringSlots[4] = {};
             return Expanded({1, 255, 4, 2, kTextEnd});
         }, {1, 2, 231}},
        {"operand codes keep their operand, even 231", [] { return Expanded({248, 231, 1, kTextEnd}); },
         {248, 231, 1, 231}},
        {"expansion cut at capacity", [] { return Expanded(OV::Test::GameTextOf("abcdef"), 4); }, {36, 37, 38, 231}},
        {"a cut expansion is a prefix", [] {
             static const Codes two{250, 3, kTextEnd};
             g_TextStringSlots[5] = two;
             // After 1, 2 only one byte is left before the end code, too few for the pair 250, 3.
             // The final 3 would fit, but must not appear after dropped text.
             return Expanded({1, 2, 255, 5, 3, kTextEnd}, 4);
         }, {1, 2, 231}},
        {"empty string copied", [] {
             Codes out(4, 0xAA);
             EXPECT_EQ(CopyGameText(out, Codes{kTextEnd}), 0u);
             return Codes{out[0]};
         }, {231}},
        {"copy cut at capacity", [] {
             Codes out(4, 0xAA);
             EXPECT_EQ(CopyGameText(out, OV::Test::GameTextOf("abcdef")), 3u);
             return out;
         }, {36, 37, 38, 231}},
        {"copy does not split an operand code", [] {
             Codes out(4, 0xAA);
             CopyGameText(out, Codes{1, 2, 250, 9, kTextEnd});
             // The end code goes where 250 would have started, so the fourth byte keeps its
             // filler.
             return out;
         }, {1, 2, 231, 0xAA}},
        {"append after the end code, cut", [] {
             Codes out{1, kTextEnd, 0xAA, 0xAA};
             // The result is the end code's index in the whole buffer, not the number of codes
             // added, which is 2 here.
             EXPECT_EQ(AppendGameText(out, OV::Test::GameTextOf("abc")), 3u);
             return out;
         }, {1, 36, 37, 231}},
        {"append of an empty source", [] {
             Codes out{1, kTextEnd, 0xAA};
             EXPECT_EQ(AppendGameText(out, Codes{kTextEnd}), 1u);
             return out;
         }, {1, 231, 0xAA}},
        {"number 0", [] {
             Codes out(12, 0xAA);
             out.resize(FormatGameTextNumber(out, 0) + 1);
             return out;
         }, {0, 231}},
        {"number 1234", [] {
             Codes out(12, 0xAA);
             out.resize(FormatGameTextNumber(out, 1234) + 1);
             return out;
         }, {1, 2, 3, 4, 231}},
        {"45 suffixed", [] {
             Codes out(12, 0xAA);
             out.resize(FormatGameTextNumberSuffixed(out, 45) + 1);
             return out;
         }, {4, 5, 37, 231}},
    };
    // The functions run here, in table order, so each slot is written just before its own case
    // reads it.
    for (const Case& c : cases) EXPECT_EQ(c.make(), c.expected) << c.name;
}

TEST(GameTextTest, NestedInsertsStopAtTenLevelsAndAtStringEnds) {
    ResetScreensState();
    // Slot 0 holds "a" then itself: an endless nesting, cut after ten levels.
    static const Codes self{kTextSmallA, 255, 0, kTextEnd};
    g_TextStringSlots[0] = self;
    // The source gives one "a" and each of the ten nested levels another. A capacity of 64 leaves
    // room, so the depth limit is what stops it.
    Codes eleven(11, kTextSmallA);
    eleven.push_back(kTextEnd);
    EXPECT_EQ(Expanded(self, 64), eleven);
    // A slot without an end code stops at its span's end; an operand cut by it is dropped.
    static const Codes unterminated{kTextSmallA, 250};
    g_TextStringSlots[1] = unterminated;
    // The first 1 is the slot number and the second a plain code, which shows that the outer text
    // continues after the cut insert.
    EXPECT_EQ(Expanded({255, 1, 1, kTextEnd}), (Codes{kTextSmallA, 1, kTextEnd}));
    EXPECT_EQ(GameTextLength(unterminated), 2u);
}

TEST(GameTextTest, OperandLengthsAndSessionClear) {
    // The counter is an int because a uint8_t would wrap at 255 and never end the loop.
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(GameTextCodeLength(uint8_t(code)), code >= 236 ? 2u : 1u) << code;
    g_TextNumberSlots[3] = 9;
    static const Codes text{1, kTextEnd};
    g_TextStringSlots[3] = text;
    g_MessageWindows[4].openState = 3;
    ClearScreensSessionState();
    EXPECT_EQ(g_MessageWindows[4].openState, 0);
    EXPECT_EQ(g_TextNumberSlots[3], 0);
    EXPECT_TRUE(g_TextStringSlots[3].empty());
}

}  // namespace
}  // namespace OV::Game
