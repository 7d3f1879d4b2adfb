/*
 * Runs two scrolling menu lists, the main list on windows from 0 up and the item list on windows
 * from 32 up. Opening a list copies its rows into the game heap and restores a remembered cursor.
 * The update first brings in one row window per call, then waits for the windows to settle, and
 * only then reads the pads. A list that ends frees its rows, stores its cursor position and leaves
 * a result to poll: a row number, a cancel or a close. Each list has one global state, so opening
 * it again replaces the one before.
 */
#include "game/ui/MenuLists.h"

#include "core/Log.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/OptionSettings.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/sound/SfxVoiceGroups.h"
#include "game/ui/GameText.h"
#include "game/ui/HudPrimitives.h"
#include "game/ui/MenuDrawing.h"
#include "game/ui/MenuModuleData.h"
#include "game/ui/MenuWindows.h"

#include <algorithm>
#include <cstring>

namespace OV::Game {

MenuCursorMemory g_MenuCursorMemory{};
MenuList g_MenuList{};
MenuItemList g_MenuItemList{};

namespace {

constexpr int32_t kItemRowsVisible = 7;
// These limits count bytes, not codes. A row adds two end codes to each text and two leading bytes
// to the description, which makes 28 and 96 bytes.
constexpr size_t kNameCodes = 26, kDescriptionCodes = 92;

bool Pressed(uint32_t mask) { return (g_Pads.pressed & mask) != 0; }
bool Repeated(uint32_t mask) { return (g_Pads.repeat & mask) != 0; }

// Copies whole codes of a GameText up to its end code, at most limit bytes.
size_t CopyCodes(uint8_t* out, size_t limit, std::span<const uint8_t> source) {
    size_t n = 0;
    for (size_t i = 0; i < source.size();) {
        const uint8_t code = source[i];
        if (code == kTextEnd) break;
        const size_t length = GameTextCodeLength(code);
        // Stops before a code that the source or the limit would cut short, so a code of several
        // bytes is never split.
        if (i + length > source.size() || n + length > limit) break;
        std::memcpy(out + n, source.data() + i, length);
        n += length;
        i += length;
    }
    return n;
}

// count rows from the top of the game heap; null (logged) when they do not fit.
MenuListRow* BuildRows(int32_t count, std::span<const MenuListEntry> entries, std::span<const uint32_t> values) {
    if (count <= 0) return nullptr;
    auto* rows = static_cast<MenuListRow*>(GameHeapAllocTop(uint32_t(count) * sizeof(MenuListRow)));
    if (rows == nullptr) {
        Core::LogFormat(Core::LogLevel::Error, "menu", "no room in the game heap for a list of {} rows; list cancelled",
                        count);
        return nullptr;
    }
    for (int32_t r = 0; r < count; ++r) {
        MenuListRow& row = rows[r];
        std::memset(&row, 0, sizeof(row));
        const MenuListEntry& e = entries[size_t(r)];
        const size_t n = CopyCodes(row.name.data(), kNameCodes, e.name);
        row.name[n] = row.name[n + 1] = kTextEnd;
        row.value = values[size_t(r)];
        row.description[0] = kTextTypingCost;
        row.description[1] = 0;
        const size_t d = CopyCodes(row.description.data() + 2, kDescriptionCodes, e.description);
        row.description[2 + d] = row.description[3 + d] = kTextEnd;
    }
    return rows;
}

int32_t CutCount(int32_t count, std::span<const MenuListEntry> entries, std::span<const uint32_t> values) {
    // BuildRows reads both arrays up to count without checking, so the count is cut to the shorter
    // of them.
    const int32_t given = int32_t(std::min(entries.size(), values.size()));
    if (count > given) {
        Core::LogFormat(Core::LogLevel::Warn, "menu", "list of {} rows has only {} entries; cut", count, given);
        count = given;
    }
    return std::max(count, 0);
}

MenuCursorPair Remembered(int32_t listNumber) {
    // With the option off a list starts at its first row. Remember still records positions
    // meanwhile, so they are there once the option is turned on.
    if (g_OptionSettings.cursorMemory == 0 || listNumber < 0 || listNumber >= kMenuListNumbers) return {0, 0};
    return g_MenuCursorMemory.pairs[size_t(listNumber)];
}

void Remember(int32_t listNumber, int32_t cursor, int32_t top) {
    if (listNumber < 0 || listNumber >= kMenuListNumbers) return;
    g_MenuCursorMemory.pairs[size_t(listNumber)] = {uint8_t(cursor), uint8_t(top)};
}

// The view keeps one row of context above and below the cursor.
void KeepContext(int32_t& cursor, int32_t& top, int32_t visible, int32_t maxTop) {
    // top and cursor move in opposite directions, so their sum, the chosen row, stays the same.
    // With 10 rows visible and more below, cursor 9 at top 3 becomes cursor 8 at top 4.
    if (cursor == 0 && top > 0) {
        --top;
        cursor = 1;
    } else if (cursor == visible - 1 && top < maxTop) {
        ++top;
        --cursor;
    }
}

// Up and down over count rows, visible at a time. Returns true when top changed.
bool MoveCursor(int32_t count, int32_t visible, int32_t& cursor, int32_t& top) {
    // In a long list the cursor stops one row short of the edge and the view scrolls instead. With
    // 12 rows and 10 visible, going down from cursor 8 takes top to 1 and then 2, and only then
    // does the cursor reach 9. The next step wraps to the first row but needs a fresh press, so a
    // held button stops at the end. A list that fits wraps on a repeat too.
    const int32_t oldTop = top;
    const int32_t maxTop = count - visible;
    if (Repeated(kPadUp)) {
        if (count > visible) {
            if (top > 0) {
                if (cursor == 1)
                    --top;
                else if (cursor > 0)
                    --cursor;
            } else if (cursor > 0) {
                --cursor;
            } else if (Pressed(kPadUp)) {
                cursor = visible - 1;
                top = maxTop;
            }
        } else {
            cursor = cursor > 0 ? cursor - 1 : count - 1;
        }
    } else if (Repeated(kPadDown)) {
        if (count > visible) {
            if (top == maxTop) {
                if (cursor < visible - 1) {
                    ++cursor;
                } else if (Pressed(kPadDown)) {
                    cursor = 0;
                    top = 0;
                }
            } else if (cursor == visible - 2) {
                ++top;
            } else {
                ++cursor;
            }
        } else {
            cursor = cursor < count - 1 ? cursor + 1 : 0;
        }
    }
    return top != oldTop;
}

void FreeRows(MenuListRow*& rows) {
    if (rows != nullptr) GameHeapFreeTop(rows);
    rows = nullptr;
}

// cursor, top and bank are left as they are, so the selection can still be read after the list has
// ended.
void EndList(int32_t result) {
    FreeRows(g_MenuList.rows);
    Remember(g_MenuList.listNumber, g_MenuList.cursor, g_MenuList.top);
    g_MenuList.result = result;
}

void EndItemList(int32_t result) {
    FreeRows(g_MenuItemList.rows);
    Remember(g_MenuItemList.listNumber, g_MenuItemList.cursor, g_MenuItemList.top);
    g_MenuItemList.result = result;
}

// A bank starts that many lines further down and has that many rows fewer: ten in bank 0, eight in
// bank 2.
int32_t ListVisible() { return std::min<int32_t>(10 - g_MenuList.bank, g_MenuList.count); }
int32_t ItemVisible() { return std::min<int32_t>(kItemRowsVisible, g_MenuItemList.count); }

void ShowRowDescription(const MenuListRow& row) {
    ShowMenuHelpText(std::span<const uint8_t>(row.description));
}

// The windows of the visible rows again at their rest x, each keeping the fade of the row it shows.
template <typename Setup>
void Rebuild(int32_t first, int32_t visible, int32_t oldTop, int32_t newTop, int32_t x, Setup&& setup) {
    // The fades are read before setup runs, because setup fills the windows anew. When top goes
    // from 3 to 4, position 0 takes the fade of old position 1, while the last position shows a
    // row that was not visible before and starts at 0.
    std::array<uint8_t, 10> fades{};
    for (int32_t p = 0; p < visible; ++p)
        if (const MenuWindow* w = GetMenuWindow(first + p)) fades[size_t(p)] = w->fadeLevel;
    for (int32_t p = 0; p < visible; ++p) {
        setup(p, x);
        const int32_t old = newTop + p - oldTop;
        if (MenuWindow* w = GetMenuWindow(first + p)) w->fadeLevel = old >= 0 && old < visible ? fades[size_t(old)] : 0;
    }
}

void ApplyRowValue(MenuWindow& w, uint32_t value) {
    w.restricted = uint8_t(value & 1);
    if ((value & kRowSecondColour) != 0) w.colour = 24;
    if ((value & kRowPalette1) != 0) w.textPalette = 1;
    if ((value & kRowHighlighted) != 0) w.alwaysHighlighted = 1, w.textPalette = 1;
    // Bits 9..15 hold one of three things: 0..100 is a number, 101 and 102 are tags 1 and 2, and
    // from 103 on it selects a label, so 105 is label 2.
    const uint32_t k = (value >> 9) & 127;
    if (k <= 100)
        w.number = uint16_t(k);
    else if (k <= 102)
        w.tag = uint8_t(k - 100);
    else
        w.label = g_MenuModuleTables.labels[k - 103];
    w.gemKind = uint8_t((value >> 16) & 7);
    w.maximum = uint16_t((value >> 19) & 127);
    w.icon = uint8_t(value >> 26);
}

}  // namespace

// Each bank starts at its own multiple of ten windows: position 2 of bank 1 is window 12 at y = 18
// + 16 x 3 = 66. An arrow marks the first or last visible row when more rows lie beyond it.
void SetupMenuListRow(int32_t position, int32_t x) {
    MenuList& l = g_MenuList;
    const int32_t r = l.top + position;
    if (l.rows == nullptr || position < 0 || position >= ListVisible() || r >= l.count) return;
    const MenuListRow& row = l.rows[r];
    MenuWindow* w = SetupMenuWindow(10 * l.bank + position, x, 18 + 16 * (l.bank + position), 126 + l.shift, 0,
                                    std::span<const uint8_t>(row.name));
    if (w == nullptr) return;
    ApplyRowValue(*w, row.value);
    if (position == 0 && l.top > 0) w->arrowKind = 1;
    if (position == ListVisible() - 1 && r + 1 < l.count) w->arrowKind = 2;
}

// code holds the list number in bits 0..7, the bank in bits 8..11, limited to 2, and the shift in
// bits 12..19. Rows of an earlier opening are freed before the state is cleared, or their pointer
// would be lost.
void OpenMenuList(int32_t count, uint32_t code, std::span<const MenuListEntry> entries,
                  std::span<const uint32_t> values) {
    FreeRows(g_MenuList.rows);
    MenuList& l = g_MenuList;
    l = MenuList{};
    count = std::min(CutCount(count, entries, values), 0xFFFF);
    l.count = uint16_t(count);
    l.listNumber = uint8_t(code & 0xFF);
    l.bank = uint8_t(std::min<uint32_t>((code >> 8) & 15, 2));
    l.shift = uint8_t(code >> 12);
    l.result = kListOpen;
    l.rows = BuildRows(count, entries, values);
    if (l.rows == nullptr) l.count = 0;  // ends with a cancel on its first update
    const MenuCursorPair memory = Remembered(l.listNumber);
    // v is the height of the view in rows, m the last possible top and i the remembered row. The
    // list may have become shorter since: with 12 rows in bank 0, m is 2, and a remembered top 5
    // with cursor 1 becomes top 2 with cursor 4, still row 6. A row past the end falls back to the
    // first.
    const int32_t c = memory.cursor, t = memory.top, v = 10 - l.bank, m = count - v, i = c + t;
    if (m < 0) {
        l.top = 0;
        l.cursor = i < count ? i : 0;
    } else if (t <= m && c < v) {
        l.top = t, l.cursor = c;
        KeepContext(l.cursor, l.top, v, m);
    } else if (i >= count) {
        l.top = 0, l.cursor = 0;
    } else {
        l.top = m, l.cursor = std::min(i - m, v - 1);
        KeepContext(l.cursor, l.top, v, m);
    }
}

// A list without rows counts as open until its first update turns it into a cancel.
bool IsMenuListOpen() { return g_MenuList.result == kListOpen && (g_MenuList.rows != nullptr || g_MenuList.count == 0); }

void UpdateMenuListRows() {
    MenuList& l = g_MenuList;
    if (l.result != kListOpen) return;
    if (l.rows == nullptr || l.count == 0) {
        EndList(kListCancel);
        return;
    }
    const int32_t visible = ListVisible(), rest = 194 - l.shift;
    // Each call places one window at the right of the screen and lets it slide to its rest x. The
    // pads are not read until the windows are idle, so a row cannot be chosen while it is still
    // moving.
    if (l.revealStep < kListRevealed) {
        SetupMenuListRow(l.revealStep, kMenuScreenRight);
        if (MenuWindow* w = GetMenuWindow(10 * l.bank + l.revealStep)) {
            w->state = kWindowSlideX;
            w->targetX = int16_t(rest);
        }
        if (++l.revealStep >= visible) l.revealStep = kListRevealed;
        return;
    }
    ShowRowDescription(l.rows[l.top + l.cursor]);
    if (l.revealStep == kListRevealed) {
        if (AreMenuWindowsIdle()) l.revealStep = kListActive;
        return;
    }
    MenuWindow* w = GetMenuWindow(10 * l.bank + l.cursor);
    if (Pressed(kPadTriangle)) {
        Audio::PlaySystemSfx6();
        EndList(kListClose);
        return;
    }
    if (Pressed(kPadCircle)) {
        // A restricted row can be pointed at but not taken: a sound plays and the list stays open.
        if ((l.rows[l.top + l.cursor].value & kRowRestricted) == 0) {
            if (w != nullptr) w->selected = 1;
            Audio::PlaySystemSfx5();
            EndList(l.top + l.cursor);
            return;
        }
        Audio::PlaySystemSfx7();
    } else if (Pressed(kPadCross)) {
        Audio::PlaySystemSfx6();
        EndList(kListCancel);
        return;
    } else {
        // The mark comes off before the move and is set again further down, since the cursor may
        // by then be on another window.
        if (w != nullptr) w->selected = 0;
        const int32_t before = l.top + l.cursor, oldTop = l.top;
        if (MoveCursor(l.count, 10 - l.bank, l.cursor, l.top))
            Rebuild(10 * l.bank, visible, oldTop, l.top, rest, [](int32_t p, int32_t x) { SetupMenuListRow(p, x); });
        if (l.top + l.cursor != before) Audio::PlaySystemSfx4();
    }
    if (MenuWindow* now = GetMenuWindow(10 * l.bank + l.cursor)) now->selected = 1;
    g_MenuDraw.listPulse = DrawMenuCursor(g_MenuDraw.listPulse, PackScreenXY(180 - l.shift, 10 + 16 * (l.bank + l.cursor)));
}

int32_t PollMenuListChoice() { return g_MenuList.result; }
int32_t GetMenuListSelection() { return g_MenuList.top + g_MenuList.cursor; }

// Ends the list from outside; a result it already has is kept. The return value holds the row in
// bits 0..7 and the window number above them: bank 1 with top 3 and cursor 2 gives row 5 and
// window 12, so 0x0C05.
int32_t CloseMenuList() {
    MenuList& l = g_MenuList;
    FreeRows(l.rows);
    Remember(l.listNumber, l.cursor, l.top);
    if (l.result == kListOpen) l.result = kListCancel;
    return ((l.top + l.cursor) & 0xFF) | ((l.cursor + 10 * l.bank) << 8);
}

// Takes only the restricted bit from the row's value, where the main list also reads colours,
// numbers and icons.
void SetupMenuItemRow(int32_t position, int32_t x) {
    MenuItemList& l = g_MenuItemList;
    const int32_t r = l.top + position;
    if (l.rows == nullptr || position < 0 || position >= ItemVisible() || r >= l.count) return;
    const MenuListRow& row = l.rows[r];
    MenuWindow* w = SetupMenuWindow(32 + position, x, 18 + 16 * (l.firstRow + position), 126, 0,
                                    std::span<const uint8_t>(row.name));
    if (w == nullptr) return;
    w->restricted = uint8_t(row.value & 1);
    if (position == 0 && l.top > 0) w->arrowKind = 1;
    if (position == ItemVisible() - 1 && r + 1 < l.count) w->arrowKind = 2;
}

void OpenMenuItemList(int32_t count, int32_t listNumber, std::span<const MenuListEntry> entries,
                      std::span<const uint32_t> values) {
    FreeRows(g_MenuItemList.rows);
    MenuItemList& l = g_MenuItemList;
    l = MenuItemList{};
    const int32_t rows = CutCount(count & 0xFF, entries, values);
    const int32_t first = (count >> 8) & 0xFF;
    l.count = uint8_t(rows);
    l.listNumber = uint8_t(listNumber);
    l.firstRow = uint8_t(first != 0 ? first : rows < kItemRowsVisible ? 10 - rows : 3);
    l.result = kListOpen;
    l.rows = BuildRows(rows, entries, values);
    if (l.rows == nullptr) l.count = 0;
    MenuCursorPair memory = Remembered(listNumber);
    // Lists 3 and 4 ignore the memory and start on row 0 and row 1.
    if (listNumber == 3 || listNumber == 4) memory = {uint8_t(listNumber == 4 ? 1 : 0), 0};
    const int32_t c = memory.cursor, t = memory.top, i = c + t, m = rows - kItemRowsVisible;
    if (rows >= kItemRowsVisible) {
        if (t <= m && c < kItemRowsVisible)
            l.top = t, l.cursor = c;
        else if (i < rows)
            l.top = m, l.cursor = std::min(i - m, kItemRowsVisible - 1);
        else
            l.top = 0, l.cursor = 0;
    } else {
        l.top = 0;
        l.cursor = i < rows ? i : 0;
    }
    // m is negative for a short list, but top is 0 there, so nothing is moved.
    KeepContext(l.cursor, l.top, kItemRowsVisible, m);
}

// Follows the same stages as UpdateMenuListRows, with the rows coming in from the left. Taking a
// row, cancelling and closing play no sound here; moves and refusals do.
void UpdateMenuItemList() {
    MenuItemList& l = g_MenuItemList;
    if (l.result != kListOpen) return;
    if (l.rows == nullptr || l.count == 0) {
        EndItemList(kListCancel);
        return;
    }
    const int32_t visible = ItemVisible();
    if (l.revealStep < kListRevealed) {
        SetupMenuItemRow(l.revealStep, -194);
        if (MenuWindow* w = GetMenuWindow(32 + l.revealStep)) {
            w->state = kWindowCollapse;
            w->targetX = 0;
        }
        if (++l.revealStep >= visible) l.revealStep = kListRevealed;
        return;
    }
    ShowRowDescription(l.rows[l.top + l.cursor]);
    if (l.revealStep == kListRevealed) {
        if (AreMenuWindowsIdle()) l.revealStep = kListActive;
        return;
    }
    MenuWindow* w = GetMenuWindow(32 + l.cursor);
    if (Pressed(kPadTriangle)) {
        EndItemList(kListClose);
        return;
    }
    if (Pressed(kPadCircle)) {
        if ((l.rows[l.top + l.cursor].value & kRowRestricted) == 0) {
            if (w != nullptr) w->selected = 1;
            EndItemList(l.top + l.cursor);
            return;
        }
        Audio::PlaySystemSfx7();
    } else if (Pressed(kPadCross)) {
        EndItemList(kListCancel);
        return;
    } else {
        if (w != nullptr) w->selected = 0;
        const int32_t before = l.top + l.cursor, oldTop = l.top;
        if (MoveCursor(l.count, kItemRowsVisible, l.cursor, l.top))
            Rebuild(32, visible, oldTop, l.top, 0, [](int32_t p, int32_t x) { SetupMenuItemRow(p, x); });
        if (l.top + l.cursor != before) Audio::PlaySystemSfx4();
    }
    MenuWindow* now = GetMenuWindow(32 + l.cursor);
    if (now == nullptr) return;
    now->selected = 1;
    l.pulse = DrawMenuCursor(l.pulse, PackScreenXY(0, now->y - 8));
}

int32_t PollMenuItemListChoice() { return g_MenuItemList.result; }
int32_t GetMenuItemListSelection() { return g_MenuItemList.top + g_MenuItemList.cursor; }

void OpenMenuListAtRow(int32_t count, int32_t row, std::span<const MenuListEntry> entries,
                       std::span<const uint32_t> values) {
    // Places the row in a view of nine rows, the height of bank 1. Row 15 of 20 gives cursor 4 and
    // top 11, and row 9 of 30 gives cursor 4 and top 5. Rows 0..7 keep top at 0.
    MenuCursorPair start{uint8_t(std::max(row, 0)), 0};
    if (count >= 9 && row >= 8) {
        if (row >= count - 8)
            start = {uint8_t(row - count + 9), uint8_t(count - 9)};
        else
            start = {4, uint8_t(row - 4)};
    }
    constexpr int32_t kCode = 257;
    // The start position is handed over through the cursor memory of list 1 and replaces what was
    // stored there. Remembered skips the memory while the option is off, so the option is turned
    // on for the call and then put back.
    g_MenuCursorMemory.pairs[kCode & 0xFF] = start;
    const uint8_t option = g_OptionSettings.cursorMemory;
    g_OptionSettings.cursorMemory = 1;
    OpenMenuList(count, kCode, entries, values);
    g_OptionSettings.cursorMemory = option;
}

// Besides returning the result, this closes windows once the list has ended; for a chosen row it
// passes on the cursor's position within the bank.
int32_t PollMenuListAtRow() {
    const int32_t result = PollMenuListChoice();
    if (result == kListCancel || result == kListClose)
        CloseMenuWindowsExcept5();
    else if (result >= 0)
        CloseMenuWindowBank(GetMenuListSelection() - g_MenuList.top, g_MenuList.bank);
    return result;
}

void ResetMenuListsState() {
    g_MenuCursorMemory = MenuCursorMemory{};
    g_MenuList = MenuList{};
    // A cancel result makes the updates return at once until a list is opened.
    g_MenuList.result = kListCancel;
    g_MenuItemList = MenuItemList{};
    g_MenuItemList.result = kListCancel;
}

}  // namespace OV::Game
