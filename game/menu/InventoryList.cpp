/*
 * Runs the list of carried items as a machine stepped once a frame. RunInventoryListScreenVariant
 * starts it with a nonzero argument and is then called with 0, and StepInventoryList acts on the
 * step kept in g_InventoryList. The sort and discard menus are started and polled in the same way
 * from within it. A row is a position in its kind's order list, which holds 1-based entry numbers
 * with 0 for none. Sorting and swapping therefore rewrite the order list and leave the items in
 * their slots.
 */
#include "game/menu/InventoryList.h"

#include "core/Log.h"
#include "game/base/ActionTable.h"
#include "game/base/Actor.h"
#include "game/base/InGameState.h"
#include "game/base/OptionSettings.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/combat/Inventory.h"
#include "game/combat/ItemTexts.h"
#include "game/field/Actors.h"
#include "game/menu/EquipmentDetail.h"
#include "game/menu/ItemMenu.h"
#include "game/menu/MenuDrive.h"
#include "game/menu/MenuHelpers.h"
#include "game/menu/StorageBlocks.h"
#include "game/sound/SfxVoiceGroups.h"
#include "game/ui/HudPrimitives.h"
#include "game/ui/MenuDrawing.h"
#include "game/ui/MenuLists.h"
#include "game/ui/MenuText.h"
#include "game/ui/MenuWindows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace OV::Game {

InventoryListState g_InventoryList{};
InventoryListTexts g_InventoryListTexts{};

