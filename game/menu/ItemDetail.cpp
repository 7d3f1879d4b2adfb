/*
 * Runs the detail view of one stored item: its title window, stat panels, part lines, paging to
 * neighbouring items and a help cursor over the panels. RunItemDetailScreen starts a view with a
 * packed code and is then called with 0 each frame; it passes control to the category's handler,
 * and all six handlers share the step machine in RunDetail. Progress, row and help cursor live in
 * g_ItemDetail, while the item data comes from the browsed storage block. Entry numbers are
 * 1-based with 0 for none, so array accesses subtract one. The help cursor depends on what was
 * last loaded into g_EquipmentPanels, so panels must be loaded before it moves.
 */
#include "game/menu/ItemDetail.h"

#include "game/base/InGameState.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/combat/ItemTexts.h"
#include "game/menu/EquipmentPanels.h"
#include "game/menu/FieldMenuTexts.h"
#include "game/menu/StorageBlocks.h"
#include "game/menu/StorageScreen.h"
#include "game/sound/SfxVoiceGroups.h"
#include "game/ui/HudPrimitives.h"
#include "game/ui/MenuDrawing.h"
#include "game/ui/MenuLists.h"
#include "game/ui/MenuText.h"
#include "game/ui/MenuWindows.h"

#include <algorithm>

