/*
 * Drives the item detail sub-screen through simulated pad frames and checks paging, closing, the
 * title icon and the field cursor. The fixture fills the global inventory and its order list with
 * grips, opens the view with one packed request word, then keeps calling it with 0 until it
 * reports state 2 or a nonzero result. Other tests skip that path and call the icon, cursor and
 * field visibility functions directly. All of them work on shared globals, so tests that install a
 * neighbour table reset it at the end.
 */
#include "game/menu/EquipmentDetail.h"

#include "MenuTestSupport.h"
#include "game/base/InGameState.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/combat/Inventory.h"
#include "game/menu/EquipmentPanels.h"
#include "game/menu/InventoryList.h"
#include "game/ui/MenuLists.h"
#include "game/ui/MenuWindows.h"
#include "support/SoundCommandRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

namespace OV::Game {
namespace {

constexpr uint32_t kL1 = 0x0004, kR1 = 0x0008;

class EquipmentDetailTest : public OV::Test::MenuScreenTest {
protected:
    EquipmentDetailTest() : MenuScreenTest({.windows = true}) {}
    void SetUp() override {
        MenuScreenTest::SetUp();
        // Window 20 is the one Open names in its request word and the icon test draws from, so it
        // is set up before each test.
        SetupMenuWindow(20, 194, 34, 126, 0, {});
    }
    // Fills grip slots 0 to n - 1 and adds each to the order list. The entry's index counts from
    // 1, while the order list is given the slot counted from 0. Capacities differ so that a test
    // can tell which grip is shown: slot 2 gets definition 102, capacity 3 and index 3.
    void CarryGrips(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            g_Inventory.grips[size_t(i)] = GripEntry{};
            g_Inventory.grips[size_t(i)].definition = uint16_t(100 + i);
            g_Inventory.grips[size_t(i)].gemCapacity = uint8_t(i + 1);
            g_Inventory.grips[size_t(i)].index = uint16_t(i + 1);
            AppendContainerOrder(kKindGrip, uint8_t(i));
        }
    }
    // A press is also set as repeating and held, as on a real pad. All three words are cleared
    // afterwards, so a following Frame() without arguments sees no input.
    int32_t Frame(uint32_t pressed = 0, uint32_t held = 0) {
        frame_->Restart();
        g_Pads.pressed = g_Pads.repeat = pressed;
        g_Pads.held = held | pressed;
        const int32_t r = RunItemDetailSubScreen(0);
        DrawMenuFrame();
        g_Pads.pressed = g_Pads.repeat = g_Pads.held = 0;
        return r;
    }
    void Open(int32_t kind, int32_t position) {
        // The request packs the kind into the low four bits, the position + 1 from bit 4 and the
        // window from bit 12. Position 1 therefore adds 0x20 and window 20 adds 0x14000.
        ASSERT_EQ(RunItemDetailSubScreen(uint32_t(kind) | uint32_t(position + 1) << 4 | 20u << 12), 0);
        for (int i = 0; i < 100 && g_EquipmentDetail.state != 2; ++i) ASSERT_EQ(Frame(), 0);
        ASSERT_EQ(g_EquipmentDetail.state, 2);
    }
    // The button is down for the first frame only; the rest let the closing run out. A view that
    // never ends returns 0, which fails the caller's check.
    int32_t UntilDone(uint32_t pressed) {
        int32_t r = Frame(pressed);
        for (int i = 0; i < 100 && r == 0; ++i) r = Frame();
        return r;
    }
    size_t Refusals() const { return size_t(std::count(OV::Test::g_RecordedSfx.begin(), OV::Test::g_RecordedSfx.end(), 7)); }
};

TEST_F(EquipmentDetailTest, L1AndR1CycleThroughTheKindAndRememberThePosition) {
    CarryGrips(3);
    Open(kKindGrip, 0);
    EXPECT_EQ(GetMenuWindow(31)->number, 1) << "the title window holds the position + 1";
    Frame(kR1);
    EXPECT_EQ(g_EquipmentDetail.position, 1);
    Frame(kL1);
    Frame(kL1);
    EXPECT_EQ(g_EquipmentDetail.position, 2) << "wraps within the kind";
    // Only the low byte of the sum is kept: 102945 & 0xFF is 33.
    const uint8_t list = uint8_t((102942 + 3) & 0xFF);
    EXPECT_EQ(g_MenuCursorMemory.pairs[list].cursor, 2);
    EXPECT_EQ(g_MenuCursorMemory.pairs[list].top, 0);
    Frame();
    EXPECT_EQ(std::string(g_EquipmentDetail.gemSlotLine.data()), "X     3") << "the grip's gem slots";
    // Both held: nothing moves.
    Frame(kR1, kL1 | kR1);
    EXPECT_EQ(g_EquipmentDetail.position, 2);
}

TEST_F(EquipmentDetailTest, ASingleItemRefusesPaging) {
    CarryGrips(1);
    Open(kKindGrip, 0);
    // Drops the sounds of opening, so that the count below covers just the two refused presses.
    OV::Test::g_RecordedSfx.clear();
    Frame(kR1);
    Frame(kL1);
    EXPECT_EQ(g_EquipmentDetail.position, 0);
    EXPECT_EQ(Refusals(), 2u);
}

TEST_F(EquipmentDetailTest, TriangleClosesEverythingAndCrossReturnsToTheList) {
    CarryGrips(2);
    Open(kKindGrip, 1);
    EXPECT_EQ(UntilDone(kPadTriangle), -2);
    EXPECT_EQ(g_EquipmentDetail.openWord, 0);
    EXPECT_EQ(g_EquipmentDetail.displayFlags[0], 1);
    Open(kKindGrip, 1);
    EXPECT_EQ(UntilDone(kPadCross), 1);
    EXPECT_EQ(g_MenuDraw.headerWanted, 2);
    // Item stacks have no detail view.
    EXPECT_EQ(RunItemDetailSubScreen(6 | 1 << 4), 1);
}

TEST_F(EquipmentDetailTest, TheTitleCarriesTheKindIconUntilItPassesTheKindsThreshold) {
    struct Case {
        uint8_t kind;
        int16_t titleX;
        uint8_t icon;  // the title's icon after the draw, 0 none (the column draws it lit)
    };
    // The pairs sit on either side of each limit: kind 1 keeps its icon at 59 and loses it at 60.
    // Kinds 2 and 7 get none even at x 10.
    for (const Case c : {Case{1, 59, 24}, Case{1, 60, 0}, Case{5, 124, 28}, Case{5, 125, 0}, Case{6, 139, 29},
                         Case{6, 140, 0}, Case{2, 10, 0}, Case{7, 10, 0}}) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " x " << c.titleX);
        g_InventoryList.kind = c.kind;
        MenuWindow* title = SetupMenuWindow(31, 0, 18, 120, 0, {});
        ASSERT_NE(title, nullptr);
        title->x = c.titleX;
        frame_->Restart();
        DrawItemKindIcons(20, 1);
        EXPECT_EQ(title->icon, c.icon);
    }
    // Once past its threshold the title gives the icon back.
    g_InventoryList.kind = 5;
    // The window is reused, not set up again, so the icon 28 from the first draw must be removed
    // by the second draw itself.
    MenuWindow* title = GetMenuWindow(31);
    title->x = 20;
    DrawItemKindIcons(20, 1);
    ASSERT_EQ(title->icon, 28);
    title->x = 130;
    DrawItemKindIcons(20, 1);
    EXPECT_EQ(title->icon, 0);
}