namespace {

using Audio::PlaySfx;
using Audio::PlaySystemSfx4;
using Audio::PlaySystemSfx5;
using Audio::PlaySystemSfx6;
using Audio::PlaySystemSfx7;

constexpr uint32_t kPadL1 = 0x0004, kPadR1 = 0x0008;
// The kind byte, 1 to 7, is added to the first code. Its low byte is 30, so the kinds use list
// numbers 31 to 37 in the cursor memory.
constexpr uint32_t kKindListCode = 102942, kKindPageCode = 549;
constexpr int32_t kActionListNumber = 39, kSortListNumber = 40, kConfirmListNumber = 41;
// Stacks with a definition from here up are key items: their first action is barred and they get a
// discard row of their own.
constexpr uint32_t kKeyItemFirst = 458;
// Two texts per sort key, the name and then its help: key 3 uses 444 and 445.
constexpr uint32_t kSortKeyTextFirst = 438;
constexpr uint32_t kDiscardYesText = 552, kDiscardNoText = 553, kDiscardQuestionFirst = 554;
constexpr char kDiscardTemplate[] = "|>48|000/000";

bool Pressed(uint32_t mask) { return (g_Pads.pressed & mask) != 0; }
bool Repeated(uint32_t mask) { return (g_Pads.repeat & mask) != 0; }
bool Held(uint32_t mask) { return (g_Pads.held & mask) != 0; }

// The kind (0..6) the kind byte shows; -1 on the kind page.
int32_t CurrentKind() {
    // Just the low three bits hold the kind. SwitchKind and GoToHolder keep the other bits when
    // they write it.
    const int32_t k = g_InventoryList.kind & 7;
    return k == 0 ? -1 : k - 1;
}

// The 1-based entry at display position `row` of a kind, 0 when none.
int32_t EntryAt(int32_t kind, int32_t row) {
    // An entry number above the capacity counts as none, so a nonzero result less 1 can index the
    // kind's array.
    const std::span<uint8_t> order = ContainerOrderList(kind);
    if (row < 0 || size_t(row) >= order.size()) return 0;
    const int32_t e = order[size_t(row)];
    return e <= ContainerCapacity(kind) ? e : 0;
}

void ClosePopups() {
    for (int32_t k = 0; k < 8; ++k) DismissPopupWindow(k);
}

// The carried items copied into a storage-sized image, so the storage key getters
// read them (kept between sorts; 15 KB).
ContainerImage g_InventorySortImage{};

void CopyInventoryForSort() {
    ContainerImage& image = g_InventorySortImage;
    // The image is static and still holds the last sort's items, so it is emptied first; slots
    // beyond the carried sizes then stay empty.
    image = {};
    const Inventory& v = g_Inventory;
    std::copy(v.weapons.begin(), v.weapons.end(), image.weapons.begin());
    std::copy(v.shields.begin(), v.shields.end(), image.shields.begin());
    std::copy(v.blades.begin(), v.blades.end(), image.blades.begin());
    std::copy(v.grips.begin(), v.grips.end(), image.grips.begin());
    std::copy(v.armor.begin(), v.armor.end(), image.armor.begin());
    std::copy(v.gems.begin(), v.gems.end(), image.gems.begin());
    std::copy(v.misc.begin(), v.misc.end(), image.misc.begin());
}

// Entry numbers are 1-based. The smallest 32-bit value stands for no key, given for a number out
// of range and for an empty weapon, shield or stack; SortDisplayList puts such entries last. The
// items are read from g_InventorySortImage, so CopyInventoryForSort must have run before.
int64_t SortKeyOf(int32_t kind, int32_t key, int32_t entry) {
    const int64_t none = std::numeric_limits<int32_t>::min();
    if (entry < 1 || entry > ContainerCapacity(kind)) return none;
    ContainerImage& items = g_InventorySortImage;
    const size_t i = size_t(entry - 1);
    switch (kind) {
    case kKindWeapon: {
        const WeaponEntry& w = items.weapons[i];
        if (w.bladeSlot == 0) return none;
        // The key is taken from a display record built from the weapon and its parts, so it
        // describes the assembled weapon and not the bare entry. A blade number above the carried
        // range is replaced by an empty blade.
        EquippedWeapon record{};
        BuildWeaponDisplayRecord(record, w, items);
        const BladeEntry blade = w.bladeSlot <= Inventory::kBlades ? items.blades[w.bladeSlot - 1u] : BladeEntry{};
        return GetWeaponSortKey(key, record, blade);
    }
    case kKindShield: {
        const ShieldEntry& s = items.shields[i];
        if (s.base.definition == 0) return none;
        EquippedShield record{};
        BuildArmorDisplayRecord(record, s, items);
        return GetArmorSortKey(key, record, s);
    }
    case kKindItemStack: {
        const ItemStackEntry& s = items.misc[i];
        if (s.definition == 0) return none;
        // Stacks know two orders: key 0 and any other key.
        return GetMiscItemSortKey(key != 0, s);
    }
    default: return GetGemSortKey(kind, key, items, entry - 1);
    }
}

// Largest key first; entries of one key keep their list order. The loop ends when
// no entry is left (an entry may well carry the smallest key).
void SortDisplayList(int32_t kind, int32_t key) {
    // Takes the largest remaining key, moves all entries that have it to the output in their
    // present order, and repeats. Keys 5, 9, 5 for entries 1, 2, 3 give the order 2, 1, 3. rest
    // and keys are parallel and must be erased together.
    const std::span<uint8_t> order = ContainerOrderList(kind);
    if (order.empty()) return;
    CopyInventoryForSort();
    std::vector<uint8_t> rest, out;
    std::vector<int64_t> keys;
    for (uint8_t e : order)
        if (e != 0) {
            rest.push_back(e);
            keys.push_back(SortKeyOf(kind, key, e));
        }
    while (!rest.empty()) {
        const int64_t top = *std::max_element(keys.begin(), keys.end());
        if (top == std::numeric_limits<int32_t>::min()) {
            // Entries with no key at all keep their order at the end.
            out.insert(out.end(), rest.begin(), rest.end());
            break;
        }
        // After an erase the next entry slides into position j, so j advances only when nothing
        // was taken.
        for (size_t j = 0; j < rest.size();) {
            if (keys[j] == top) {
                out.push_back(rest[j]);
                rest.erase(rest.begin() + std::ptrdiff_t(j));
                keys.erase(keys.begin() + std::ptrdiff_t(j));
            } else {
                ++j;
            }
        }
    }
    // Clearing first leaves zeros behind the last entry, which is how the end of the list is
    // recognised, and closes gaps that lay between entries.
    std::fill(order.begin(), order.end(), uint8_t(0));
    std::copy(out.begin(), out.end(), order.begin());
}

// The row texts and values of a kind's display list; returns the row count.
int32_t BuildInventoryListRows(int32_t kind, std::vector<MenuListEntry>& entries, std::vector<uint32_t>& values,
                               uint32_t flags) {
    const std::span<uint8_t> order = ContainerOrderList(kind);
    const Inventory& v = g_Inventory;
    for (size_t r = 0; r < order.size(); ++r) {
        const int32_t e = EntryAt(kind, int32_t(r));
        // The first empty position ends the list, so gaps must be closed beforehand, as
        // OpenCurrentList does. It also keeps row numbers equal to display positions, which lets a
        // chosen row go straight to EntryAt.
        if (e == 0) break;
        const size_t i = size_t(e - 1);
        MenuListEntry row{};
        uint32_t value = flags;
        switch (kind) {
        case kKindWeapon: row.name = ComposeWeaponEntryText(v.weapons[i]); break;
        case kKindBlade: row.name = ItemNameText(v.blades[i].definition); break;
        case kKindGrip: row.name = ItemNameText(v.grips[i].definition); break;
        case kKindShield: row.name = ComposeShieldEntryText(v.shields[i]); break;
        case kKindArmor: row.name = ComposeArmorEntryText(v.armor[i]); break;
        case kKindGem: row.name = ItemNameText(v.gems[i].definition); break;
        // A stack's text routine also adds bits to the row value, on top of the flags passed in.
        default: value |= ComposeMiscItemText(v.misc[i], row.name, row.description); break;
        }
        entries.push_back(row);
        values.push_back(value);
    }
    return int32_t(entries.size());
}

void OpenCurrentList() {
    InventoryListState& s = g_InventoryList;
    // Closes the gaps that discards and joined stacks leave, for all kinds, before rows are built.
    for (int32_t k = 0; k < kKindCount; ++k) CompactInventoryContainer(k);
    std::vector<MenuListEntry> entries;
    std::vector<uint32_t> values;
    const int32_t kind = CurrentKind();
    const uint32_t barred = (g_MenuDrive.availability & 7) != 0 ? kRowRestricted : 0;
    if (kind < 0) {
        entries.push_back({g_InventoryListTexts.kindPage[0], g_InventoryListTexts.kindPage[1]});
        values.push_back(barred);
        // With flag 8 set on the player's actor, the second row takes other texts and is barred
        // whatever the menu allows.
        const ActorStats* player = GetActorStats(0);
        if (player != nullptr && (player->flags & 8) != 0) {
            entries.push_back({g_InventoryListTexts.kindPage[4], g_InventoryListTexts.kindPage[5]});
            values.push_back(kRowRestricted);
        } else {
            entries.push_back({g_InventoryListTexts.kindPage[2], g_InventoryListTexts.kindPage[3]});
            values.push_back(barred);
        }
    } else {
        BuildInventoryListRows(kind, entries, values, barred);
    }
    s.rowCount = int32_t(entries.size());
    if (entries.empty()) {
        // No list is opened for an empty kind, so step 2 has to read the pads itself instead of
        // polling a list.
        s.empty = 1;
        ShowMenuHelpText(g_InventoryListTexts.emptyList);
        s.step = 2;
        return;
    }
    s.empty = 0;
    const uint8_t memory = g_OptionSettings.cursorMemory;
    // Cursor memory is switched on for this opening so that the list can return to its place after
    // a move or a detail view, whatever the player's setting. The exception is the first opening
    // after a fresh start with the option off; forgetful covers that single opening and is then
    // cleared.
    if (s.forgetful == 0) g_OptionSettings.cursorMemory = 1;
    OpenMenuList(s.rowCount, kind < 0 ? kKindPageCode : kKindListCode + uint32_t(s.kind & 7), entries, values);
    g_OptionSettings.cursorMemory = memory;
    s.forgetful = 0;
    s.step = 2;
}

// The move target list: the same rows with the first choice marked.
void OpenMoveTargetList() {
    // Uses the same list code as the first list, so both share one cursor memory entry. The rows
    // are built without the barred flag, since moving entries is not tied to the menu's
    // availability.
    InventoryListState& s = g_InventoryList;
    std::vector<MenuListEntry> entries;
    std::vector<uint32_t> values;
    BuildInventoryListRows(CurrentKind(), entries, values, 0);
    if (s.firstRow >= 0 && size_t(s.firstRow) < values.size()) values[size_t(s.firstRow)] |= kRowHighlighted;
    const uint8_t memory = g_OptionSettings.cursorMemory;
    g_OptionSettings.cursorMemory = 1;
    OpenMenuList(int32_t(entries.size()), kKindListCode + uint32_t(s.kind & 7), entries, values);
    g_OptionSettings.cursorMemory = memory;
}

// Left/L1 and Right/R1 switch the kind when only one side is held. True when it changed.
bool SwitchKind() {
    InventoryListState& s = g_InventoryList;
    const bool back = Held(kPadLeft | kPadL1), on = Held(kPadRight | kPadR1);
    if (back == on) return false;
    int32_t k = s.kind & 7;
    // The kind page is one of eight positions on the ring: back from 0 gives (0 + 7) % 8 = 7, and
    // on from 7 gives 0.
    if (back && Repeated(kPadLeft | kPadL1)) k = (k + 7) % 8;
    else if (on && Repeated(kPadRight | kPadR1)) k = (k + 1) % 8;
    else return false;
    s.kind = uint8_t((s.kind & ~7) | k);
    PlaySystemSfx4();
    CloseMenuList();
    CloseOtherMenuWindows(3);
    // Step 3 waits until the windows are idle and the direction buttons are let go, so one hold
    // moves by one kind.
    s.step = 3;
    return true;
}

// Builds the rows that fit the chosen entry. As their number varies, actionCodes maps a row back
// to its code: 1 hands the item to the caller, 2 goes to the holder, 3 discards the entry, 4
// discards a count, 5 sorts and 6 discards a key item.
void BuildActionList() {
    InventoryListState& s = g_InventoryList;
    const int32_t kind = CurrentKind();
    const int32_t entry = EntryAt(kind, s.firstRow);
    std::vector<MenuListEntry> entries;
    std::vector<uint32_t> values;
    s.actionCount = 0;
    const auto add = [&](int32_t code, bool disabled) {
        const size_t t = size_t(std::clamp(code - 1, 0, 5));
        const MenuTextSpan name = code == 4 && kind == kKindItemStack && s.thirdDiscard ? g_InventoryListTexts.actions[6]
                                                                                     : g_InventoryListTexts.actions[t];
        entries.push_back({name, g_InventoryListTexts.actionHelp[t]});
        values.push_back(disabled ? kRowRestricted : 0);
        s.actionCodes[size_t(s.actionCount++)] = code;
    };
    // Has to be cleared before the first add, which reads it to choose between the two names of
    // code 4.
    s.thirdDiscard = false;
    if (entry != 0 && kind == kKindItemStack) {
        const ItemStackEntry& stack = g_Inventory.misc[size_t(entry - 1)];
        const bool key = stack.definition >= kKeyItemFirst;
        const int32_t action = key ? 0 : ItemMenuAction(stack.definition);
        // The row stays visible but barred for key items, while the menu restricts actions, or
        // when the usability check of the item's action has bit 1 set.
        add(1, key || (g_MenuDrive.availability & 7) != 0 || (GetActionUsability(0, action) & 2) != 0);
        add(3, false);
        if (stack.count >= 2) add(4, false);
        if (key) {
            s.thirdDiscard = true;
            add(4, false);
            // The row is added as code 4 to take that row's help and the alternative name, then
            // its code becomes 6 so that the discard runs in mode 2.
            s.actionCodes[size_t(s.actionCount - 1)] = 6;
        }
    } else if (entry != 0) {
        // Blades, grips and gems get this row, barred when neither a weapon nor a shield holds the
        // part.
        if (kind == kKindBlade || kind == kKindGrip || kind == kKindGem) add(2, GetAttachedWeaponSlot(kind, entry) == 0 && GetAttachedShieldSlot(kind, entry) == 0);
        add(3, false);
    }
    add(5, false);
    OpenMenuItemList(s.actionCount, kActionListNumber, entries, values);
    s.step = 9;
}

// The weapon or shield that holds a part: the kind byte and the remembered position
// move onto it.
void GoToHolder() {
    // A weapon is looked for first, then a shield; a part that is attached to neither leaves
    // everything as it was.
    InventoryListState& s = g_InventoryList;
    const int32_t kind = CurrentKind();
    const int32_t entry = EntryAt(kind, s.firstRow);
    int32_t holderKind = kKindWeapon, holder = GetAttachedWeaponSlot(kind, entry);
    if (holder == 0) holderKind = kKindShield, holder = GetAttachedShieldSlot(kind, entry);
    if (holder == 0) return;
    const std::span<uint8_t> order = ContainerOrderList(holderKind);
    int32_t position = 0;
    for (size_t r = 0; r < order.size(); ++r)
        if (order[r] == holder) position = int32_t(r);
    s.kind = uint8_t((s.kind & ~7) | (holderKind + 1));
    const uint8_t listNumber = uint8_t((kKindListCode + uint32_t(holderKind + 1)) & 0xFF);
    // The position is split into a window row of at most 7 and a scroll offset: position 10
    // becomes 7 and 3, position 4 becomes 4 and 0. OpenCurrentList opens the holder's list next,
    // at step 1.
    g_MenuCursorMemory.pairs[listNumber] = {uint8_t(std::min(position, 7)), uint8_t(std::max(position - 7, 0))};
}

// Returns 0 while the list stays open, -1 to go back and -2 to close the menu. The kind page's two
// rows answer 1 and 2, so 3 is free to mean that chosenItem and chosenAction are set.
int32_t StepInventoryList() {
    InventoryListState& s = g_InventoryList;
    switch (s.step) {
    case 0:
    case 1:
        OpenCurrentList();
        return 0;
    case 2: {
        if (SwitchKind()) return 0;
        if (s.empty != 0) {
            if (Pressed(kPadTriangle)) return -2;
            if (Pressed(kPadCross)) return -1;
            if (Pressed(kPadCircle | kPadSquare)) PlaySystemSfx7();
            return 0;
        }
        const int32_t kind = CurrentKind();
        const int32_t kindByte = s.kind & 7;  // 1..6: weapons to gems have details
        SetItemDetailFlags(kindByte >= 1 && kindByte <= 6 && (g_MenuDrive.availability & 7) == 0 ? 2 : 1);
        const int32_t r = PollMenuListChoice();
        if (r == kListOpen) {
            if (Pressed(kPadSquare)) {
                const int32_t row = GetMenuListSelection();
                // Stacks and the kind page have no detail view, and the windows must have settled
                // before one opens.
                if (kind >= 0 && kind <= 5 && AreMenuWindowsIdle() && (g_MenuDrive.availability & 7) == 0) {
                    PlaySystemSfx5();
                    const int32_t window = 20 + (row - g_MenuList.top);
                    // Packs the kind in the low 4 bits, the 1-based row from bit 4 and the row's
                    // window from bit 12. Kind 2 and row 4 in an unscrolled list give window 24
                    // and the request 2 + 80 + 98304 = 98386.
                    RunItemDetailSubScreen(uint32_t(kind) | uint32_t(row + 1) << 4 | uint32_t(window) << 12);
                    s.step = 7;
                } else {
                    PlaySystemSfx7();
                }
            }
            return 0;
        }
        // The kind page answers its row + 1; a cancel -1, a close -2.
        if (kind < 0 || r < 0) return r + 1;
        // The first choice is only remembered, and the same rows open again for a second one.
        // Choosing the same row then opens its actions, and another row moves the entry there.
        s.firstRow = r;
        OpenMoveTargetList();
        s.step = 6;
        return 0;
    }
    case 3:
        if (AreMenuWindowsIdle() && !Held(kPadLeft | kPadRight | kPadL1 | kPadR1)) s.step = 1;
        return 0;
    case 4:
        ClosePopups();
        s.step = 5;
        return 0;
    case 5:
        if (AreMenuWindowsIdle()) s.step = 1;
        return 0;
    case 6: {
        const int32_t r = PollMenuListChoice();
        if (r == kListOpen) return 0;
        if (r == kListClose) return -2;
        if (r == kListCancel) {
            s.step = 0;
            return 0;
        }
        if (r == s.firstRow) {
            s.step = 8;
            return 0;
        }
        // Afterwards steps 4 and 5 close the popups and wait for the windows; the list is then
        // rebuilt, which also closes the gap a joined stack leaves.
        MoveInventoryListEntry(CurrentKind(), s.firstRow, r);
        CloseOtherMenuWindows(3);
        s.step = 4;
        return 0;
    }
    case 7: {
        const int32_t r = RunItemDetailSubScreen(0);
        if (r == 0) return 0;
        if (r == -2) return -2;
        SetItemDetailFlags(1);
        s.step = 1;
        return 0;
    }
    case 8:
        BuildActionList();
        return 0;
    case 9: {
        UpdateMenuItemList();
        const int32_t r = PollMenuItemListChoice();
        if (r == kListOpen) return 0;
        if (r == kListClose) return -2;
        // A cancel is negative as well, so it lands here and the list opens again.
        if (r < 0 || r >= s.actionCount) {
            s.step = 0;
            return 0;
        }
        const int32_t code = s.actionCodes[size_t(r)];
        const int32_t kind = CurrentKind();
        const int32_t entry = EntryAt(kind, s.firstRow);
        switch (code) {
        case 1: {
            CloseOtherMenuWindows(40);
            const ItemStackEntry& stack = g_Inventory.misc[size_t(std::max(entry - 1, 0))];
            // Stored before returning, because the answer 3 itself does not say which item was
            // chosen.
            s.chosenItem = stack.definition;
            s.chosenAction = ItemMenuAction(stack.definition);
            return 3;
        }
        case 2:
            GoToHolder();
            s.step = 1;
            return 0;
        case 3:
        case 4:
        case 6: {
            const bool counted = code == 4 && kind == kKindItemStack;
            const int32_t mode = code == 6 ? 2 : counted ? 1 : 0;
            // Mode from bit 16, kind from bit 8 and the entry number in the low byte: a counted
            // discard of stack 5 is 65536 + 1536 + 5 = 67077. A nonzero request starts the dialog,
            // and the zero passed at step 11 polls it.
            RunInventoryDiscard(mode << 16 | kind << 8 | entry);
            s.step = 11;
            return 0;
        }
        default:
            // The kind is sent plus 1 because 0 is the call that polls.
            RunInventorySortMenu(kind + 1);
            s.step = 12;
            return 0;
        }
    }
    case 11:
    case 12: {
        // Both dialogs share one ending: -2 is passed up to close the menu, and any other nonzero
        // answer, done or cancelled, leads back to a rebuilt list.
        const int32_t r = s.step == 11 ? RunInventoryDiscard(0) : RunInventorySortMenu(0);
        if (r == 0) return 0;
        ClosePopups();
        CloseOtherMenuWindows(3);
        if (r == -2) return -2;
        s.step = 5;
        return 0;
    }
    default:
        s.step = 1;
        return 0;
    }
}

}  // namespace

