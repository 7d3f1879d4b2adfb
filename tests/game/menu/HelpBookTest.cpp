#include "game/menu/HelpBook.h"

#include "MenuTestSupport.h"
#include "game/boot/Pads.h"
#include "game/field/InGameModes.h"
#include "game/screens/GameText.h"

#include <gtest/gtest.h>

#include <vector>

namespace OV::Game {
namespace {

// A text file: head (picture and line sections empty), then L lines of one glyph each.
std::vector<uint8_t> HelpText(int32_t lines) {
    std::vector<uint8_t> t(16, 0);
    const size_t offsets = 16 + 2, texts = offsets + 2 * size_t(lines);
    t.resize(texts, 0);
    t[16] = uint8_t(lines);
    for (int32_t i = 0; i < lines; ++i) {
        const size_t at = t.size();
        const uint16_t units = uint16_t((at - 16) / 2);
        t[offsets + 2 * size_t(i)] = uint8_t(units);
        t[offsets + 2 * size_t(i) + 1] = uint8_t(units >> 8);
        t.push_back(uint8_t(i));
        if (i == 1) {
            t.push_back(kTextPenMove);  // an operand code keeps its byte
            t.push_back(kTextEnd);
        }
        t.push_back(kTextEnd);
        if (t.size() % 2 != 0) t.push_back(0);
    }
    // The picture section right after (A = its offset from byte 16), with no pictures,
    // then the line section with no lines.
    const uint32_t a = uint32_t(t.size() - 16);
    for (int k = 0; k < 4; ++k) t[size_t(k)] = uint8_t(a >> (8 * k));
    t[4] = 2;
    t.resize(t.size() + 4, 0);
    return t;
}

TEST(HelpBookPages, LastTopAndPageText) {
    struct Case {
        int32_t lines, lastTop;
    };
    for (const Case c : {Case{0, 0}, Case{10, 0}, Case{11, 10}, Case{23, 20}, Case{30, 20}})
        EXPECT_EQ(ComputeHelpLastTop(c.lines), c.lastTop) << c.lines;

    const std::vector<uint8_t> text = HelpText(3);
    EXPECT_EQ(HelpLineCount(text), 3);
    std::array<uint8_t, 64> out{};
    const size_t n = BuildHelpPageText(text, 0, out);
    const std::vector<uint8_t> want{248, 0, 251, 6, 232, 0, 232, 1, kTextPenMove, kTextEnd, 232, 2, kTextEnd};
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + std::ptrdiff_t(n)), want);
    // From top 2: only the last line; a small buffer stops at its end.
    EXPECT_EQ(BuildHelpPageText(text, 2, out), 7u);
    std::array<uint8_t, 8> small{};
    EXPECT_LE(BuildHelpPageText(HelpText(30), 0, small), small.size());
}

TEST(HelpBookPages, FilesThatBreakTheirCountsShowNothing) {
    OV::Test::LogCapture log;
    std::vector<uint8_t> text = HelpText(3);
    text[16] = 200;  // more line offsets than the file holds
    EXPECT_EQ(HelpLineCount(text), 0);
    std::array<uint8_t, 64> out{};
    EXPECT_EQ(BuildHelpPageText(text, 0, out), 5u) << "the head alone, its new line made the end";
    std::vector<uint8_t> picture(8 + 128, 0);
    picture[0] = 2;  // two tiles in a file with room for one
    EXPECT_EQ(UploadHelpPictureTiles(picture), 0);
    picture[0] = 1;
    EXPECT_EQ(UploadHelpPictureTiles(picture), 1);
    EXPECT_TRUE(OV::Test::Logged(log, "do not fit"));
}

class HelpBookNavigation : public ::testing::Test {
protected:
    void TearDown() override { g_Pads = {}; }
    int32_t Step(int32_t top, int32_t last, uint32_t pressed, uint32_t repeat, uint32_t held = 0) {
        g_Pads.pressed = pressed;
        g_Pads.repeat = repeat;
        g_Pads.held = held | repeat | pressed;
        return StepHelpTop(top, last);
    }
};

TEST_F(HelpBookNavigation, LinesPagesAndJumps) {
    struct Case {
        int32_t top, last;
        uint32_t pressed, repeat, held;
        int32_t want;
    };
    const Case cases[] = {
        {0, 20, kPadUp, kPadUp, kPadSquare, 20},     // Square + Up on page 1: the last page
        {20, 20, kPadDown, kPadDown, kPadSquare, 0},  // Square + Down on the last page: the first
        {15, 20, 0, kPadUp, kPadSquare, 0},          // a page back
        {5, 20, 0, kPadDown, kPadSquare, 10},        // a page on
        {0, 20, kPadUp, kPadUp, 0, 20},              // Up at the top jumps to the last top
        {20, 20, kPadDown, kPadDown, 0, 0},
        {0, 20, 0, kPadUp, 0, 0},                    // held Up at the top does not jump
        {7, 20, 0, kPadDown, 0, 8},
        {0, 0, kPadDown, kPadDown, 0, 0},            // ten lines or fewer: nothing moves
        {0, 0, kPadUp, kPadUp, kPadSquare, 0},
        {13, 20, kPadStart, 0, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Step(c.top, c.last, c.pressed, c.repeat, c.held), c.want) << c.top << " " << c.pressed;
}

}  // namespace
}  // namespace OV::Game