TEST_F(EquipmentDetailTest, ThePanelCursorStartsOnTheItemSoTheMenuCursorStaysOn) {
    CarryGrips(2);
    Open(kKindGrip, 0);
    Frame();
    EXPECT_EQ(g_EquipmentDetail.helpField, 9);
    EXPECT_EQ(g_EquipmentDetail.cursorOff, 0);
    EXPECT_EQ(g_EquipmentDetail.fieldCursorMode, 0);
}

TEST_F(EquipmentDetailTest, TheFieldCursorPassesHiddenFieldsAndEndsOnLoopsAndStrayLinks) {
    std::array<std::array<uint8_t, 4>, kDetailFields> table{};
    // A row gives the next field for Up, Down, Left and Right, in that order. A field linked to
    // itself is a dead end.
    for (uint8_t f = 0; f < kDetailFields; ++f) table[f] = {f, f, f, f};
    table[9] = {13, 200, 10, 2};  // Up into a loop of hidden fields, Down out of the table
    table[13] = {14, 13, 13, 13};
    table[14] = {13, 14, 14, 14};
    table[10] = {10, 10, 10, 3};  // 10 -Right-> 3 passes from a hidden field
    table[2] = {9, 2, 2, 2};
    const auto move = [](int32_t field, uint32_t pad, uint32_t flags) {
        g_Pads.repeat = pad;
        const int32_t r = MoveEquipmentDetailCursor(field, flags);
        g_Pads.repeat = 0;
        return r;
    };
    // Must run before the table is installed below.
    EXPECT_EQ(move(9, kPadUp, 0), 9) << "no neighbour table: the cursor stays";
    g_EquipmentDetailFields.neighbours = table;
    g_EquipmentPanels.currentPage = 0;
    struct Case {
        int32_t from;
        uint32_t pad, flags;
        int32_t to;
    };
    // Flags 0 hide 10, 13 and 14. Up and Right together move nothing, though Right alone reaches
    // 2. From the hidden 10, Down gives 18 although its own link points back to 10.
    for (const Case c : {Case{9, kPadUp, 0, 9},         // 13 and 14 hidden and looping: stays
                         Case{9, kPadUp, 4, 13},        // four part rows show 13
                         Case{9, kPadDown, 0, 9},       // a link out of the table
                         Case{9, kPadLeft, 0, 9},       // 10 hidden, its own link loops back
                         Case{9, kPadLeft, 1, 10},
                         Case{9, kPadRight, 0, 2},
                         Case{10, kPadDown, 0, 18},     // a hidden start goes to the nearest below
                         Case{9, kPadUp | kPadRight, 0, 9}, Case{2, 0, 0, 2}}) {
        EXPECT_EQ(move(c.from, c.pad, c.flags), c.to) << c.from << " pad " << c.pad << " flags " << c.flags;
    }
    g_EquipmentDetailFields = {};
}

