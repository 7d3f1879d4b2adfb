#pragma once
// Menu lists: a choice among a variable number of rows, shown as menu windows with
// a pointing-hand cursor, scrolling, the chosen row's description in the help line,
// and a result (the row index, -2 cancel, -3 close the menu). The MenuList enters
// from the right in one of three banks of up to ten rows; the MenuItemList enters
// from the left in the pop-up windows 32..38, seven rows at a time. Both remember
// cursor and top per list number. One list of each form is open at a time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace OV::Game {

inline constexpr int32_t kMenuListNumbers = 121;
inline constexpr int32_t kListOpen = -1, kListCancel = -2, kListClose = -3;
inline constexpr int32_t kListRevealed = 16, kListActive = 17;

struct MenuListRow {
    std::array<uint8_t, 28> name;          // GameText, ended by 231 231
    uint32_t value;
    std::array<uint8_t, 96> description;   // 248 0, GameText, 231 231
};
static_assert(sizeof(MenuListRow) == 128 && offsetof(MenuListRow, value) == 28 &&
              offsetof(MenuListRow, description) == 32);

// Row value bits.
inline constexpr uint32_t kRowRestricted = 1u << 0, kRowSecondColour = 1u << 1, kRowPalette1 = 1u << 2,
                          kRowHighlighted = 1u << 3;
constexpr uint32_t RowValue(uint32_t flags, uint32_t k, uint32_t gem, uint32_t maximum, uint32_t icon) {
    return flags | (k & 127) << 9 | (gem & 7) << 16 | (maximum & 127) << 19 | (icon & 63) << 26;
}

struct MenuCursorPair {
    uint8_t cursor;
    uint8_t top;
};
struct MenuCursorMemory {
    std::array<MenuCursorPair, kMenuListNumbers> pairs;
};
static_assert(sizeof(MenuCursorMemory) == 242);
extern MenuCursorMemory g_MenuCursorMemory;

struct MenuList {
    MenuListRow* rows;
    uint16_t count;
    uint8_t listNumber;
    uint8_t bank;
    uint8_t shift;
    int32_t cursor;
    int32_t top;
    int32_t revealStep;
    int32_t result;
};
extern MenuList g_MenuList;

struct MenuItemList {
    MenuListRow* rows;
    uint8_t count;
    uint8_t listNumber;
    uint8_t firstRow;
    int32_t cursor;
    int32_t top;
    int32_t revealStep;
    int32_t result;
    int32_t pulse;
};
extern MenuItemList g_MenuItemList;

// A row's name and description (either may be empty).
struct MenuListEntry {
    std::span<const uint8_t> name;
    std::span<const uint8_t> description;
};

// code: bits 0-7 list number, 8-11 bank, (code >> 12) & 255 x shift. The count is
// cut to the entries and values given.
void OpenMenuList(int32_t count, uint32_t code, std::span<const MenuListEntry> entries,
                  std::span<const uint32_t> values);
void UpdateMenuListRows();
int32_t PollMenuListChoice();
int32_t GetMenuListSelection();
// Ends the list at once; the row index in bits 0-7, the cursor row's window above.
int32_t CloseMenuList();
bool IsMenuListOpen();
void SetupMenuListRow(int32_t position, int32_t x);

// count: bits 0-7 row count, bits 8-15 (when nonzero) the first row's position.
void OpenMenuItemList(int32_t count, int32_t listNumber, std::span<const MenuListEntry> entries,
                      std::span<const uint32_t> values);
void UpdateMenuItemList();
int32_t PollMenuItemListChoice();
int32_t GetMenuItemListSelection();
void SetupMenuItemRow(int32_t position, int32_t x);

// Opens a list of count rows (code 257) with the cursor on row; cursor memory is
// forced on for the opening. PollMenuListAtRow closes the windows as the choice says.
void OpenMenuListAtRow(int32_t count, int32_t row, std::span<const MenuListEntry> entries,
                       std::span<const uint32_t> values);
int32_t PollMenuListAtRow();

void ResetMenuListsState();

}  // namespace OV::Game