// A nonzero argument starts the screen and 0 runs one frame of it. With bit 0 set and cursor
// memory off, the start goes back to the kind page and forgets the positions; other starts keep
// the kind last shown.
int32_t RunInventoryListScreenVariant(int32_t a) {
    InventoryListState& s = g_InventoryList;
    if (a != 0) {
        ClosePopups();
        SetItemDetailFlags(1);
        if ((a & 1) != 0 && g_OptionSettings.cursorMemory == 0) {
            s.kind = 0;
            s.positions = {};
            s.forgetful = 1;
        }
        s.step = 1;
        return 0;
    }
    const int32_t r = StepInventoryList();
    // Once an answer is given the step returns to 0, so a later call with 0 opens the current list
    // anew.
    if (r != 0) s.step = 0;
    return r;
}

// Exchanges two display positions, or joins them when both are stacks of the same item. Positions
// outside the list, equal ones and empty ones change nothing.
void MoveInventoryListEntry(int32_t kind, int32_t from, int32_t to) {
    const std::span<uint8_t> order = ContainerOrderList(kind);
    if (from < 0 || to < 0 || size_t(from) >= order.size() || size_t(to) >= order.size() || from == to) return;
    const int32_t a = EntryAt(kind, from), b = EntryAt(kind, to);
    if (a == 0 || b == 0) return;
    if (kind == kKindItemStack) {
        ItemStackEntry& moved = g_Inventory.misc[size_t(a - 1)];
        ItemStackEntry& target = g_Inventory.misc[size_t(b - 1)];
        if (moved.definition == target.definition) {
            // The joined stack stays at the first choice. If the sum fits, the target entry is
            // removed; if not, the first is filled to the limit and the target keeps the
            // remainder. The counts are limited before adding, so that remainder cannot exceed a
            // full stack.
            const int32_t sum = std::min<int32_t>(moved.count, kMaxStackCount) + std::min<int32_t>(target.count, kMaxStackCount);
            if (sum <= kMaxStackCount) {
                moved.count = uint8_t(sum);
                RemoveInventoryEntry(kind, b);
            } else {
                moved.count = uint8_t(kMaxStackCount);
                target.count = uint8_t(sum - kMaxStackCount);
            }
            return;
        }
    }
    // Only the entry numbers trade places. The items keep their slots, so the slot numbers by
    // which parts refer to weapons and shields stay right.
    std::swap(order[size_t(from)], order[size_t(to)]);
}