TEST_F(EquipmentDetailTest, FieldsAreShownByStatPageAndFlags) {
    struct Case {
        int32_t field;
        uint8_t page;
        uint32_t flags;
        bool shown;
    };
    // The low flag bits act as a count of part rows starting at field 10: a count of 2 shows 11
    // but not 12. Fields 21 and -1 lie outside the range and stay hidden even with 0xFF.
    for (const Case c : {Case{4, 2, 0, true}, Case{5, 2, 0, false}, Case{7, 0, 0, true}, Case{8, 0, 0, false},
                         Case{8, 1, 0, true}, Case{9, 0, 0, true}, Case{12, 0, 2, false}, Case{11, 0, 2, true},
                         Case{0, 0, kFieldsHeading1, false}, Case{0, 0, kFieldsHeading0, true},
                         Case{1, 0, kFieldsHeading1, true}, Case{17, 0, kFieldsExtraStats, true}, Case{16, 0, 0, false},
                         Case{20, 0, 0, true}, Case{21, 0, 0xFF, false}, Case{-1, 0, 0xFF, false}}) {
        g_EquipmentPanels.currentPage = c.page;
        EXPECT_EQ(IsEquipmentDetailFieldShown(c.field, c.flags), c.shown) << c.field << " page " << int(c.page);
    }
}

TEST_F(EquipmentDetailTest, BrowsingAnItemWalksThePanelCursorAndTurnsTheMenuCursorOff) {
    std::array<std::array<uint8_t, 4>, kDetailFields> table{};
    for (uint8_t f = 0; f < kDetailFields; ++f) table[f] = {f, f, f, f};
    table[9] = {0, 9, 9, 9};  // Up: the heading row, which a grip lacks, then the first stat row
    // Up from 9 lands on hidden 0, whose own Up link leads on to 2, so one press moves from 9 to
    // 2.
    table[0] = {2, 9, 0, 0};
    table[2] = {2, 9, 2, 2};
    g_EquipmentDetailFields.neighbours = table;
    CarryGrips(2);
    Open(kKindGrip, 0);
    OV::Test::g_RecordedSfx.clear();
    Frame(kPadUp);
    EXPECT_EQ(g_EquipmentDetail.helpField, 2);
    EXPECT_EQ(g_EquipmentDetail.cursorOff, 1) << "the panel's cursor left the heading";
    // Passing over the hidden row still counts as one move, with a single sound 4.
    EXPECT_EQ(std::count(OV::Test::g_RecordedSfx.begin(), OV::Test::g_RecordedSfx.end(), 4), 1);
    Frame(kPadDown);
    EXPECT_EQ(g_EquipmentDetail.helpField, 9);
    EXPECT_EQ(g_EquipmentDetail.cursorOff, 0);
    g_EquipmentDetailFields = {};
}

}  // namespace
}  // namespace OV::Game
