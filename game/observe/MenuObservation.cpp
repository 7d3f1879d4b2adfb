// What the in-game menu shows: whether one is up, its screen and phases, the cursor,
// the ability-assignment list, the spell level picker, the loot screen and the
// visible rows with their texts (and, on the usable-item list, their item stacks).

#include "game/combat/Inventory.h"
#include "game/combat/ItemPickup.h"
#include "game/menu/AbilityScreens.h"
#include "game/menu/LootScreen.h"
#include "game/menu/MenuDrive.h"
#include "game/observe/GameTextConversion.h"
#include "game/observe/PeripheryObservation.h"
#include "game/script/FlowOpcodes.h"
#include "game/ui/MenuLists.h"
#include "game/ui/MenuWindows.h"

#include <span>
#include <stdexcept>

namespace OV::Game::Observe {
namespace {

constexpr int32_t kLootScreen = 12;
// These three values together identify the usable-item list: the screen, the shortcut kind and the
// list's step. Only there do the rows stand for inventory stacks.
constexpr int32_t kItemScreen = 4, kItemShortcut = 5, kItemListStep = 17;
constexpr int32_t kSpellLevelMemory = 6;
constexpr uint32_t kMaxMenuRows = 256;
constexpr size_t kRowNameBytes = 28, kTitleBytes = 32;
constexpr uint8_t kTextArgument = 250;
constexpr int32_t kMainMenuRows = 10;

// Control mode 5 and event-owned menus count in any phase, while modes 9 and 2 share their mode
// with other activity and count only in the listed action phases.
bool MenuUp(const ObservationSnapshot& s, bool eventOwned) {
    return s.controlMode == 5 || eventOwned || (s.controlMode == 9 && s.actionPhase == 3) ||
           (s.controlMode == 2 && (s.actionPhase == 12 || s.actionPhase == 14));
}

// A window's title up to its end marker (a 255 that is not a 250's argument), at
// most 32 bytes: the bytes behind the marker are not text.
std::string WindowTitle(const MenuWindow& w) {
    size_t n = 0;
    while (n < kTitleBytes && w.text[n] != kMenuTextEnd) n += w.text[n] == kTextArgument ? 2 : 1;
    // A 250 in byte 31 moves the count to 33, so it is cut back to 32 to keep the span within the
    // title's limit.
    return GameTextToUtf8(std::span(w.text.data(), std::min(n, kTitleBytes)));
}

// Adds one row per list entry for the screens other than the main menu. It relies on the screen,
// shortcut, list phase, selected row and loading flag having been set in the details before the
// call.
void CaptureListRows(MenuDetails& m) {
    const MenuList& list = g_MenuList;
    // While a load is pending the rows are not read, and the details keep an empty list.
    if (m.loading || list.rows == nullptr) return;
    // Tested before the first row is added, so an implausible count ends the capture with an error
    // and not with a long read.
    if (list.count > kMaxMenuRows) throw std::runtime_error("menu inspection exceeds supported row count");
    const bool itemRows = m.selectedMenu == kItemScreen && m.shortcut == kItemShortcut && m.listPhase == kItemListStep;
    for (int32_t j = 0; j < list.count; ++j) {
        const MenuListRow& row = list.rows[j];
        MenuRow& r = m.rows.emplace_back();
        r.index = j;
        r.text = GameTextToUtf8(std::span(row.name.data(), kRowNameBytes));
        r.disabled = (row.value & kRowRestricted) != 0;
        r.selected = j == m.selectedRow;
        // On other screens the item id and count keep the values the new row started with.
        if (!itemRows) continue;
        // Row j of the item list is entry j of the inventory order, so a list longer than that
        // order has no stack to look up.
        if (j >= static_cast<int32_t>(g_InventoryOrder.misc.size()))
            throw std::runtime_error("item menu row exceeds inventory index storage");
        // The order holds stack numbers counted from 1: the value 3 means misc[2]. Zero therefore
        // names no stack, and the highest valid value equals the number of stacks.
        const uint8_t stack = g_InventoryOrder.misc[static_cast<size_t>(j)];
        if (stack < 1 || stack > g_Inventory.misc.size())
            throw std::runtime_error("item menu row has an invalid native inventory index");
        r.itemId = g_Inventory.misc[stack - 1u].definition;
        r.itemCount = g_Inventory.misc[stack - 1u].count;
    }
}

// Adds a row for each main menu window whose availability bit is set. The row keeps the window's
// number as its index, so a mask of 0b101 gives two rows with the indices 0 and 2.
void CaptureMainMenuRows(MenuDetails& m, const MenuWindowBlock& block) {
    const uint32_t mask = g_MenuDrive.availability & 0xFFFFu;
    for (int32_t j = 0; j < kMainMenuRows; ++j) {
        if ((mask & (1u << j)) == 0) continue;
        const MenuWindow& w = block.windows[static_cast<size_t>(j)];
        m.rows.push_back(MenuRow{j, WindowTitle(w), w.restricted != 0, w.selected != 0, 0, 0});
        // The window's own selected flag replaces the highlighted row taken from the snapshot; if
        // no available window is selected, the snapshot's value stays.
        if (w.selected != 0) m.selectedRow = j;
    }
}

}  // namespace

// Fills the menu part from the snapshot already held in the same details plus the live menu
// globals, so the snapshot must be captured first and belong to the same tick.
void CaptureMenuDetails(ObservationDetails& details) {
    const ObservationSnapshot& s = details.snapshot;
    MenuDetails& m = details.menu;
    m.eventOwned = g_FlowOpcodes.battleTransition != 0 && s.controlMode == 3;
    const MenuWindowBlock* block = g_MenuWindowBlock;
    // With no menu up or no window block, only the event-owned flag has been written; the other
    // fields keep the values they came with.
    if (!MenuUp(s, m.eventOwned) || block == nullptr) return;
    m.available = true;
    m.loading = g_MenuDrive.loadPending != 0;
    m.shortcut = g_MenuDrive.kind;
    const uint32_t state = static_cast<uint32_t>(s.menuState);
    // The low six bits of the menu state are the screen number, so 63, the value for no screen,
    // still fits; higher bits are dropped.
    m.selectedMenu = static_cast<int32_t>(state & 0x3F);
    // The loot fields are filled on this screen only. A missing pickup record counts as zero rows.
    if (m.selectedMenu == kLootScreen) {
        m.lootInputReady = g_LootScreen.listActive != 0;
        m.lootCount = g_PickupWork != nullptr ? g_PickupWork->rowCount : 0;
    }
    // The step is looked up by the low four bits of the state, not by the six-bit screen number.
    m.submenuPhase = g_MenuDrive.steps[state & 0x0F];
    m.selectedRow = s.menuHighlightedRow;
    m.listPhase = static_cast<uint8_t>(g_MenuList.revealStep);
    const AbilityAssignList& assign = g_AbilityScreens.list;
    m.assignmentPhase = assign.drawn;
    m.assignmentType = static_cast<uint8_t>(assign.listId);
    // The selection is the first visible entry plus the cursor's offset within the view: a top of
    // 4 and a cursor of 2 give entry 6.
    m.assignmentSelected = static_cast<int8_t>(assign.top) + assign.cursor;
    const MenuCursorPair& level = g_MenuCursorMemory.pairs[kSpellLevelMemory];
    m.spellLevel = static_cast<int8_t>(level.cursor);
    m.spellLevelCount = static_cast<int8_t>(level.top);
    // Screen 0 is the main menu, whose rows are windows of the block; the other screens draw
    // theirs from the shared menu list.
    if (m.selectedMenu != 0)
        CaptureListRows(m);
    else
        CaptureMainMenuRows(m, *block);
}

// Works on the captured details alone and reads no game state. The rows begin as an array, so a
// menu without rows is written as [] and not as null.
nlohmann::json ObserveMenus(const MenuDetails& m) {
    nlohmann::json rows = nlohmann::json::array();
    for (const MenuRow& r : m.rows)
        rows.push_back({{"index", r.index},
                        {"text", r.text},
                        {"disabled", r.disabled},
                        {"selected", r.selected},
                        {"item_id", r.itemId},
                        {"item_count", r.itemCount}});
    return {{"available", m.available},
            {"event_owned", m.eventOwned},
            {"loading", m.loading},
            {"selected_menu", m.selectedMenu},
            {"submenu_phase", m.submenuPhase},
            {"selected_row", m.selectedRow},
            {"list_phase", m.listPhase},
            {"assignment_phase", m.assignmentPhase},
            {"assignment_type", m.assignmentType},
            {"assignment_selected", m.assignmentSelected},
            {"spell_level", m.spellLevel},
            {"spell_level_count", m.spellLevelCount},
            {"shortcut", m.shortcut},
            {"loot_input_ready", m.lootInputReady},
            {"loot_count", m.lootCount},
            {"rows", std::move(rows)}};
}

}  // namespace OV::Game::Observe