namespace OV::Game {

ItemDetailState g_ItemDetail{};

namespace {

constexpr uint32_t kPadL1 = 0x0004, kPadR1 = 0x0008;
// One mask per category, in the order of kHandlers; ShowDetailPanels hands it on to
// StepStatPagePanel.
constexpr uint8_t kStatMasks[6] = {7, 3, 4, 7, 7, 3};

bool Pressed(uint32_t mask) { return (g_Pads.pressed & mask) != 0; }
bool Repeated(uint32_t mask) { return (g_Pads.repeat & mask) != 0; }
bool Held(uint32_t mask) { return (g_Pads.held & mask) != 0; }

// Null when no block is browsed, so callers test it before they read items.
StorageBlock* Browsed() { return g_StorageView.browsed; }

// Counts only rows that GetOrderListEntry can return: zero entries and entries whose item is gone
// are skipped in both, so paging and lookup agree on the row numbers.
int32_t ListedCount(int32_t category) {
    if (Browsed() == nullptr) return 0;
    int32_t n = 0;
    for (uint16_t e : GetOrderList(category, *Browsed())) n += e != 0 && IsStorageEntryPresent(category, e - 1, Browsed()->items) ? 1 : 0;
    return n;
}

// Expects a 1-based entry. The containers are set first so that the loaders work on the browsed
// block; category 5 and anything above it loads as a gem.
void LoadPanels(int32_t category, int32_t entry) {
    if (Browsed() == nullptr) return;
    SetPanelContainers(StoragePanelContainers(Browsed()->items));
    switch (category) {
    case 0: LoadWeaponStats(entry); break;
    case 1: LoadEquipmentStatArrays(entry); break;
    case 2: LoadGripStats(entry); break;
    case 3: LoadShieldStats(entry); break;
    case 4: LoadArmorStats(entry); break;
    default: LoadGemStats(entry); break;
    }
}

// Weapons, shields and armour get a composed text, while blades, grips and gems use the name of
// their definition. A missing entry gives an empty span.
std::span<const uint8_t> EntryTitle(int32_t category, int32_t entry) {
    if (Browsed() == nullptr || !IsStorageEntryPresent(category, entry - 1, Browsed()->items)) return {};
    const ContainerImage& items = Browsed()->items;
    const size_t i = size_t(entry - 1);
    switch (category) {
    case 0: return ComposeWeaponEntryText(items.weapons[i]);
    case 1: return ItemNameText(items.blades[i].definition);
    case 2: return ItemNameText(items.grips[i].definition);
    case 3: return ComposeShieldEntryText(items.shields[i]);
    case 4: return ComposeArmorEntryText(items.armor[i]);
    default: return ItemNameText(items.gems[i].definition);
    }
}

// The help of a weapon's or shield's part item (0 the item itself; a weapon's 1 blade,
// 2 grip, 3..5 gems; a shield's 1..3 gems): the part's name, its values loaded into the
// panels when the cursor arrives (a missing gem clears them).
std::span<const uint8_t> DetailPartHelp(int32_t category, int32_t entry, int32_t part, bool load) {
    if (Browsed() == nullptr || !IsStorageEntryPresent(category, entry - 1, Browsed()->items)) return {};
    const ContainerImage& items = Browsed()->items;
    int32_t kind = category, index = entry;
    if (part > 0) {
        if (category == 0) {
            const WeaponEntry& w = items.weapons[size_t(entry - 1)];
            // Part 1 reads the blade array, part 2 the grip array and 3 to 5 the gem array; part
            // 4, for example, looks up gemSlots[1] among the gems.
            kind = part == 1 ? 1 : part == 2 ? 2 : 5;
            index = part == 1 ? w.bladeSlot : part == 2 ? w.gripSlot : w.gemSlots[size_t(std::min(part - 3, 2))];
        } else {
            kind = 5;
            // The low seven bits hold the gem number, so a slot byte of 0x85 means gem 5. A shield
            // has three gem slots, and parts above 3 become index 0, which counts as missing.
            index = part <= 3 ? items.shields[size_t(entry - 1)].gemSlots[size_t(part - 1)] & 0x7F : 0;
        }
    }
    const bool present = index != 0 && IsStorageEntryPresent(kind, index - 1, items);
    if (load) {
        // Loading only on request keeps the panels from being reloaded on every frame the cursor
        // rests on the same part.
        if (present) LoadPanels(kind, index);
        else ClearEquipmentPanel();
    }
    return present ? EntryTitle(kind, index) : std::span<const uint8_t>{};
}

// The part lines of a weapon (blade, grip, three gems) or the gem slots of a shield,
// one pop-up row each.
void ShowPartLine(int32_t category, int32_t entry, int32_t line) {
    if (Browsed() == nullptr) return;
    const ContainerImage& items = Browsed()->items;
    std::span<const uint8_t> name;
    bool present = false;
    if (category == 0 && IsStorageEntryPresent(0, entry - 1, items)) {
        const WeaponEntry& w = items.weapons[size_t(entry - 1)];
        const uint32_t part = line == 0 ? w.bladeSlot : line == 1 ? w.gripSlot : w.gemSlots[size_t(line - 2)];
        const int32_t kind = line == 0 ? 1 : line == 1 ? 2 : 5;
        present = part != 0 && IsStorageEntryPresent(kind, int32_t(part) - 1, items);
        if (present) name = ItemNameText(GetStorageEntryId(kind, int32_t(part) - 1, items));
    } else if (category == 3 && IsStorageEntryPresent(3, entry - 1, items)) {
        const uint32_t gem = items.shields[size_t(entry - 1)].gemSlots[size_t(line)] & 0x7F;
        present = gem != 0 && IsStorageEntryPresent(5, int32_t(gem) - 1, items);
        if (present) name = ItemNameText(GetStorageEntryId(5, int32_t(gem) - 1, items));
    }
    // The window is opened even for an empty slot, with no name and marked restricted, so every
    // line keeps its place.
    if (MenuWindow* w = SetupMenuWindow(32 + line, 24 + 7 * (line >= 2 ? 1 : 0), 130 + 16 * line, 152, 0, name))
        w->restricted = present ? 0 : 1;
}

void ShowPartLines(int32_t category, int32_t entry) {
    const int32_t lines = category == 0 ? 5 : category == 3 ? 3 : 0;
    for (int32_t k = 0; k < lines; ++k) ShowPartLine(category, entry, k);
}

// Weapons and shields pass without a lookup; armour needs a present entry whose own category is
// not 7.
bool HasDurability(int32_t category, int32_t entry) {
    if (category == 0 || category == 3) return true;
    return category == 4 && Browsed() != nullptr && IsStorageEntryPresent(4, entry - 1, Browsed()->items) &&
           Browsed()->items.armor[size_t(entry - 1)].category != 7;
}

// One handler: the detail of one category.
int32_t RunDetail(int32_t category, int32_t arg) {
    ItemDetailState& d = g_ItemDetail;
    if (arg != 0) {
        d.row = (arg & 0xFF) - 1;
        d.titleWindow = (arg >> 8) & 0xFF;
        OpenDetailTitle(d.titleWindow);
        d.step = 0;
        return 0;
    }
    // Looked up again on every call, since paging changes d.row and the row is the only thing
    // kept.
    const int32_t entry = GetOrderListEntry(category, d.row);
    switch (d.step) {
    case 0:
        // Waits for the slides begun by OpenDetailTitle; the panels open only after the title has
        // arrived.
        if (!AreMenuWindowsIdle()) return 0;
        ShowDetailPanels(d.titleWindow, kStatMasks[category]);
        LoadPanels(category, entry);
        if (HasDurability(category, entry)) DrawDurabilityPanel(category == 4 ? 1 : 3);
        d.counter = 0;
        d.step = 1;
        return 0;
    case 1:
        // Weapons show their five part lines one a frame, shields their three gem slots.
        if ((category == 0 && d.counter < 5) || (category == 3 && d.counter < 3)) ShowPartLine(category, entry, d.counter);
        if (++d.counter >= 10 && AreMenuWindowsIdle()) d.step = 2;
        return 0;
    case 2: {
        if (category == 2 && Browsed() != nullptr && IsStorageEntryPresent(2, entry - 1, Browsed()->items)) {
            // A grip's gem slots in the counts template, the last character the digit.
            char counts[8] = "X     0";
            // Index 6 is the last character before the terminator. Capping the capacity at 9 keeps
            // it a single digit.
            counts[6] = char('0' + std::min<int32_t>(Browsed()->items.grips[size_t(entry - 1)].gemCapacity, 9));
            DrawMenuIcon(22u | 0x100u, 264, 34);
            DrawAsciiText(counts, PackScreenXY(280, 36), kTextNeutral, nullptr);
        }
        if (Pressed(kPadCross | kPadTriangle)) {
            // Triangle asks to close the whole menu, Cross only the detail; if both are pressed on
            // one frame, Triangle wins.
            CloseDetailPanels(Pressed(kPadTriangle) ? 1 : 0);
            if (HasDurability(category, entry)) DrawDurabilityPanel(4);
            d.step = 3;
            return 0;
        }
        const int32_t row = PageDetailItem(category, d.row);
        if (row != d.row) {
            d.row = row;
            const int32_t e = GetOrderListEntry(category, row);
            // The list comes back with the paged item under its cursor.
            const StorageListView v = GoToListPosition(ListedCount(category), row + 1);
            // The remembered positions are shifted by one, so category 0 is stored in slot 1 and
            // slot 0 is not touched here.
            g_StorageScreen.rememberedCursor[size_t(category + 1)] = uint8_t(v.cursor);
            g_StorageScreen.rememberedTop[size_t(category + 1)] = uint8_t(v.top);
            ShowMenuInfoPopup(d.titleWindow, EntryTitle(category, e), {}, 0, 0);
            Audio::PlaySystemSfx4();
            LoadPanels(category, e);
            // Paging refills all part lines at once, unlike the one-a-frame opening, because the
            // step stays at 2.
            ShowPartLines(category, e);
        }
        return 0;
    }
    default:
        return AreMenuWindowsIdle() ? 1 : 0;
    }
}

using DetailHandler = int32_t (*)(int32_t);
// Indexed by category. Each function passes its own index to RunDetail, so this order must match
// the category numbers used in LoadPanels and EntryTitle.
constexpr DetailHandler kHandlers[6] = {StorageDetail::RunWeaponDetail, StorageDetail::RunBladeDetail,
                                        StorageDetail::RunGripDetail,   StorageDetail::RunShieldDetail,
                                        StorageDetail::RunArmorDetail,  StorageDetail::RunGemDetail};

}  // namespace

namespace StorageDetail {
int32_t RunWeaponDetail(int32_t arg) { return RunDetail(0, arg); }
int32_t RunBladeDetail(int32_t arg) { return RunDetail(1, arg); }
int32_t RunGripDetail(int32_t arg) { return RunDetail(2, arg); }
int32_t RunShieldDetail(int32_t arg) { return RunDetail(3, arg); }
int32_t RunArmorDetail(int32_t arg) { return RunDetail(4, arg); }
int32_t RunGemDetail(int32_t arg) { return RunDetail(5, arg); }
}  // namespace StorageDetail

int32_t GetOrderListEntry(int32_t category, int32_t row) {
    if (Browsed() == nullptr) return 0;
    int32_t n = 0;
    for (uint16_t e : GetOrderList(category, *Browsed()))
        if (e != 0 && IsStorageEntryPresent(category, e - 1, Browsed()->items) && n++ == row) return e;
    return 0;
}

// Returns the new row, wrapping at both ends: with five items, L1 on row 0 gives (0 + 4) % 5 = 4.
// An empty list returns early, which also avoids a modulo by zero, and holding both buttons does
// not page.
int32_t PageDetailItem(int32_t category, int32_t row) {
    const int32_t count = ListedCount(category);
    if (count <= 0 || (Held(kPadL1) && Held(kPadR1))) return row;
    int32_t next = row;
    if (Repeated(kPadL1)) next = (next + count - 1) % count;
    if (Repeated(kPadR1)) next = (next + 1) % count;
    // Reached with a press but no movement, as when the list holds a single item and wraps onto
    // itself.
    if (next == row && Pressed(kPadL1 | kPadR1)) Audio::PlaySystemSfx7();
    return next;
}

// Computes a + (c - b) modulo 65536: 10, 7, 5 gives 8, while 2, 5, 1 wraps to 65534.
uint16_t AddDifference(uint16_t a, uint16_t b, uint16_t c) { return uint16_t(a + c - b); }

// Takes a 1-based index, as the order lists hold, and gives an empty span when no weapon is there.
std::span<const uint8_t> ComposeStorageWeaponText(int32_t index) {
    if (Browsed() == nullptr || !IsStorageEntryPresent(0, index - 1, Browsed()->items)) return {};
    return ComposeWeaponEntryText(Browsed()->items.weapons[size_t(index - 1)]);
}

std::span<const uint8_t> ComposeStorageShieldText(int32_t index) {
    if (Browsed() == nullptr || !IsStorageEntryPresent(3, index - 1, Browsed()->items)) return {};
    return ComposeShieldEntryText(Browsed()->items.shields[size_t(index - 1)]);
}

// Starts the slides only; RunDetail waits for them before ShowDetailPanels pins the window as the
// title. Either window may be absent and is then skipped.
void OpenDetailTitle(int32_t window) {
    CloseOtherMenuWindows(40);
    if (MenuWindow* t = GetMenuWindow(31)) {
        t->state = kWindowSlideY;
        t->targetX = 18;
    }
    if (MenuWindow* w = GetMenuWindow(window)) {
        w->state = kWindowSlideX;
        w->targetX = 155;
        w->selected = 1;
    }
}

void ShowDetailPanels(int32_t window, int32_t pageMask) {
    PinMenuWindowAsTitle(window);
    StepStatPagePanel(pageMask);
    DrawEquipmentComparison(1);
}

// Starts the closing and records how to leave. closeAll is kept in the state because
// RunItemDetailScreen reads it only later, once the windows have come to rest.
void CloseDetailPanels(int32_t closeAll) {
    Audio::PlaySystemSfx6();
    CloseOtherMenuWindows(40);
    DismissOtherPopupWindows(-1);
    StepStatPagePanel(-1);
    DrawEquipmentComparison(2);
    g_ItemDetail.panelMode = 2;
    g_ItemDetail.closeAll = uint8_t(closeAll != 0 ? 1 : 0);
}

void SetStoragePanelsShown(int32_t value) { g_ItemDetail.panelMode = uint8_t(value); }

// Item 9 is part 0 in DetailPartHelp, the item itself, whose values RunDetail loads at opening;
// the first frame therefore needs no reload.
void ResetDetailHelpCursor() { g_ItemDetail.helpItem = 9; }

// Judges by the panels' current contents, so the answer for an item can change when a part is
// loaded in place of the whole weapon or shield.
bool IsDetailHelpItemAvailable(int32_t item) {
    const EquipmentPanelState& p = g_EquipmentPanels;
    const bool weaponLike = (p.kind & (kPanelWeapon | kPanelBlade | kPanelShield)) != 0;
    int32_t gemSlots = 0;
    if (Browsed() != nullptr && p.index != 0) {
        if (p.kind == kPanelShield) gemSlots = std::min<int32_t>(3, Browsed()->items.shields[size_t(std::min<int32_t>(p.index, 32) - 1)].base.gemCapacity);
        if (p.kind == kPanelWeapon) {
            const WeaponEntry& w = Browsed()->items.weapons[size_t(std::min<int32_t>(p.index, 32) - 1)];
            // A weapon's gem slots come from its grip: a grip number outside 1 to 64 gives none,
            // and a capacity above 3 counts as 3.
            gemSlots = w.gripSlot >= 1 && w.gripSlot <= 64 ? std::min<int32_t>(3, Browsed()->items.grips[w.gripSlot - 1u].gemCapacity) : 0;
        }
    }
    switch (item) {
    case 0: return weaponLike;
    case 1: return weaponLike || p.kind == kPanelGem;
    case 5:
    case 6:
    case 7: return p.currentPage != 2;
    case 8: return p.currentPage == 1;
    case 9: return !(p.kind == kPanelShield && gemSlots == 0);
    case 10:
    case 11:
    case 12:
        // Slot items count from 10, so item 11 needs at least two gem slots.
        if (p.kind == kPanelShield || p.kind == kPanelWeapon) return gemSlots > item - 10;
        return true;
    case 13:
    case 14: return false;
    case 15: return p.helpMarker != 0;
    case 16:
    case 17: return (p.kind & (kPanelWeapon | kPanelBlade)) != 0;
    default: return item >= 0 && item <= 20;
    }
}

void StepDetailHelpCursor() {
    ItemDetailState& d = g_ItemDetail;
    const auto& moves = g_FieldMenuTables.detailMoves;
    int32_t column = -1;
    if (Repeated(kPadUp)) column = 0;
    else if (Repeated(kPadDown)) column = 1;
    else if (Repeated(kPadLeft)) column = 2;
    else if (Repeated(kPadRight)) column = 3;
    int32_t item = std::clamp(d.helpItem, 0, 20);
    if (column >= 0) {
        const int32_t start = item;
        int32_t next = item;
        // Follows the same direction through unavailable items. The limit of 21 steps ends the
        // walk if the move table loops without passing the start.
        for (int32_t steps = 0; steps < 21; ++steps) {
            next = std::min<int32_t>(moves[size_t(next)][size_t(column)], 20);
            if (next == start) break;
            if (IsDetailHelpItemAvailable(next)) break;
        }
        if (next == start || !IsDetailHelpItemAvailable(next)) {
            // The walk came back: step through the items one by one instead.
            const int32_t dir = start > 15 || start < 2 ? 1 : -1;
            next = start;
            for (int32_t steps = 0; steps < 21; ++steps) {
                // Adding 21 keeps the sum from going negative when stepping down from 0, which
                // wraps to 20. If nothing is available, 21 steps lead back to the start and the
                // cursor stays.
                next = (next + dir + 21) % 21;
                if (IsDetailHelpItemAvailable(next)) break;
            }
        }
        item = next;
    }
    const bool changed = item != d.helpItem;
    if (changed) {
        d.helpItem = item;
        Audio::PlaySystemSfx4();
    }
    std::span<const uint8_t> help = g_FieldMenuTexts.detailHelp[size_t(item)];
    if ((d.category == 0 || d.category == 3) && item >= 9 && item <= 14) {
        // The part items: the weapon or shield itself, then its blade, grip and gems.
        help = DetailPartHelp(d.category, GetOrderListEntry(d.category, d.row), item - 9, changed);
    } else if (changed && (d.category == 0 || d.category == 3)) {
        // Leaving a part item must bring back the whole item's values, since the panels may still
        // show a blade, grip or gem.
        LoadPanels(d.category, GetOrderListEntry(d.category, d.row));
    }
    ShowMenuHelpText(help);
    uint32_t position = g_FieldMenuTables.detailPositions[size_t(item)];
    // Item 15 follows the marker: a marker of 2 adds 32 to the upper half of the packed position.
    if (item == 15) position += uint32_t(g_EquipmentPanels.helpMarker * 16) << 16;
    d.cursorSlot = uint8_t(DrawMenuCursor(d.cursorSlot, position));
    // Cleared after each use, so item 15 is available on the next call only if the marker has been
    // set again by then.
    g_EquipmentPanels.helpMarker = 0;
}

// Code bits 0-3 are the category, 4-11 the row + 1 and 12-19 the title window: 0x22031 opens
// category 1, row 2, window 34. Returns 0 while running, 1 when done and -2 to close the menu.
int32_t RunItemDetailScreen(uint32_t code) {
    ItemDetailState& d = g_ItemDetail;
    if (code != 0) {
        d.category = int32_t(code & 15);
        // The category is stored before this test, so a later call with 0 also returns 1 instead
        // of indexing past the handlers.
        if (d.category > 5) return 1;  // item stacks have no details
        d.panelMode = 1;
        d.closeAll = 0;
        ResetDetailHelpCursor();
        SetMenuHeaderMode(0);
        kHandlers[d.category](int32_t((code >> 4) & 0xFF) | int32_t((code >> 12) & 0xFF) << 8);
        return 0;
    }
    if (d.category < 0 || d.category > 5) return 1;
    const int32_t r = kHandlers[d.category](0);
    if (r == 0) {
        // Tested after the handler has run, so the frame that starts closing, where the step has
        // become 3, no longer draws the hint or cursor.
        if (d.step == 2 && AreMenuWindowsIdle()) {
            DrawPageHint(true);  // L1/R1 page through the category
            StepDetailHelpCursor();
        }
        return 0;
    }
    // This exit leaves panelMode at 2 and the header mode as it was; only a return to the list
    // resets them.
    if (d.closeAll != 0) return -2;
    d.panelMode = 0;
    SetMenuHeaderMode(2);
    return r;
}

// Only the state is reset; open windows and panels are not closed here.
void ResetItemDetailState() { g_ItemDetail = {}; }

}  // namespace OV::Game
