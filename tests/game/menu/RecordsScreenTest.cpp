/*
 * Opens the records screen through the in-game menu and checks its pages, its cursor memory, the
 * enemy list and the model viewer. The fixture replaces the disc reader with one that serves a
 * built enemy table, and marks three creatures as defeated in the score record. Each Frame first
 * services file loads and then updates the menu, so pages that wait for a file move on as frames
 * pass. The Until helpers run frames until g_RecordsScreen.pageState reaches a page, and Choose
 * picks a row of the score page's list.
 */
#include "game/menu/RecordsScreen.h"

#include "MenuTestSupport.h"
#include "content/ContentSeams.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/OptionSettings.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/menu/EnemyViewer.h"
#include "game/menu/MenuDrive.h"
#include "game/screens/RecordsPages.h"
#include "game/screens/ScoreRecords.h"
#include "game/ui/MenuLists.h"
#include "render/gte/Geometry.h"
#include "support/ActorFixture.h"
#include "support/SoundCommandRecorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace OV::Game {
namespace {

constexpr uint32_t kPadR2 = 0x0002, kPadL1 = 0x0004, kPadR1 = 0x0008;

// The menu modules as the menu disc has them, and the enemy table at sector 86000.
std::vector<uint8_t>& EnemyTableFile() {
    // Static because the disc reader is a plain function pointer and cannot reach the fixture;
    // SetUp assigns the contents anew for each test.
    static std::vector<uint8_t> table;
    return table;
}
int32_t ReadRecordsDisc(int32_t sector, uint32_t bytes, void* destination) {
    if (sector == int32_t(kEnemyTableSector)) {
        // Zeroed first, since the request may be longer than the table; the copy stops at the
        // shorter of the two lengths and the rest stays zero.
        std::memset(destination, 0, bytes);
        std::memcpy(destination, EnemyTableFile().data(), std::min<size_t>(bytes, EnemyTableFile().size()));
        return 1;
    }
    if (sector >= 85000 && sector < 85400) return OV::Test::ReadMenuDiscSector(sector, bytes, destination);
    std::memset(destination, 0, bytes);  // other files: zeros
    return 1;
}

class RecordsScreenTest : public OV::Test::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        OV::Test::InstallMenuDisc();
        // Set after InstallMenuDisc so that this reader is the one in place; it passes sectors
        // 85000 to 85399 on to the menu disc.
        Content::g_ContentSeams.discSectorReader = &ReadRecordsDisc;
        OV::Test::InstallSfxRecorder();
        frame_.emplace();
        player_ = OV::Test::PlaceTestActor(0);
        g_ScoreRecord = EmptyScoreRecord();
        // Creatures 3, 10 and 40 known (bits 3, 10 and 40 + 1 of their ranges set).
        std::vector<OV::Test::EnemyTableEntry> entries(78);
        // By default creature i owns the single bit i. Creature 40 gets bits 40 and 41, and
        // creature 41 is moved to bit 100 so that bit 41 counts for creature 40 alone.
        for (uint16_t i = 0; i < 78; ++i) entries[i].first = i, entries[i].count = 1;
        entries[40].count = 2;
        entries[41].first = 100;
        entries[77].first = 831, entries[77].count = 2;  // runs past the 832 bits
        EnemyTableFile() = OV::Test::BuildEnemyTable(entries);
        // Bit 41 lands in word 1 as bit 9. It is the second bit of creature 40's range, so that
        // creature is known only if the whole range is examined.
        for (uint32_t bit : {3u, 10u, 41u}) g_ScoreRecord.defeatedEnemies[bit / 32] |= 1u << (bit % 32);
    }
    void TearDown() override {
        frame_.reset();
        Content::ResetContentSeams();
        MenuTest::TearDown();
    }
    // A held button also counts as a repeat in every frame, so holding Down moves a list without
    // any repeat delay. Released buttons are zeroed here, so a test that needs a release must run
    // its frame by hand.
    void Frame(uint32_t pressed = 0, uint32_t held = 0) {
        ServiceFileLoadSlots();
        frame_->Restart();
        g_Pads.pressed = pressed;
        g_Pads.held = pressed | held;
        g_Pads.repeat = pressed | held;
        g_Pads.released = 0;
        UpdateInGameMenu();
        g_Pads.pressed = g_Pads.held = g_Pads.repeat = 0;
    }
    void UntilPage(int32_t state) {
        for (int i = 0; i < 300 && g_RecordsScreen.pageState != state; ++i) Frame();
        ASSERT_EQ(g_RecordsScreen.pageState, state);
    }
    // The score page's list, open and taking input.
    void UntilChoices() {
        UntilPage(2);
        // The list must be active and the page's slide finished as well, or a press could come too
        // early.
        for (int i = 0; i < 300 && !(g_MenuList.count == 4 && g_MenuList.revealStep == kListActive &&
                                     g_RecordsScreen.slide >= 8);
             ++i)
            Frame();
        ASSERT_EQ(g_MenuList.revealStep, kListActive);
    }
    // Only moves down, with an idle frame after each press. The row must exist, because this loop
    // has no frame limit.
    void Choose(int32_t row) {
        while (GetMenuListSelection() < row) Frame(kPadDown), Frame();
        Frame(kPadCircle);
        Frame();  // the screen reads the choice the list took in the frame before
    }
    std::optional<OV::Test::MenuFrameFixture> frame_;
    OV::Test::TestActor player_{};
};

