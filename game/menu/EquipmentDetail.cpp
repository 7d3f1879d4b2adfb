/*
 * Runs the detail view that opens over the inventory list for one item, and lets the player step
 * to its neighbours without leaving it. RunItemDetailSubScreen is the entry point: a nonzero
 * request opens an item, and calls with 0 then advance the view frame by frame until it returns
 * nonzero. It goes through a handler table to RunHandler, one state machine shared by the six
 * kinds, and all progress lives in g_EquipmentDetail. ResetItemDetailSubScreens has to fill that
 * table first, since an empty slot is answered as "no detail view". Which cursor fields exist
 * follows from a flags word built from the item and from the stat page on show.
 */
#include "game/menu/EquipmentDetail.h"

#include "game/base/InGameState.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/combat/Inventory.h"
#include "game/combat/ItemTexts.h"
#include "game/menu/EquipmentPanels.h"
#include "game/menu/InventoryList.h"
#include "game/sound/SfxVoiceGroups.h"
#include "game/ui/HudPrimitives.h"
#include "game/ui/MenuDrawing.h"
#include "game/ui/MenuLists.h"
#include "game/ui/MenuText.h"
#include "game/ui/MenuWindows.h"

#include <algorithm>
#include <cstring>

namespace OV::Game {

EquipmentDetailState g_EquipmentDetail{};
EquipmentDetailFieldTables g_EquipmentDetailFields{};

namespace {

constexpr uint32_t kPadL1 = 0x0004, kPadR1 = 0x0008;
constexpr uint32_t kKindListCode = 102942;
constexpr int32_t kTitleWindow = 31, kHeadingField = 9;
// Per kind: the stat pages shown, and the sub-rows that appear in the first frames.
constexpr uint8_t kPanelModes[6] = {7, 3, 4, 7, 7, 3};
constexpr int32_t kSubRows[6] = {5, 0, 0, 3, 0, 0};
constexpr char kGemSlotTemplate[] = "X     0";

bool Pressed(uint32_t mask) { return (g_Pads.pressed & mask) != 0; }
bool Repeated(uint32_t mask) { return (g_Pads.repeat & mask) != 0; }
bool Held(uint32_t mask) { return (g_Pads.held & mask) != 0; }

// The 1-based entry at display position p of a kind (0 none).
int32_t EntryAt(int32_t kind, int32_t p) {
    // Zeros and entries above the capacity are skipped without using up a position. With a
    // capacity of 8 and the order 3, 0, 5, position 1 gives 5, because n advances only once the
    // first two tests pass.
    const std::span<uint8_t> order = ContainerOrderList(kind);
    int32_t n = 0;
    for (uint8_t e : order)
        if (e != 0 && e <= ContainerCapacity(kind) && n++ == p) return e;
    return 0;
}

// Applies the same filter as EntryAt, so the positions 0 to count - 1 are exactly those that yield
// an entry. CycleItemListPosition wraps on this count, so the two filters must change together.
int32_t ListedCount(int32_t kind) {
    int32_t n = 0;
    for (uint8_t e : ContainerOrderList(kind)) n += e != 0 && e <= ContainerCapacity(kind) ? 1 : 0;
    return n;
}

// Entries are 1-based and 0 stands for an empty slot. An out-of-range entry gives an empty span,
// which lets ItemFieldHelp pass slot numbers straight in.
std::span<const uint8_t> EntryText(int32_t kind, int32_t entry) {
    if (entry < 1 || entry > ContainerCapacity(kind)) return {};
    const Inventory& v = g_Inventory;
    const size_t i = size_t(entry - 1);
    switch (kind) {
    case kKindWeapon: return ComposeWeaponEntryText(v.weapons[i]);
    case kKindBlade: return ItemNameText(v.blades[i].definition);
    case kKindGrip: return ItemNameText(v.grips[i].definition);
    case kKindShield: return ComposeShieldEntryText(v.shields[i]);
    case kKindArmor: return ComposeArmorEntryText(v.armor[i]);
    case kKindGem: return ItemNameText(v.gems[i].definition);
    default: return {};
    }
}

void LoadStats(int32_t kind, int32_t entry) {
    SetPanelContainers(InventoryPanelContainers());
    switch (kind) {
    case kKindWeapon: LoadWeaponStats(entry); break;
    case kKindBlade: LoadEquipmentStatArrays(entry); break;
    case kKindGrip: LoadGripStats(entry); break;
    case kKindShield: LoadShieldStats(entry); break;
    case kKindArmor: LoadArmorStats(entry); break;
    default: LoadGemStats(entry); break;
    }
}

// A weapon's sub-row (0 blade, 1 grip, 2..4 gems) or a shield's gem slot, as a pop-up
// row; a missing part shows restricted.
void ComposeSubRow(int32_t kind, int32_t entry, int32_t row, bool slideIn) {
    if (entry < 1 || entry > ContainerCapacity(kind)) return;
    const Inventory& v = g_Inventory;
    int32_t partKind = kKindGem, part = 0;
    if (kind == kKindWeapon) {
        const WeaponEntry& w = v.weapons[size_t(entry - 1)];
        partKind = row == 0 ? kKindBlade : row == 1 ? kKindGrip : kKindGem;
        // The part is itself a 1-based entry in partKind's own container. Rows 2 to 4 read gem
        // slots 0 to 2.
        part = row == 0 ? w.bladeSlot : row == 1 ? w.gripSlot : w.gemSlots[size_t(std::min(row - 2, 3))];
    } else {
        part = v.shields[size_t(entry - 1)].gemSlots[size_t(std::min(row, 3))];
    }
    const bool present = part >= 1 && part <= ContainerCapacity(partKind);
    // Gem rows are indented by 7, so they rest at x 31 while the blade and grip rest at 24.
    const int32_t x = 24 + (row >= 2 || kind == kKindShield ? 7 : 0);
    // Each row has its own window and a 16-pixel step: row 4 is window 36 at y 194. A sliding row
    // starts at x -152, left of the screen, while a row refreshed during browsing is set up
    // directly in its place.
    if (MenuWindow* w = SetupMenuWindow(32 + row, slideIn ? -152 : x, 130 + 16 * row, 152, 0,
                                        present ? EntryText(partKind, part) : std::span<const uint8_t>{})) {
        w->restricted = present ? 0 : 1;
        if (slideIn) {
            w->state = kWindowSlideX;
            w->targetX = int16_t(x);
        }
    }
}

void ShowSubRows(int32_t kind, int32_t entry, bool slideIn) {
    for (int32_t r = 0; r < kSubRows[kind]; ++r) ComposeSubRow(kind, entry, r, slideIn);
}

uint32_t ItemFieldFlags(int32_t kind, int32_t entry);

// A nonzero arg opens the view: the low byte is the list position plus one, the next byte the
// window of the chosen row. Zero runs one frame of the current state: 0 waits for the windows, 1
// brings in the part rows, 2 browses, 3 waits for the closing windows. Returns 1 only once that
// last wait is over.
int32_t RunHandler(int32_t kind, int32_t arg) {
    EquipmentDetailState& d = g_EquipmentDetail;
    if (arg != 0) {
        d.position = std::max((arg & 0xFF) - 1, 0);
        d.rowWindow = (arg >> 8) & 0xFF;
        CloseOtherMenuWindows(40);
        if (MenuWindow* t = GetMenuWindow(kTitleWindow)) {
            t->state = kWindowSlideY;
            t->targetX = 18;
        }
        if (MenuWindow* w = GetMenuWindow(d.rowWindow)) {
            w->state = kWindowSlideX;
            w->targetX = 155;
            w->selected = 1;
        }
        d.counter = 0;
        d.state = 0;
        return 0;
    }
    const int32_t entry = EntryAt(kind, d.position);
    switch (d.state) {
    case 0:
        // The title and the chosen row are still sliding after the opening call; the panel is not
        // started until all windows have come to rest.
        if (!AreMenuWindowsIdle()) return 0;
        d.detailState = 1;
        SetItemDetailFlags(0);
        BeginItemDetail(d.rowWindow, kPanelModes[kind]);
        LoadStats(kind, entry);
        // The panel's cursor starts on the item itself (its heading field).
        d.helpField = kHeadingField;
        // The test for entry >= 1 comes before the array access, so an empty list, where EntryAt
        // gives 0, never indexes element -1.
        d.fieldCursorMode = kind == kKindArmor && entry >= 1 && g_Inventory.armor[size_t(entry - 1)].category != 7 ? 1 : 0;
        d.state = 1;
        return 0;
    case 1:
        // One row starts per frame, which staggers them. The state lasts ten frames in all: a
        // weapon's five rows start on counters 0 to 4 and the remaining five frames only let them
        // travel.
        if (d.counter < kSubRows[kind]) ComposeSubRow(kind, entry, d.counter, true);
        if (++d.counter >= 10) d.state = 2;
        return 0;
    case 2: {
        if (kind == kKindGrip && entry >= 1) {
            // The line is rebuilt and drawn again on each browsing frame. Index 6 is the
            // template's single digit, hence the cap at 9; a capacity of 3 gives "X     3".
            std::memcpy(d.gemSlotLine.data(), kGemSlotTemplate, sizeof(kGemSlotTemplate));
            d.gemSlotLine[6] = char('0' + std::min<int32_t>(g_Inventory.grips[size_t(entry - 1)].gemCapacity, 9));
            DrawAsciiText(d.gemSlotLine.data(), PackScreenXY(24, 36), kTextNeutral, nullptr);
        }
        // Leaving is tested before cycling, so a frame with both inputs closes the view and keeps
        // the position. Triangle wins if both buttons are pressed, and the flag later selects the
        // return value -2.
        if (Pressed(kPadTriangle | kPadCross)) {
            d.triangle = Pressed(kPadTriangle) ? 1 : 0;
            EndItemDetail(1);
            d.state = 3;
            return 0;
        }
        // A new position has to reach everything that shows the item: the remembered list
        // position, the row's text, the stats and the part rows. The rows are rewritten without
        // the slide.
        const int32_t next = CycleItemListPosition(kind, d.position);
        if (next != d.position) {
            d.position = next;
            const int32_t e = EntryAt(kind, next);
            RememberItemListPosition(kind, next);
            if (MenuWindow* w = GetMenuWindow(d.rowWindow)) CopyMenuWindowText(*w, EntryText(kind, e));
            LoadStats(kind, e);
            ShowSubRows(kind, e, false);
            // A field the new item lacks gives way to the nearest one it has.
            d.helpField = NearestEquipmentDetailField(d.helpField, ItemFieldFlags(kind, e));
        }
        return 0;
    }
    default:
        return AreMenuWindowsIdle() ? 1 : 0;
    }
}

// The field flags of the item shown: its part rows (a weapon's blade and grip and the
// grip's gem slots, a shield's gem slots) and the heading and further-stat fields its
// kind has.
uint32_t ItemFieldFlags(int32_t kind, int32_t entry) {
    // The low four bits hold the number of part rows below the heading and the kFields bits are
    // combined on top, so those constants must stay clear of the low four bits. A weapon whose
    // grip takes 2 gems gives 2 + 2 = 4, which shows fields 9 to 13; without a valid grip the
    // count is 2, leaving only blade and grip.
    if (entry < 1 || entry > ContainerCapacity(kind)) return 0;
    const Inventory& v = g_Inventory;
    switch (kind) {
    case kKindWeapon: {
        const WeaponEntry& w = v.weapons[size_t(entry - 1)];
        const uint32_t gems = w.gripSlot >= 1 && w.gripSlot <= ContainerCapacity(kKindGrip)
                                  ? std::min<uint32_t>(v.grips[size_t(w.gripSlot - 1)].gemCapacity, 3)
                                  : 0;
        return (2 + gems) | kFieldsHeading0 | kFieldsHeading1 | kFieldsExtraStats;
    }
    case kKindBlade: return kFieldsHeading0 | kFieldsHeading1 | kFieldsExtraStats;
    case kKindShield:
        return std::min<uint32_t>(v.shields[size_t(entry - 1)].base.gemCapacity, 3) | kFieldsHeading0 | kFieldsHeading1;
    case kKindGem: return kFieldsHeading1;
    default: return 0;
    }
}

// The help of a field: 9.. the item and its parts by name, else the field's text.
std::span<const uint8_t> ItemFieldHelp(int32_t kind, int32_t entry, int32_t field) {
    // For a weapon, part 1 is the blade, 2 the grip and 3 to 5 gem slots 0 to 2, so field 14 reads
    // gem slot 2. For a shield, parts 1 to 3 are gem slots 0 to 2.
    const int32_t part = field - kHeadingField;
    if (part == 0) return EntryText(kind, entry);
    if (part > 0 && part <= 5 && entry >= 1 && entry <= ContainerCapacity(kind)) {
        if (kind == kKindWeapon) {
            const WeaponEntry& w = g_Inventory.weapons[size_t(entry - 1)];
            if (part == 1) return EntryText(kKindBlade, w.bladeSlot);
            if (part == 2) return EntryText(kKindGrip, w.gripSlot);
            return part <= 5 ? EntryText(kKindGem, w.gemSlots[size_t(part - 3)]) : std::span<const uint8_t>{};
        }
        if (kind == kKindShield && part <= 3) return EntryText(kKindGem, g_Inventory.shields[size_t(entry - 1)].gemSlots[size_t(part - 1)]);
        return {};
    }
    return field >= 0 && field < kDetailFields ? g_EquipmentDetailFields.help[size_t(field)] : std::span<const uint8_t>{};
}

// One frame of the comparison panel's field cursor while an item is browsed.
void StepItemFieldCursor() {
    EquipmentDetailState& d = g_EquipmentDetail;
    if (d.kind < 0 || d.kind > 5) return;
    const int32_t entry = EntryAt(d.kind, d.position);
    // Without a direction press this returns the same field, so the sound and the help change only
    // on a real move.
    const int32_t field = MoveEquipmentDetailCursor(d.helpField, ItemFieldFlags(d.kind, entry));
    if (field != d.helpField) {
        Audio::PlaySystemSfx4();
        d.helpField = field;
        if (const auto help = ItemFieldHelp(d.kind, entry, field); !help.empty()) ShowMenuHelpText(help);
    }
    // The cursor is drawn on each call, moved or not, and the slot it returns is fed back into the
    // next call. The cast to size_t turns a negative field into a huge index, which the size test
    // rejects.
    if (const auto positions = g_EquipmentDetailFields.positions; size_t(d.helpField) < positions.size())
        d.cursorSlot = uint8_t(DrawMenuCursor(d.cursorSlot, positions[size_t(d.helpField)]));
}

using Handler = int32_t (*)(int32_t);
// Indexed by the low four bits of the opening request, so the order of the slots must match the
// kind numbers.
Handler g_ItemDetailHandlerTable[6] = {};

}  // namespace

namespace EquipmentDetail {
int32_t RunWeaponDetail(int32_t arg) { return RunHandler(kKindWeapon, arg); }
int32_t RunBladeDetail(int32_t arg) { return RunHandler(kKindBlade, arg); }
int32_t RunGripDetail(int32_t arg) { return RunHandler(kKindGrip, arg); }
int32_t RunShieldDetail(int32_t arg) { return RunHandler(kKindShield, arg); }
int32_t RunArmourDetail(int32_t arg) { return RunHandler(kKindArmor, arg); }
int32_t RunGemDetail(int32_t arg) { return RunHandler(kKindGem, arg); }
}  // namespace EquipmentDetail

// A request packs the kind in bits 0 to 3, the position plus one in bits 4 to 11 and the row's
// window in bits 12 to 19. For example 0x23052 opens kind 2 at position 4 from window 35. The bits
// above the kind must not all be zero, because the handler takes an arg of 0 as a frame step.
// Returns 0 while open, 1 when there is no view or it was left with Cross, and -2 when it was left
// with Triangle.
int32_t RunItemDetailSubScreen(uint32_t request) {
    EquipmentDetailState& d = g_EquipmentDetail;
    if (request != 0) {
        d.kind = int32_t(request & 15);
        if (d.kind > 5 || g_ItemDetailHandlerTable[d.kind] == nullptr) {
            d.kind = -1;
            return 1;  // no detail view for this kind
        }
        d.openWord = 1;
        d.triangle = 0;
        d.helpField = kHeadingField;
        if (MenuWindow* t = GetMenuWindow(kTitleWindow)) t->number = uint16_t((request >> 4) & 0xFF);
        SetMenuHeaderMode(0);
        g_ItemDetailHandlerTable[d.kind](int32_t(request >> 4));
        return 0;
    }
    if (d.kind < 0 || d.kind > 5 || g_ItemDetailHandlerTable[d.kind] == nullptr) return 1;
    const int32_t r = g_ItemDetailHandlerTable[d.kind](0);
    if (r == 0) {
        if (AreMenuWindowsIdle()) {
            // The field cursor runs after the handler, so it already works on the item that L1 or
            // R1 selected in this frame. It stays still in the other states and while any window
            // moves.
            if (d.state == 2) StepItemFieldCursor();
            d.cursorOff = d.helpField != kHeadingField ? 1 : 0;
        }
        return 0;
    }
    // Reached only when the handler reports that the closing windows have settled. EndItemDetail
    // set openWord to 2 at the button press; here it drops to 0.
    SetItemDetailFlags(1);
    d.openWord = 0;
    d.detailState = 0;
    SetMenuHeaderMode(2);
    return d.triangle != 0 ? -2 : r;
}

// Part of the answer depends on the current stat page, so a field can vanish while the item stays
// the same: 5 to 7 are hidden on page 2 and 8 exists only on page 1. Fields 2 to 4 and 18 to 20
// are shown whatever the flags say, and 9 is too, since the part count is never below 0.
bool IsEquipmentDetailFieldShown(int32_t field, uint32_t flags) {
    const int32_t page = g_EquipmentPanels.currentPage;
    if (field >= 2 && field <= 4) return true;
    if (field >= 5 && field <= 7) return page != 2;
    if (field == 8) return page == 1;
    if (field >= 9 && field <= 15) return int32_t(flags & 15) >= field - 9;
    if (field == 0) return (flags & kFieldsHeading0) != 0;
    if (field == 1) return (flags & kFieldsHeading1) != 0;
    if (field == 16 || field == 17) return (flags & kFieldsExtraStats) != 0;
    return field >= 18 && field <= 20;
}

// Searches upwards from the field itself first and downwards only if that fails, so a higher field
// wins even when a lower one is closer. Going from gem field 13 to a weapon with a part count of 2
// gives 16, the first further-stat field, although 11 is nearer.
int32_t NearestEquipmentDetailField(int32_t field, uint32_t flags) {
    if (field < 0 || field >= kDetailFields) return field;
    for (int32_t f = field; f < kDetailFields; ++f)
        if (IsEquipmentDetailFieldShown(f, flags)) return f;
    for (int32_t f = field - 1; f >= 0; --f)
        if (IsEquipmentDetailFieldShown(f, flags)) return f;
    return field;
}

// One direction counts per frame, with up before down before left before right. The neighbour
// table is followed in that direction past hidden fields until a shown one turns up.
int32_t MoveEquipmentDetailCursor(int32_t field, uint32_t flags) {
    int32_t direction = -1;
    if (Repeated(kPadUp)) direction = 0;
    else if (Repeated(kPadDown)) direction = 1;
    else if (Repeated(kPadLeft)) direction = 2;
    else if (Repeated(kPadRight)) direction = 3;
    const auto table = g_EquipmentDetailFields.neighbours;
    if (direction < 0 || field < 0 || field >= kDetailFields || size_t(field) >= table.size()) return field;
    // At most one step per field: a chain of hidden fields that never comes back ends too.
    int32_t next = field;
    for (int32_t steps = 0; steps < kDetailFields; ++steps) {
        next = table[size_t(next)][size_t(direction)];
        // A field that names itself or a number outside the table ends the chain. The cursor then
        // stays where it is if its field is still shown, or moves to the nearest shown one.
        if (next == field || next >= kDetailFields || size_t(next) >= table.size()) break;
        if (IsEquipmentDetailFieldShown(next, flags)) return next;
    }
    return NearestEquipmentDetailField(field, flags);
}

int32_t KindIconTitleThreshold(int32_t kind) {
    // The pop-up title carries the kind's icon until it has slid past this x.
    switch (kind) {
    case 1: return 60;
    case 5: return 125;
    case 6: return 140;
    default: return 0;
    }
}

// Mode 1 draws the seven icons as a column left of the window; other modes draw them as a row
// along it, 16 pixels apart. Kinds count from 1 here, and a current kind of 0 raises the first
// icon.
void DrawItemKindIcons(int32_t window, int32_t mode) {
    const MenuWindow* w = GetMenuWindow(window);
    if (w == nullptr) return;
    if (window == 4) g_EquipmentPanels.comparisonMode = 0;
    const int32_t current = g_InventoryList.kind & 7;
    MenuWindow* title = GetMenuWindow(kTitleWindow);
    for (int32_t k = 1; k <= 7; ++k) {
        const bool raised = k == current || (current == 0 && k == 1);
        // Icons 24.. are the seven kinds; the raised one is lit (high palette).
        const uint32_t icon = uint32_t(24 + k - 1);
        if (mode != 1) {
            DrawMenuIcon(icon | (raised ? 0x100u : 0u), w->x + 16 * (k - 1), w->y - (raised ? 1 : 0));
            continue;
        }
        // Until the title passes the kind's threshold it carries the icon, and the column draws
        // its own copy unlit. The fallback raise for kind 0 is never handed to the title.
        if (raised && current != 0 && title != nullptr && title->x < KindIconTitleThreshold(k)) {
            // Still travelling with the title: the column leaves the icon to it.
            title->icon = uint8_t(icon);
            DrawMenuIcon(icon, w->x - 18, w->y + 16 * (k - 1));
            continue;
        }
        // The icon is taken off the title only if it is this kind's, so another icon set there
        // survives.
        if (raised && title != nullptr && title->icon == icon) title->icon = 0;
        DrawMenuIcon(icon | (raised ? 0x100u : 0u), w->x - 18, w->y + 16 * (k - 1));
    }
}

void SetItemDetailFlags(uint8_t value) { g_EquipmentDetail.displayFlags.fill(value); }

void PinItemDetailRow(int32_t window) { PinMenuWindowAsTitle(window); }

void BeginItemDetail(int32_t window, int32_t panelMode) {
    PinItemDetailRow(window);
    StepStatPagePanel(panelMode);
    DrawEquipmentComparison(1);
}

// Only starts the closing. The caller must keep running frames until the windows are idle, as
// RunHandler does in state 3.
void EndItemDetail(int32_t sound) {
    if (sound != 0) Audio::PlaySystemSfx6();
    CloseOtherMenuWindows(40);
    DismissOtherPopupWindows(-1);
    StepStatPagePanel(-1);
    DrawEquipmentComparison(2);
    g_EquipmentDetail.openWord = 2;
}

void RememberItemListPosition(int32_t kind, int32_t position) {
    if (kind < 0 || kind > 6) return;
    // Kinds 0 to 6 become lists 1 to 7, and the low byte of the code sum picks the memory slot:
    // kind 0 gives 31 and kind 5 gives 36. The two stores below hold the position in opposite
    // halves of their pairs.
    const uint8_t listNumber = uint8_t((kKindListCode + uint32_t(kind + 1)) & 0xFF);
    g_MenuCursorMemory.pairs[listNumber] = {uint8_t(position), 0};
    g_InventoryList.positions[size_t(kind + 1)] = {0, uint8_t(position)};
}

int32_t CycleItemListPosition(int32_t kind, int32_t position) {
    const int32_t count = ListedCount(kind);
    // An empty list leaves here, before the modulo could divide by zero. Holding L1 and R1
    // together does not cycle.
    if (count <= 0 || (Held(kPadL1) && Held(kPadR1))) return position;
    int32_t next = position;
    if (Repeated(kPadR1)) next = (next + 1) % count;
    // Adding count first keeps the value from going negative: with 3 items, position 0 steps back
    // to 2, and R1 at 2 wraps to 0.
    if (Repeated(kPadL1)) next = (next + count - 1) % count;
    // A list of one item wraps onto itself. The sound for that follows fresh presses only, so a
    // held button does not repeat it.
    if (next == position && Pressed(kPadL1 | kPadR1)) Audio::PlaySystemSfx7();
    if (next != position) Audio::PlaySystemSfx4();
    return next;
}

void ResetItemDetailSubScreens() {
    g_ItemDetailHandlerTable[0] = EquipmentDetail::RunWeaponDetail;
    g_ItemDetailHandlerTable[1] = EquipmentDetail::RunBladeDetail;
    g_ItemDetailHandlerTable[2] = EquipmentDetail::RunGripDetail;
    g_ItemDetailHandlerTable[3] = EquipmentDetail::RunShieldDetail;
    g_ItemDetailHandlerTable[4] = EquipmentDetail::RunArmourDetail;
    g_ItemDetailHandlerTable[5] = EquipmentDetail::RunGemDetail;
    std::memcpy(g_EquipmentDetail.gemSlotLine.data(), kGemSlotTemplate, sizeof(kGemSlotTemplate));
}

// Clearing the state also wipes the gem slot line, so the reset that restores its template has to
// come second.
void ResetEquipmentDetailState() {
    g_EquipmentDetail = {};
    ResetItemDetailSubScreens();
}

}  // namespace OV::Game