// Called with the kind plus 1 to open the menu and with 0 to poll it. Returns 0 while open, -2 on
// a close and 1 otherwise, whether a key was chosen or the menu cancelled.
int32_t RunInventorySortMenu(int32_t start) {
    InventoryListState& s = g_InventoryList;
    if (start != 0) {
        s.sortKind = std::clamp(start - 1, 0, 6);
        s.sortStep = 0;
        const std::span<const uint8_t> keys = InventorySortKeys(s.sortKind);
        std::vector<MenuListEntry> entries;
        std::vector<uint32_t> values(keys.size(), 0);
        for (uint8_t k : keys) entries.push_back({ItemTableText(kSortKeyTextFirst + 2u * k), ItemTableText(kSortKeyTextFirst + 2u * k + 1)});
        OpenMenuItemList(int32_t(keys.size()), kSortListNumber, entries, values);
        return 0;
    }
    UpdateMenuItemList();
    const int32_t r = PollMenuItemListChoice();
    if (r == kListOpen) return 0;
    if (r == kListClose) return -2;
    const std::span<const uint8_t> keys = InventorySortKeys(s.sortKind);
    if (r >= 0 && size_t(r) < keys.size()) {
        PlaySystemSfx5();
        SortInventoryKind(s.sortKind, keys[size_t(r)]);
    }
    return 1;
}