TEST_F(RecordsScreenTest, TheScoreListsCancelCodesGoBackOrCloseTheMenu) {
    ASSERT_EQ(OpenInGameMenu(9 | kMenuFromMainMenu, 0), 1);
    UntilChoices();
    Frame(kPadCross);  // the list's cancel: back to the main menu
    bool mainMenu = false;
    // The comma runs the frame before the state is read, so the loop ends on the frame that
    // reaches the main menu.
    for (int i = 0; i < 200 && !mainMenu; ++i) Frame(), mainMenu = g_MenuDrive.state == 0;
    EXPECT_TRUE(mainMenu);
    EXPECT_EQ(g_RecordsScreen.result, 1);

    // The second opening starts from cleared menu state, so the status of 2 awaited below can only
    // come from this run.
    FreeMenuWindows();
    g_MenuDrive = {};
    g_MenuStatusBlock = {};
    ASSERT_EQ(OpenInGameMenu(9 | kMenuFromMainMenu, 0), 1);
    UntilChoices();
    Frame(kPadTriangle);  // the list's close: the whole menu closes
    for (int i = 0; i < 200 && g_MenuStatusBlock.status != 2; ++i) Frame();
    EXPECT_EQ(g_MenuStatusBlock.status, 2);
    EXPECT_EQ(g_RecordsScreen.result, 2);
}

TEST_F(RecordsScreenTest, ChoicesOpenTheirPagesAndCursorMemoryKeepsPositions) {
    // Nonzero positions, so that clearing them on opening can be seen.
    g_RecordsCursor = {5, 3, 0, 0, 0, 0, 0, 0};
    g_OptionSettings.cursorMemory = 0;
    ASSERT_EQ(OpenInGameMenu(9 | kMenuFromMainMenu, 0), 1);
    UntilChoices();
    EXPECT_EQ(g_RecordsCursor, (std::array<uint8_t, 8>{})) << "cleared with cursor memory off";
    Choose(1);  // the statistics
    int32_t sliding = 0;
    while (g_RecordsScreen.pageState == 3 && sliding < 20) Frame(), ++sliding;
    EXPECT_EQ(sliding, 9) << "8 frames of slide, then the page changes";
    EXPECT_EQ(g_RecordsScreen.pageState, 7);
    UntilPage(8);
    for (int i = 0; i < 10; ++i) Frame();
    Frame(0, kPadDown);
    EXPECT_EQ(g_RecordsCursor[5], 1);
    Frame(kPadCross);
    UntilChoices();
    // Byte 7 holds the choice made on the score page. It survives here with cursor memory off,
    // because the clearing happens when the menu opens and not on the way back from a page.
    EXPECT_EQ(g_RecordsCursor[7], 1);
    EXPECT_EQ(GetMenuListSelection(), 1) << "the list reopens on the choice";
}

TEST_F(RecordsScreenTest, KnownCreaturesFormARingAndBadRecordsAreRefused) {
    OV::Test::LogCapture log;
    // The table is set directly, so PrepareEnemyList can be tested without opening the menu or
    // loading a file.
    g_EnemyViewer.table = EnemyTableFile().data();
    PrepareEnemyList();
    const auto* r3 = GetEnemyViewerRecord(3);
    const auto* r10 = GetEnemyViewerRecord(10);
    const auto* r40 = GetEnemyViewerRecord(40);
    EXPECT_EQ(r3->known, 1);
    EXPECT_EQ(r40->known, 1);
    EXPECT_EQ(GetEnemyViewerRecord(41)->known, 0);
    // The known creatures link up as 3, 10, 40 and back to 3, skipping all the unknown ones
    // between them.
    EXPECT_EQ(r3->previous, 40);
    EXPECT_EQ(r3->next, 10);
    EXPECT_EQ(r10->next, 40);
    EXPECT_EQ(r40->next, 3);
    // Its range starts at bit 831 with a count of 2, so it would need bit 832, one past the last.
    EXPECT_EQ(GetEnemyViewerRecord(77)->known, 0);
    EXPECT_TRUE(OV::Test::Logged(log, "enemy 77"));
    g_EnemyViewer.table = nullptr;
}

