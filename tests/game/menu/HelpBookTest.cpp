#include "game/menu/HelpBook.h"

#include "MenuTestSupport.h"
#include "content/ContentStore.h"
#include "game/base/FileLoad.h"
#include "game/base/InGameState.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/menu/MenuFrame.h"
#include "game/ui/GameText.h"
#include "game/ui/MenuLists.h"
#include "game/ui/MenuWindows.h"
#include "support/MenuDataBuilder.h"
#include "support/RoomFileBuilder.h"
#include "support/SoundCommandRecorder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace OV::Game {
namespace {

std::vector<uint8_t> HelpText(int32_t lines) { return OV::Test::BuildHelpChapterText(lines); }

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

// The first chapter's picture and text files in an extracted data folder; the book
// reads them through the file loads at the chapter's sectors.
class HelpBookChapterTest : public OV::Test::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        OV::Test::InstallSfxRecorder();
        const HelpChapterFiles& f = kHelpChapterFiles[0];
        const std::vector<uint8_t> text = OV::Test::BuildHelpChapterText(23);
        std::string textFile(text.begin(), text.end());
        textFile.resize(f.textBytes, '\0');
        std::string pictureFile(f.pictureBytes, '\0');  // no tiles, no palettes
        OV::Test::RoomDataFolder data;
        for (const auto& [sector, name, bytes] :
             {std::tuple{f.pictureSector, "HELP/HELP00.PIC", &pictureFile}, std::tuple{f.textSector, "HELP/HELP00.TXT", &textFile}}) {
            data.otherRows += std::to_string(sector) + "\t" + std::to_string(bytes->size()) + "\traw\t" + name + "\n";
            OV::Test::WriteFile(dir_.Path() / "disc" / name, *bytes);
        }
        data.Write(dir_.Path());
        ASSERT_TRUE(Content::LoadContentStore(dir_.Path()));
        frame_.emplace();
        ASSERT_TRUE(AllocateMenuWindowBlock());
    }
    void TearDown() override {
        frame_.reset();
        MenuTest::TearDown();
    }
    int32_t Frame(uint32_t pressed = 0, uint32_t held = 0) {
        frame_->Restart();
        g_Pads.pressed = g_Pads.repeat = pressed;
        g_Pads.held = held | pressed;
        ServiceFileLoadSlots();
        const int32_t r = RunHelpBookPages();
        DrawMenuFrame();
        g_Pads = {};
        return r;
    }
    // The window's text: the first glyph of each line after the head.
    std::vector<uint8_t> PageGlyphs() const {
        std::vector<uint8_t> out;
        const auto& t = g_HelpBook.pageText;
        for (size_t i = 4; i + 1 < t.size(); ++i) {
            if (t[i] == kTextEnd && t[i - 1] != kTextPenMove) break;  // the page's end
            if (t[i] == 232) out.push_back(t[i + 1]);                  // a new line's glyph
        }
        return out;
    }
    OV::Test::TempDir dir_;
    Content::ScopedContentStore scope_;
    std::optional<OV::Test::MenuFrameFixture> frame_;
};

TEST_F(HelpBookChapterTest, AChapterIsReadPagedAndLeft) {
    for (int i = 0; i < 100 && !(g_MenuList.revealStep == kListActive && g_MenuList.result == kListOpen); ++i) Frame();
    ASSERT_EQ(g_HelpBook.pageState, 2);
    Frame(kPadCircle);  // the first chapter
    for (int i = 0; i < 100 && g_HelpBook.pageState != 5; ++i) Frame();
    ASSERT_EQ(g_HelpBook.pageState, 5);
    EXPECT_EQ(g_HelpBook.lastTop, 20) << "23 lines: the last page starts at line 20";
    Frame();
    EXPECT_EQ(PageGlyphs(), (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    Frame(kPadDown, kPadSquare);  // a page on
    Frame();
    EXPECT_EQ(g_HelpBook.top, 10);
    EXPECT_EQ(PageGlyphs().front(), 10);
    Frame(kPadUp);  // Up from the second page's top: one line back
    Frame(kPadDown, kPadSquare);
    Frame(kPadDown, kPadSquare);
    Frame();
    EXPECT_EQ(g_HelpBook.top, 20);
    EXPECT_EQ(PageGlyphs(), (std::vector<uint8_t>{20, 21, 22})) << "the last page holds the rest";
    Frame(kPadCircle);  // back to the chapter list, the top remembered
    EXPECT_EQ(g_HelpBook.pageState, 1);
    EXPECT_EQ(g_HelpRemembered.tops[0], 20);
    EXPECT_NE(std::find(OV::Test::g_RecordedSfx.begin(), OV::Test::g_RecordedSfx.end(), 5), OV::Test::g_RecordedSfx.end());
}

}  // namespace
}  // namespace OV::Game