// A nonzero request starts the dialog; after that, 0 runs one frame. Mode 1 asks for a count
// before the yes/no question and the other modes go straight to it. Returns 0 while open, -2 on a
// close and 1 when finished or given up.
int32_t RunInventoryDiscard(int32_t request) {
    InventoryListState& s = g_InventoryList;
    if (request != 0) {
        s.discardMode = (request >> 16) & 3;
        s.discardKind = std::clamp((request >> 8) & 0xFF, 0, 6);
        s.discardSlot = request & 0xFF;
        s.discardDigit = 0;
        s.discardTotal = 0;
        if (s.discardKind == kKindItemStack && s.discardSlot >= 1 && s.discardSlot <= static_cast<int32_t>(Inventory::kMisc))
            s.discardTotal = std::min<int32_t>(g_Inventory.misc[size_t(s.discardSlot - 1)].count, kMaxStackCount);
        // The count starts at the whole stack. For kinds without a count both numbers stay 0, and
        // the entry is removed as a whole.
        s.discardCount = s.discardTotal;
        s.discardStep = s.discardMode == 1 ? 1 : 2;
        if (s.discardMode == 1) ShowQuantityWindow(s.discardCount, s.discardTotal, 0, true);
        return 0;
    }
    const auto confirm = [&]() {
        const std::array<MenuListEntry, 2> entries{MenuListEntry{ItemTableText(kDiscardYesText), {}},
                                                   MenuListEntry{ItemTableText(kDiscardNoText), {}}};
        const std::array<uint32_t, 2> values{0, 0};
        // The question depends on the mode: texts 554, 555 and 556 for modes 0, 1 and 2.
        ShowMenuHelpText(ItemTableText(kDiscardQuestionFirst + uint32_t(s.discardMode)));
        OpenMenuItemList(2, kConfirmListNumber, entries, values);
        s.discardStep = 3;
    };
    switch (s.discardStep) {
    case 1: {
        // The count: Up/Down change the digit under the cursor within 0..total.
        const int32_t step = s.digitSteps[size_t(std::clamp(s.discardDigit, 0, 2))];
        // Digit 0 is the ones, so Left moves to a larger step. The limits apply to the whole
        // number and not to one digit: 95 of 99 plus a step of 10 becomes 99, and 95 minus 100
        // becomes 0.
        if (Repeated(kPadUp)) s.discardCount = std::min(s.discardCount + step, s.discardTotal);
        if (Repeated(kPadDown)) s.discardCount = std::max(s.discardCount - step, 0);
        if (Repeated(kPadLeft)) s.discardDigit = std::min(s.discardDigit + 1, 2);
        if (Repeated(kPadRight)) s.discardDigit = std::max(s.discardDigit - 1, 0);
        ShowQuantityWindow(s.discardCount, s.discardTotal, s.discardDigit, false);
        if (Pressed(kPadCross | kPadTriangle)) {
            PlaySystemSfx6();
            return 1;
        }
        if (Pressed(kPadCircle)) {
            // A count of 0 is refused and the window stays open, so the question is not asked for
            // nothing.
            if (s.discardCount == 0) {
                PlaySystemSfx7();
                return 0;
            }
            PlaySystemSfx5();
            confirm();
        }
        return 0;
    }
    case 2:
        confirm();
        return 0;
    default: {
        UpdateMenuItemList();
        const int32_t r = PollMenuItemListChoice();
        if (r == kListOpen) return 0;
        if (r == kListClose) return -2;
        // Row 0 is the yes row; the no row and a cancel both end the dialog without a change.
        if (r != 0) return 1;
        PlaySfx(126, 28);
        const int32_t kind = s.discardKind, slot = s.discardSlot;
        if (slot < 1 || slot > ContainerCapacity(kind)) return 1;
        // Part of a stack only lowers its count: 3 out of 10 leaves 7. Discarding all of it goes
        // through the removal, so that no stack with a count of 0 stays in the list.
        if (s.discardMode == 1 && kind == kKindItemStack && s.discardCount < s.discardTotal) {
            g_Inventory.misc[size_t(slot - 1)].count = uint8_t(s.discardTotal - s.discardCount);
        } else {
            RemoveInventoryEntry(kind, slot);
        }
        return 1;
    }
    }
}

