#pragma once
// The status screens' inventory list: the carried items one kind at a time (a kind
// page with two entries, then weapons, blades, grips, shields, armour, gems and item
// stacks). L1/R1 or Left/Right switch kinds, a first and second choice move an entry
// (two stacks of one item merge, up to 100), Square opens the item detail view and a
// choice on the same row opens the action list: use, go to the holding piece,
// discard, discard a count, sort the kind.

#include "game/menu/FieldMenuTexts.h"

#include <array>
#include <cstdint>
#include <span>

namespace OV::Game {

struct InventoryListState {
    uint8_t kind = 0;  // bits 0-2: 0 the kind page, 1..7 kinds 0..6
    std::array<std::array<uint8_t, 2>, 8> positions{};  // top, cursor per kind byte
    uint8_t step = 0;
    uint8_t empty = 0;        // the shown list has no entries
    uint8_t forgetful = 0;    // opened with cursor memory reset
    int32_t firstRow = 0;     // the entry chosen first (the move's source)
    uint8_t restriction = 0;  // bits 0-2: every row disabled
    int32_t chosenAction = 0, chosenItem = 0;  // set when an item is to be used
    std::array<int32_t, 5> actionCodes{};
    int32_t actionCount = 0;
    uint8_t detailFlags = 1;  // the item detail display flags (all three)
    // The discard count pop-up.
    std::array<char, 16> discardTemplate{};
    std::array<int32_t, 3> digitSteps{1, 10, 100};
    int32_t discardStep = 0, discardMode = 0, discardKind = 0, discardSlot = 0;
    int32_t discardCount = 0, discardTotal = 0, discardDigit = 0;
    int32_t sortStep = 0, sortKind = 0;
    int32_t rowCount = 0;
    bool thirdDiscard = false;
};
extern InventoryListState g_InventoryList;

// Texts of the item data with no known number: the kind page's two rows (name,
// description; 4 and 5 the second row's alternative), the action rows (use, go to,
// discard, discard a count, sort; 6 the key items' discard) with their help texts,
// and the empty list's help. Filled by the game's data installer (and tests).
struct InventoryListTexts {
    std::array<MenuTextSpan, 6> kindPage{};
    std::array<MenuTextSpan, 7> actions{};
    std::array<MenuTextSpan, 6> actionHelp{};
    MenuTextSpan emptyList;
};
extern InventoryListTexts g_InventoryListTexts;

// a nonzero: start (bit 0 forgets the kind and positions unless cursor memory is on),
// returns 0; 0 steps. 0 while running, row + 1 on the kind page, -1 back, -2 close,
// 3 when an item is to be used (g_InventoryList.chosenAction / chosenItem).
int32_t RunInventoryListScreenVariant(int32_t a);
// Pop-ups: nonzero starts, 0 steps; nonzero when done, -2 close.
int32_t RunInventorySortMenu(int32_t kindPlusOne);
int32_t RunInventoryDiscard(int32_t request);  // mode << 16 | kind << 8 | slot

// Each sort: entries with the largest key first, ties in list order.
void SortInventoryKind(int32_t kind, int32_t key);
void SortInventoryWeapons(int32_t key);
void SortInventoryShields(int32_t key);
void SortInventoryItems(int32_t key);
// The sort keys of a kind (their ids).
std::span<const uint8_t> InventorySortKeys(int32_t kind);
// Moves the display-list entry at row `from` onto row `to`: a swap, or for two
// stacks of one item a merge (up to 100 in the target, the rest stays).
void MoveInventoryListEntry(int32_t kind, int32_t from, int32_t to);
int32_t GetAttachedWeaponSlot(int32_t kind, int32_t slot);
int32_t GetAttachedShieldSlot(int32_t kind, int32_t slot);
void ResetInventoryDiscard();

void ResetInventoryListState();

}  // namespace OV::Game
