/*
 * Drives the menu's two kinds of list, the row list and the item list, frame by frame with
 * simulated pad input, and checks cursor, scroll position, windows and drawn hand. A test fills
 * names, entries and values with MakeRows, opens a list, and runs UntilActive to let the windows
 * slide in. Frame then feeds buttons to the list, and the poll functions tell whether it is still
 * open, cancelled or has a chosen row. The list state, window table, cursor memory and options are
 * globals, so a test sets the ones it depends on before opening.
 */
#include "game/ui/MenuLists.h"

#include "../menu/MenuTestSupport.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/OptionSettings.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/ui/HudPrimitives.h"
#include "game/ui/MenuDrawing.h"
#include "game/ui/MenuWindows.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace OV::Game {
namespace {

using OV::Test::GameTextOf;

class MenuListsTest : public OV::Test::MenuScreenTest {
protected:
    MenuListsTest() : MenuScreenTest({.sfx = false, .windows = true}) {}
    void MakeRows(int32_t count, uint32_t value = 0) {
        names_.clear();
        for (int32_t r = 0; r < count; ++r) names_.push_back(GameTextOf("ROW" + std::to_string(r)));
        entries_.clear();
        for (const auto& n : names_) entries_.push_back({n, help_});
        values_.assign(size_t(count), value);
    }
    // One frame: the pad's new and repeating buttons, the list's step, the windows' motion.
    void Frame(uint32_t pressed = 0, uint32_t repeat = 0, bool items = false) {
        // A newly pressed button counts as repeating too, so a caller passes it once. Both fields
        // are cleared at the end of the frame, so a later poll can only report what the list's
        // update has already recorded.
        g_Pads.pressed = pressed;
        g_Pads.repeat = repeat | pressed;
        frame_->Restart();
        LinkMenuOrderingTable();  // a new menu table each frame
        if (items)
            UpdateMenuItemList();
        else
            UpdateMenuListRows();
        DrawMenuWindows();
        g_Pads.pressed = g_Pads.repeat = 0;
    }
    void UntilActive(bool items = false) {
        // The limit of 60 frames turns a list that never becomes active into a failed expectation
        // instead of an endless loop.
        for (int i = 0; i < 60 && (items ? g_MenuItemList.revealStep : g_MenuList.revealStep) != kListActive; ++i)
            Frame(0, 0, items);
    }
    // The hand cursor sprites drawn into the menu's front entry this frame.
    static std::vector<uint32_t> HandPositions() {
        std::vector<uint32_t> positions;
        const Render::PacketTag* p = MenuEntry(kMenuLayerFront);
        const Render::PacketTag* next = MenuEntry(kMenuLayerFront + 1);
        // Packets are followed link by link from the front entry until the next entry is reached.
        // The step limit ends the walk if the chain runs in a circle. A hand is recognised by its
        // length, draw mode and texture word, and p[3] is its packed screen position.
        for (int steps = 0; p != nullptr && p != next && steps < 1000; ++steps) {
            if (Render::PacketLength(*p) == 5 && p[1] == kMenuArtDrawMode && (p[4] & 0xFFFF) == ((48u << 8) | 32u))
                positions.push_back(p[3]);
            p = Render::ResolvePacketIndex(Render::PacketLink(*p));
        }
        return positions;
    }
    std::vector<std::vector<uint8_t>> names_;
    const std::vector<uint8_t> help_ = GameTextOf("HELP");
    std::vector<MenuListEntry> entries_;
    std::vector<uint32_t> values_;
};

TEST_F(MenuListsTest, StartPositionsFromCursorMemory) {
    // The low digit of the code picks the cursor memory pair and the next one is the bank, which
    // shortens the page: bank 0 shows ten rows, bank 2 eight. The remembered row is cursor plus
    // top, and reopening keeps that row while moving the page: {9, 3} is row 12, which comes back
    // as cursor 8, top 4.
    struct Case {
        int32_t count;
        uint32_t code;
        MenuCursorPair remembered;
        int32_t cursor, top;
    };
    const Case cases[] = {
        {5, 0x105, {7, 0}, 0, 0},    // all rows fit: a remembered index past the end starts at 0
        {5, 0x105, {2, 1}, 3, 0},    // all rows fit: the index
        {20, 0x005, {0, 3}, 1, 2},   // one row of context above
        {20, 0x005, {0, 1}, 1, 0},
        {20, 0x005, {9, 3}, 8, 4},   // and below
        {12, 0x005, {5, 8}, 0, 0},   // top past the end, index past the end
        {12, 0x005, {5, 4}, 7, 2},   // top past the end, index inside: the last page
        {20, 0x205, {7, 0}, 7, 0},   // bank 2 shows eight rows: 7 is its last, and top 0 < 12 ...
    };
    for (const Case& c : cases) {
        MakeRows(c.count);
        g_MenuCursorMemory.pairs[5] = c.remembered;
        OpenMenuList(c.count, c.code, entries_, values_);
        const int32_t visible = 10 - int32_t((c.code >> 8) & 15);
        int32_t cursor = c.cursor, top = c.top;
        // A cursor on the last visible row with more rows below moves up one place while the page
        // scrolls down one. For bank 2, cursor 7 and top 0 become cursor 6 and top 1, still row 7.
        if (c.count > visible && cursor == visible - 1 && top < c.count - visible) ++top, --cursor;
        EXPECT_EQ(g_MenuList.cursor, cursor) << c.count << " " << c.code;
        EXPECT_EQ(g_MenuList.top, top) << c.count << " " << c.code;
        CloseMenuList();
    }
    // Cursor memory off: every list starts on its first row.
    g_OptionSettings.cursorMemory = 0;
    MakeRows(12);
    // With memory on, this pair would mean row 6, so a selection of 0 shows that the option is
    // obeyed.
    g_MenuCursorMemory.pairs[5] = {5, 1};
    OpenMenuList(12, 5, entries_, values_);
    EXPECT_EQ(GetMenuListSelection(), 0);
    CloseMenuList();

    // Item lists: list 4 opens on its second row, list 3 on its first, others remember.
    g_OptionSettings.cursorMemory = 1;
    MakeRows(10);
    // An item list shows seven rows, so ten entries scroll to top 3 at most. {2, 6} is row 8 with
    // its top past that limit, and becomes cursor 5, top 3.
    for (const auto& [number, remembered, cursor, top] :
         {std::tuple{4, MenuCursorPair{5, 2}, 1, 0}, std::tuple{3, MenuCursorPair{5, 2}, 0, 0},
          std::tuple{7, MenuCursorPair{0, 2}, 1, 1}, std::tuple{7, MenuCursorPair{6, 0}, 5, 1},
          std::tuple{7, MenuCursorPair{2, 6}, 5, 3}}) {
        g_MenuCursorMemory.pairs[size_t(number)] = remembered;
        OpenMenuItemList(10, number, entries_, values_);
        EXPECT_EQ(g_MenuItemList.cursor, cursor) << number;
        EXPECT_EQ(g_MenuItemList.top, top) << number;
    }
}

TEST_F(MenuListsTest, CloseReturnsTheRowAndItsWindowAndRemembers) {
    MakeRows(20);
    g_MenuCursorMemory.pairs[9] = {3, 2};
    OpenMenuList(20, 0x109, entries_, values_);
    ASSERT_EQ(g_MenuList.cursor, 3);
    ASSERT_EQ(g_MenuList.top, 2);
    // The memory is cleared while the list is open, so the pair found afterwards must have been
    // written by the close.
    g_MenuCursorMemory.pairs[9] = {0, 0};
    // The low byte is the row, 3 + 2 = 5. The next byte is its window: bank 1 starts at window 10,
    // and cursor 3 gives 13.
    EXPECT_EQ(CloseMenuList(), 5 | (13 << 8));
    EXPECT_EQ(g_MenuCursorMemory.pairs[9].cursor, 3);
    EXPECT_EQ(g_MenuCursorMemory.pairs[9].top, 2);
    EXPECT_EQ(g_MenuList.rows, nullptr);
}

TEST_F(MenuListsTest, RevealScrollWrapAndChoice) {
    MakeRows(12);
    values_[4] = kRowRestricted;
    OpenMenuList(12, 0x00C, entries_, values_);
    Frame();
    ASSERT_NE(GetMenuWindow(0), nullptr);
    EXPECT_EQ(GetMenuWindow(0)->state, kWindowSlideX);
    EXPECT_EQ(GetMenuWindow(1)->state, kWindowFree);  // one row a frame
    UntilActive();
    // Twelve rows on a page of ten: arrow kind 2 on the bottom window marks more rows below, and
    // the top window has no arrow while the page is at the start.
    EXPECT_EQ(GetMenuWindow(9)->arrowKind, 2);
    EXPECT_EQ(GetMenuWindow(0)->arrowKind, 0);
    EXPECT_EQ(GetMenuWindow(0)->x, 194);
    EXPECT_EQ(GetMenuWindow(10)->state, kWindowFree);

    // Down to position 8, then scrolling; the top row gets the up arrow.
    for (int i = 0; i < 8; ++i) Frame(0, kPadDown);
    EXPECT_EQ(g_MenuList.cursor, 8);
    EXPECT_EQ(HandPositions(), std::vector<uint32_t>{PackScreenXY(180, 10 + 16 * 8)});
    // The cursor waits on position 8 while the page can still scroll. Top stops at 12 - 10 = 2,
    // and the next step down moves the cursor to 9, which is row 11.
    Frame(0, kPadDown);
    EXPECT_EQ(g_MenuList.cursor, 8);
    EXPECT_EQ(g_MenuList.top, 1);
    EXPECT_EQ(GetMenuWindow(0)->arrowKind, 1);
    Frame(0, kPadDown);
    Frame(0, kPadDown);
    EXPECT_EQ(g_MenuList.top, 2);
    EXPECT_EQ(g_MenuList.cursor, 9);
    EXPECT_EQ(GetMenuWindow(9)->arrowKind, 0);
    Frame(0, kPadDown);  // held: stops at the end
    EXPECT_EQ(GetMenuListSelection(), 11);
    Frame(kPadDown);     // newly pressed: wraps to the first row
    EXPECT_EQ(g_MenuList.top, 0);
    EXPECT_EQ(g_MenuList.cursor, 0);
    Frame(kPadUp);       // and back up to the last
    EXPECT_EQ(GetMenuListSelection(), 11);

    // Confirming the restricted row 4 is refused; row 5 is chosen and the rows freed.
    Frame(kPadDown);
    for (int i = 0; i < 4; ++i) Frame(0, kPadDown);
    ASSERT_EQ(GetMenuListSelection(), 4);
    Frame(kPadCircle);
    EXPECT_EQ(PollMenuListChoice(), kListOpen);
    Frame(kPadDown);
    Frame(kPadCircle);
    EXPECT_EQ(PollMenuListChoice(), 5);
    EXPECT_EQ(g_MenuList.rows, nullptr);
    // The choice releases the rows but leaves the cursor and its window in place, so the chosen
    // row can still be shown as selected.
    EXPECT_EQ(GetMenuWindow(g_MenuList.cursor)->selected, 1);

    for (const auto& [button, result] : {std::pair{kPadCross, kListCancel}, std::pair{kPadTriangle, kListClose}}) {
        // Each answer ends the list, so every button needs a newly opened one.
        OpenMenuList(12, 0x00C, entries_, values_);
        UntilActive();
        Frame(button);
        EXPECT_EQ(PollMenuListChoice(), result);
    }
}

TEST_F(MenuListsTest, RowValuesDecorateTheirWindows) {
    MakeRows(4);
    // The arguments are flags, number, gem kind, maximum and icon. The number's range decides its
    // form: 50 stays a plain number, 101 becomes tag 1, and 105 and 127 become the labels "L105"
    // and "L127".
    values_ = {RowValue(kRowRestricted | kRowSecondColour, 50, 3, 0, 7), RowValue(kRowPalette1, 101, 0, 0, 0),
               RowValue(kRowHighlighted, 105, 0, 99, 0), RowValue(0, 127, 0, 0, 63)};
    OpenMenuList(4, 0x3000, entries_, values_);  // x shift 3
    UntilActive();
    const MenuWindow& a = *GetMenuWindow(0);
    EXPECT_EQ(a.restricted, 1);
    EXPECT_EQ(a.colour, 24);
    EXPECT_EQ(a.number, 50);
    EXPECT_EQ(a.gemKind, 3);
    EXPECT_EQ(a.icon, 7);
    // The shift of 3 moves the row from x 194 to 191 and the hand from 180 to 177. The width grows
    // with it, so the right edge stays at 191 + 129 = 320.
    EXPECT_EQ(a.x, 191);
    EXPECT_EQ(a.width, 129);
    EXPECT_EQ(GetMenuWindow(1)->tag, 1);
    EXPECT_EQ(GetMenuWindow(1)->textPalette, 1);
    EXPECT_STREQ(GetMenuWindow(2)->label, "L105");
    EXPECT_EQ(GetMenuWindow(2)->alwaysHighlighted, 1);
    EXPECT_EQ(GetMenuWindow(2)->maximum, 99);
    EXPECT_STREQ(GetMenuWindow(3)->label, "L127");
    EXPECT_EQ(GetMenuWindow(3)->icon, 63);  // stored; drawing refuses icons above 33
    Frame();
    EXPECT_EQ(HandPositions(), std::vector<uint32_t>{PackScreenXY(177, 10)});
}

TEST_F(MenuListsTest, ItemListEntersFromTheLeftAndAnsweresSilently) {
    MakeRows(3);
    OpenMenuItemList(3, 9, entries_, values_);
    // A short item list sits at the bottom of ten row places: 10 - 3 = 7. Its windows start at 32,
    // so window 34 is the third row, in place 9.
    EXPECT_EQ(g_MenuItemList.firstRow, 7);
    Frame(0, 0, true);
    EXPECT_EQ(GetMenuWindow(32)->x, -194 + 2);  // eased from -194 toward 0
    UntilActive(true);
    EXPECT_EQ(GetMenuWindow(34)->y, 18 + 16 * 9);
    EXPECT_EQ(GetMenuWindow(34)->x, 0);
    Frame(0, kPadUp, true);  // all rows visible: up wraps on repeat too
    EXPECT_EQ(GetMenuItemListSelection(), 2);
    EXPECT_EQ(HandPositions(), std::vector<uint32_t>{PackScreenXY(0, 18 + 16 * 9 - 8)});
    Frame(kPadCircle, 0, true);
    EXPECT_EQ(PollMenuItemListChoice(), 2);
    EXPECT_EQ(g_MenuCursorMemory.pairs[9].cursor, 2);
}

TEST_F(MenuListsTest, EmptyListsAndAFullHeapEndWithACancel) {
    OpenMenuList(0, 5, {}, {});
    // Opening an empty list is not yet an answer; the cancel appears after the first update.
    EXPECT_EQ(PollMenuListChoice(), kListOpen);
    Frame();
    EXPECT_EQ(PollMenuListChoice(), kListCancel);

    OV::Test::LogCapture log;
    MakeRows(40);
    // Take the heap so the 40 x 128-byte rows no longer fit.
    std::vector<void*> taken;
    while (void* p = GameHeapAllocTop(4096)) taken.push_back(p);
    // The rows need 40 * 128 = 5120 bytes, but the loop above stopped when not even 4096 could be
    // had. The failed open is logged and then ends like an empty list.
    OpenMenuList(40, 5, entries_, values_);
    Frame();
    EXPECT_EQ(PollMenuListChoice(), kListCancel);
    EXPECT_TRUE(OV::Test::Logged(log, "no room in the game heap for a list of 40 rows"));
    for (void* p : taken) GameHeapFreeTop(p);
}

TEST_F(MenuListsTest, OpenAtRowShowsTheRowInContext) {
    MakeRows(20);
    struct Case {
        int32_t count, row, cursor, top;
    };
    // Nine rows are visible here. A row in the middle gets four rows above it: row 10 is cursor 4,
    // top 6. Near the end top stops at 20 - 9 = 11, so row 19 lands on cursor 8. The requested row
    // is used although cursor memory is off, and the option is still off afterwards.
    for (const Case c : {Case{20, 3, 3, 0}, Case{20, 10, 4, 6}, Case{20, 15, 4, 11}, Case{20, 19, 8, 11}, Case{8, 7, 7, 0}}) {
        g_OptionSettings.cursorMemory = 0;
        OpenMenuListAtRow(c.count, c.row, entries_, values_);
        EXPECT_EQ(g_MenuList.cursor, c.cursor) << c.row;
        EXPECT_EQ(g_MenuList.top, c.top) << c.row;
        EXPECT_EQ(g_OptionSettings.cursorMemory, 0);
        CloseMenuList();
    }
}

}  // namespace
}  // namespace OV::Game