std::span<const uint8_t> InventorySortKeys(int32_t kind) { return SortKeyRows(kind); }

void SortInventoryKind(int32_t kind, int32_t key) {
    if (kind < 0 || kind >= kKindCount) return;
    SortDisplayList(kind, key);
}
void SortInventoryWeapons(int32_t key) { SortDisplayList(kKindWeapon, key); }
void SortInventoryShields(int32_t key) { SortDisplayList(kKindShield, key); }
void SortInventoryItems(int32_t key) { SortDisplayList(kKindItemStack, key); }

// Gives the 1-based weapon slot that holds a blade, grip or gem, or 0. A gem has one field for
// both weapons and shields, so a number outside the weapon range is taken as not held by a weapon.
int32_t GetAttachedWeaponSlot(int32_t kind, int32_t slot) {
    if (slot < 1 || slot > ContainerCapacity(kind)) return 0;
    int32_t weapon = 0;
    switch (kind) {
    case kKindBlade: weapon = g_Inventory.blades[size_t(slot - 1)].assembledWeaponSlot; break;
    case kKindGrip: weapon = g_Inventory.grips[size_t(slot - 1)].assembledWeaponSlot; break;
    case kKindGem: weapon = g_Inventory.gems[size_t(slot - 1)].equippedItemSlot; break;
    default: return 0;
    }
    return weapon >= 1 && weapon <= static_cast<int32_t>(Inventory::kWeapons) ? weapon : 0;
}

int32_t GetAttachedShieldSlot(int32_t kind, int32_t slot) {
    if (kind != kKindGem || slot < 1 || slot > ContainerCapacity(kind)) return 0;
    const int32_t parent = g_Inventory.gems[size_t(slot - 1)].equippedItemSlot;
    // Shields are numbered from 129 in a gem's holder field, so 130 means shield 2.
    return parent > 128 && parent <= 128 + int32_t(Inventory::kShields) ? parent - 128 : 0;
}

void ResetInventoryDiscard() {
    std::memcpy(g_InventoryList.discardTemplate.data(), kDiscardTemplate, sizeof(kDiscardTemplate));
    // Steps for ones, tens and hundreds, indexed by discardDigit. Left at zero, Up and Down would
    // not change the count.
    g_InventoryList.digitSteps = {1, 10, 100};
}

void ResetInventoryListState() {
    g_InventoryList = {};
    g_InventoryListTexts = {};
    // Must come after the clearing above, which also wipes the digit steps and the template.
    ResetInventoryDiscard();
}

}  // namespace OV::Game