TEST_F(RecordsScreenTest, TheEnemyListOpensKnownCreaturesOnlyAndTheViewerClampsItsView) {
    g_EnemyModelFiles[0] = {};  // no model file: the viewer opens without a model
    // Distinctive offsets, compared again at the end of the test.
    Render::SetScreenOffset(-8, 112);
    ASSERT_EQ(OpenInGameMenu(9 | kMenuFromMainMenu, 0), 1);
    UntilChoices();
    Choose(3);
    UntilPage(14);
    for (int i = 0; i < 10; ++i) Frame();
    // Row 0 is unknown: refused.
    OV::Test::g_RecordedSfx.clear();
    Frame(kPadCircle);
    EXPECT_EQ(OV::Test::g_RecordedSfx, std::vector<int32_t>{7});
    EXPECT_EQ(g_RecordsScreen.pageState, 14);

    // The known creature 3 opens (its model file given) into the viewer.
    g_EnemyModelFiles[0] = {86200, 2048, 0};
    for (int i = 0; i < 3; ++i) Frame(0, kPadDown), Frame();
    ASSERT_EQ(g_RecordsCursor[3], 3);
    Frame(kPadCircle);
    UntilPage(20);
    EXPECT_EQ(g_EnemyViewer.current, 3);
    EXPECT_EQ(g_RecordsScreen.view.distance, 640);
    // The view starts at 640 and stops at 6144 however long the buttons are held; the pitch below
    // stays within 0 and 1024 in the same way.
    for (int i = 0; i < 100; ++i) Frame(0, kPadR2 | kPadDown);
    EXPECT_EQ(g_RecordsScreen.view.distance, 6144);
    for (int i = 0; i < 30; ++i) Frame(0, kPadL2 | kPadUp);
    EXPECT_EQ(g_RecordsScreen.view.pitch, 1024);
    for (int i = 0; i < 30; ++i) Frame(0, kPadL2 | kPadDown);
    EXPECT_EQ(g_RecordsScreen.view.pitch, 0);

    // R1 steps to the next known creature.
    Frame(kPadR1);
    // The step follows the ring's next link, so it goes from 3 to 10 and not to 4.
    EXPECT_EQ(g_EnemyViewer.current, 10);
    // Written out by hand because Frame would zero the released buttons before the menu saw them.
    g_Pads.released = kPadR1;
    ServiceFileLoadSlots();
    frame_->Restart();
    UpdateInGameMenu();
    g_Pads.released = 0;
    EXPECT_EQ(g_RecordsScreen.pageState, 25);
    UntilPage(20);

    // Cross goes back to the list at the row it was opened from.
    Frame(kPadCross);
    UntilPage(14);
    // The row is the sum of bytes 2 and 3, so the check holds however the list divides it between
    // them. The viewer had moved on to creature 10, yet both the row and the current creature are
    // 3 again.
    EXPECT_EQ(g_RecordsCursor[2] + g_RecordsCursor[3], 3);
    EXPECT_EQ(g_EnemyViewer.current, 3);
    // The score page and the viewer draw the model at offsets of their own and put the screen's back.
    int32_t x = 0, y = 0;
    Render::GetScreenOffset(x, y);
    EXPECT_EQ(x, -8);
    EXPECT_EQ(y, 112);
}

TEST_F(RecordsScreenTest, NoRoomForTheEnemyTableRefusesTheChoice) {
    ASSERT_EQ(OpenInGameMenu(9 | kMenuFromMainMenu, 0), 1);
    UntilChoices();
    std::vector<void*> taken;
    // Takes blocks from 4 MiB down to 1 KiB, halving the size whenever an allocation fails, until
    // not even 1 KiB can be had from the top of the heap.
    for (uint32_t bytes = 1u << 22; bytes >= 1024; bytes /= 2)
        while (void* p = GameHeapAllocTop(bytes)) taken.push_back(p);
    OV::Test::LogCapture log;
    OV::Test::g_RecordedSfx.clear();
    Choose(3);
    EXPECT_TRUE(OV::Test::Logged(log, "enemy table"));
    EXPECT_EQ(g_RecordsScreen.pageState, 2) << "the score page stays";
    // Handed back before TearDown so that the heap is not left full.
    for (void* p : taken) GameHeapFreeTop(p);
}

}  // namespace
}  // namespace OV::Game
