/*
 * Runs three polled screens as step machines over one shared record: a call with a non-zero begin
 * clears it, and each later call handles one frame and returns 0 while the screen goes on.
 * Dismantling and gem setting both pick a kind and then a piece through StepPieceChoice, while
 * assembling starts straight on its part rows. Choices build up in the record as 1-based entry
 * numbers, 0 meaning none, and the inventory is written only at the final confirmation. Those
 * writes keep two sides in step: a weapon or shield names its parts, and each part names what it
 * is mounted in.
 */
#include "game/menu/Workshop.h"

#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/combat/EquipParts.h"
#include "game/combat/Inventory.h"
#include "game/combat/ItemTexts.h"
#include "game/menu/EquipmentPanels.h"
#include "game/menu/MenuHelpers.h"
#include "game/menu/NameEntry.h"
#include "game/menu/WorkshopCommon.h"
#include "game/sound/SfxVoiceGroups.h"
#include "game/ui/GameText.h"
#include "game/ui/MenuDrawing.h"
#include "game/ui/MenuLists.h"
#include "game/ui/MenuWindows.h"

#include <algorithm>
#include <vector>

// The screens that work on one weapon or shield's parts: assembling a weapon, setting
// gems, and taking a weapon or a shield apart.

namespace OV::Game {

using namespace WorkshopCommon;

namespace {

using Audio::PlaySystemSfx6;
using Audio::PlaySystemSfx7;

// The steps of dismantling and gem setting: the two-row kind list (opened once the windows
// rest), the chosen kind's pieces, then dismantling's prompt or gem setting's slots and
// their gem list.
enum PieceStep : int32_t { kPieceOpenKinds, kPieceKinds, kPieceList, kPieceAnswers, kPieceSlots = 3, kPieceGemList };
// The steps of assembling: the part rows, a part's list, the prompt.
enum AssembleStep : int32_t { kAssembleRows, kAssemblePartList, kAssembleAnswers };

// The working state of whichever screen is running. The meaning of step depends on that screen: 3
// is the prompt for dismantling but the slot rows for gem setting. Gem setting keeps its gems in
// parts[0] to parts[2], while assembling has them from parts[2] on. The cursor's row indexes parts
// directly in both.
struct PieceScreen {
    int32_t step = 0, kind = 0, piece = 0;
    std::array<uint8_t, 5> parts{};  // assembling: blade, grip, up to three gems
    int32_t row = 0;
};
// One record serves all three screens, so a screen has to be begun with a non-zero begin before it
// is polled, or it would carry on from another screen's step and parts.
PieceScreen g_Piece{};

// The two-row list (weapons, shields) of the gem setting and dismantling screens.
void OpenPieceKindList(uint32_t code) {
    // Both rows are always listed. A kind with no carried entry is restricted and gets a reason
    // text, while the other row keeps an empty one.
    std::array<MenuListEntry, 2> rows{};
    std::array<uint32_t, 2> values{};
    const int32_t kinds[2] = {kKindWeapon, kKindShield};
    for (size_t r = 0; r < 2; ++r) {
        const bool none = CarriedEntries(kinds[r]).empty();
        rows[r] = {g_WorkshopTexts.pieceKinds[r], none ? g_WorkshopTexts.pieceKindReasons[r] : MenuTextSpan{}};
        values[r] = none ? kRowRestricted : 0;
    }
    OpenMenuList(2, code, rows, values);
}

// The first steps of dismantling and gem setting: the two-row kind list (list code
// kindList), then the chosen kind's pieces (list pieceList). True once a piece is chosen
// (in g_Piece.piece); until then `result` is what the screen answers (0 while choosing).
bool StepPieceChoice(uint32_t kindList, int32_t pieceList, int32_t& result) {
    PieceScreen& p = g_Piece;
    result = 0;
    switch (p.step) {
    case kPieceOpenKinds:
        if (AdvanceWhenMenuWindowsIdle(p.step, kPieceKinds)) OpenPieceKindList(kindList);
        return false;
    case kPieceKinds: {
        const int32_t r = PollMenuListChoice();
        // The open and close codes are tested before the general r < 0 case, so that what is left
        // below zero is a plain step back, answered with 2.
        if (r == kListOpen) return false;
        if (r == kListClose) result = kLeaveMenu;
        else if (r < 0) result = 2;
        else {
            p.kind = r == 0 ? kKindWeapon : kKindShield;
            OpenEntryList(p.kind, pieceList, CarriedEntries(p.kind));
            p.step = kPieceList;
        }
        return false;
    }
    // Handles kPieceList. The chosen row is only a position in the list, so it is checked against
    // g_ListedEntries and turned into an entry number there. On true the step is left unchanged,
    // and the calling screen must set the next one.
    default: {
        UpdateMenuItemList();
        const int32_t r = PollMenuItemListChoice();
        if (r == kListOpen) return false;
        if (r == kListClose) {
            result = kLeaveMenu;
            return false;
        }
        if (r < 0 || size_t(r) >= g_ListedEntries.size()) {
            p.step = kPieceOpenKinds;  // back to the two-row list
            return false;
        }
        p.piece = g_ListedEntries[size_t(r)];
        return true;
    }
    }
}

// The name of a carried entry of a kind (1-based; empty for none or out of range).
std::span<const uint8_t> CarriedName(int32_t kind, int32_t entry) {
    // The range check comes before the subtraction because 0 stands for an empty place: entry 1
    // reads element 0, and entry 0 must never reach the arrays.
    if (entry < 1 || entry > ContainerCapacity(kind)) return {};
    const size_t i = size_t(entry - 1);
    switch (kind) {
    case kKindWeapon: return ComposeWeaponEntryText(g_Inventory.weapons[i]);
    case kKindBlade: return ItemNameText(g_Inventory.blades[i].definition);
    case kKindGrip: return ItemNameText(g_Inventory.grips[i].definition);
    case kKindShield: return ComposeShieldEntryText(g_Inventory.shields[i]);
    case kKindGem: return ItemNameText(g_Inventory.gems[i].definition);
    default: return {};
    }
}

// The piece screens' part rows: windows 11.. at x 155 from y 34, one per row, an empty
// place greyed, the cursor's row selected; the windows past the last row slide out.
constexpr int32_t kPartRowWindow = 11, kPartRowCount = 5;
// Meant to be called every frame or with empty spans. The shorter span sets the row count, capped
// at five. With three gem rows, windows 11 to 13 are set up at y 34, 50 and 66, and windows 14 and
// 15 are closed if still in use. A cursor of -1 selects no row.
void ShowPartRows(std::span<const int32_t> kinds, std::span<const uint8_t> entries, int32_t cursor) {
    const int32_t rows = int32_t(std::min({kinds.size(), entries.size(), size_t(kPartRowCount)}));
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t kind = kinds[size_t(r)], entry = entries[size_t(r)];
        if (MenuWindow* w = SetupMenuWindow(kPartRowWindow + r, 155, 34 + 16 * r, 165, 0, CarriedName(kind, entry))) {
            w->restricted = entry >= 1 && entry <= ContainerCapacity(kind) ? 0 : 1;
            w->selected = r == cursor ? 1 : 0;
        }
    }
    for (int32_t r = rows; r < kPartRowCount; ++r) {
        const MenuWindow* w = GetMenuWindow(kPartRowWindow + r);
        if (w != nullptr && w->state != kWindowFree) CloseMenuWindow(kPartRowWindow + r);
    }
}

// With empty spans no row is set up, so the closing loop runs over all five windows.
void HidePartRows() { ShowPartRows({}, {}, -1); }

// The chosen weapon or shield in the comparison panel (slides in).
void ShowPieceInPanel(int32_t kind, int32_t piece) {
    // The panel is pointed at the inventory's containers before the piece's stats are loaded by
    // its entry number.
    SetPanelContainers(InventoryPanelContainers());
    if (kind == kKindWeapon) LoadWeaponStats(piece);
    else LoadShieldStats(piece);
    DrawEquipmentComparison(1);
}

// A piece's parts as rows: a weapon's blade, grip and gems, a shield's gems.
void ShowPieceParts(int32_t kind, int32_t piece, int32_t cursor) {
    // An out-of-range piece leaves the rows as they are. Slots holding 0 are still passed on, so
    // that empty places show as greyed rows.
    if (piece < 1 || piece > ContainerCapacity(kind)) return;
    if (kind == kKindWeapon) {
        const WeaponEntry& w = g_Inventory.weapons[size_t(piece - 1)];
        const int32_t kinds[5] = {kKindBlade, kKindGrip, kKindGem, kKindGem, kKindGem};
        const uint8_t entries[5] = {w.bladeSlot, w.gripSlot, w.gemSlots[0], w.gemSlots[1], w.gemSlots[2]};
        ShowPartRows(kinds, entries, cursor);
    } else {
        const ShieldEntry& sh = g_Inventory.shields[size_t(piece - 1)];
        const int32_t kinds[3] = {kKindGem, kKindGem, kKindGem};
        const uint8_t entries[3] = {sh.gemSlots[0], sh.gemSlots[1], sh.gemSlots[2]};
        ShowPartRows(kinds, entries, cursor);
    }
}
// Only the gems come out of a shield, and nothing here empties its own entry. The shield is
// unequipped first, so its gems are not pulled from a piece the player still wears.
void TakeShieldApart(int32_t shield) {
    if (shield < 1 || shield > int32_t(Inventory::kShields)) return;
    UnequipPiece(kKindShield, shield);
    FreeShieldGems(g_Inventory.shields[size_t(shield - 1)]);
}
}  // namespace

int32_t RunDismantleScreen(int32_t begin) {
    PieceScreen& d = g_Piece;
    if (begin != 0) {
        d = {};
        return 0;
    }
    switch (d.step) {
    case kPieceOpenKinds:
    case kPieceKinds:
    case kPieceList: {
        int32_t result = 0;
        // StepPieceChoice returns false on every frame until a piece is chosen, and its result is
        // then this screen's answer. Below this line d.kind and d.piece are set, and the code runs
        // once per choice.
        if (!StepPieceChoice(569, 45, result)) return result;
        ShowPieceParts(d.kind, d.piece, -1);
        ShowPieceInPanel(d.kind, d.piece);
        const bool equipped = d.kind == kKindWeapon ? g_Inventory.weapons[size_t(d.piece - 1)].equipped != 0
                                                    : g_Inventory.shields[size_t(d.piece - 1)].equipped != 0;
        OpenAnswers(equipped ? g_WorkshopTexts.dismantleEquippedQuestion : g_WorkshopTexts.dismantleQuestion);
        d.step = kPieceAnswers;
        return 0;
    }
    default: {
        const Answer answer = PollAnswers();
        if (answer == Answer::Choosing) return 0;
        if (answer == Answer::Leave) return kLeaveMenu;
        // Back and Commit both put away the rows and the panel, whereas Leave has already
        // returned. Back must also reopen the piece list, since the kPieceList step only polls a
        // list that is already there.
        HidePartRows();
        DrawEquipmentComparison(2);
        if (answer == Answer::Back) {
            OpenEntryList(d.kind, 45, CarriedEntries(d.kind));
            d.step = kPieceList;
            return 0;
        }
        Audio::PlaySfx(126, 25);
        if (d.kind == kKindWeapon) TakeWeaponApart(d.piece);
        else TakeShieldApart(d.piece);
        CloseOtherMenuWindows(40);
        return -1;
    }
    }
}

int32_t RunAssembleScreen(int32_t begin) {
    PieceScreen& a = g_Piece;
    if (begin != 0) {
        a = {};
        return 0;
    }
    // A blade is free when its assembledWeaponSlot is 0. Entry numbers start at 1, hence e - 1 for
    // the array. The grips below follow the same rule.
    const auto freeBlades = [] {
        std::vector<uint8_t> out;
        for (uint8_t e : CarriedEntries(kKindBlade))
            if (g_Inventory.blades[e - 1u].assembledWeaponSlot == 0) out.push_back(e);
        return out;
    };
    const auto freeGrips = [] {
        std::vector<uint8_t> out;
        for (uint8_t e : CarriedEntries(kKindGrip))
            if (g_Inventory.grips[e - 1u].assembledWeaponSlot == 0) out.push_back(e);
        return out;
    };
    switch (a.step) {
    case kAssembleRows: {
        // The rows: blade, grip and the grip's gem slots.
        if (Pressed(kPadTriangle)) return kLeaveMenu;
        if (Pressed(kPadCross)) {
            PlaySystemSfx6();
            HidePartRows();
            return 2;
        }
        // The number of gem rows follows the chosen grip and is capped at the three gem places in
        // parts. Without a grip only the blade and grip rows exist; a grip with a capacity of 2
        // gives four rows.
        const int32_t gems = a.parts[1] != 0 ? std::min<int32_t>(g_Inventory.grips[a.parts[1] - 1u].gemCapacity, 3) : 0;
        const int32_t rows = 2 + gems;
        if ((g_Pads.repeat & (kPadUp | kPadDown)) != 0) {
            // Moving up adds rows - 1 rather than subtracting 1, which keeps the value from going
            // negative before the modulo. With four rows, up from row 0 gives (0 + 3) % 4 = 3. Up
            // wins if both directions are held.
            a.row = (a.row + ((g_Pads.repeat & kPadUp) != 0 ? rows - 1 : 1)) % rows;
            Audio::PlaySystemSfx4();
        }
        {
            const int32_t kinds[5] = {kKindBlade, kKindGrip, kKindGem, kKindGem, kKindGem};
            ShowPartRows(std::span(kinds, size_t(rows)), std::span(a.parts.data(), size_t(rows)), a.row);
        }
        if (Pressed(kPadStart)) {
            // A blade and a grip are both required before the prompt opens, and the commit step
            // relies on this when it indexes the arrays with parts minus 1. Gems are optional.
            if (a.parts[0] == 0 || a.parts[1] == 0) {
                PlaySystemSfx7();
                return 0;
            }
            OpenAnswers(g_WorkshopTexts.assembleQuestion);
            a.step = kAssembleAnswers;
            return 0;
        }
        if (Pressed(kPadCircle)) {
            std::vector<uint8_t> list;
            if (a.row == 0) list = freeBlades();
            else if (a.row == 1) list = freeGrips();
            else
                for (uint8_t e : CarriedEntries(kKindGem))
                    if (g_Inventory.gems[e - 1u].equippedItemSlot == 0) list.push_back(e);
            OpenEntryList(a.row == 0 ? kKindBlade : a.row == 1 ? kKindGrip : kKindGem, 46, list);
            // A blade the chosen grip does not take, or a grip that does not take the blade, is disabled.
            if (a.row <= 1 && g_MenuItemList.rows != nullptr)
                for (size_t i = 0; i < list.size(); ++i) {
                    // Pairs the listed candidate with the part already chosen on the other row.
                    // While that other row is empty there is nothing to compare, so the candidate
                    // stays enabled.
                    const int32_t blade = a.row == 0 ? list[i] : a.parts[0];
                    const int32_t grip = a.row == 1 ? list[i] : a.parts[1];
                    if (blade == 0 || grip == 0) continue;
                    // The grip's category is clamped to 4 to stay within the mask table, and each
                    // mask holds one bit per blade category. A blade of category 3 is tested with
                    // 1 << 3 = 8; categories from 16 up are refused before any shift.
                    const uint32_t kind = std::min<uint32_t>(g_Inventory.grips[size_t(grip - 1)].category, 4);
                    const uint32_t category = g_Inventory.blades[size_t(blade - 1)].category;
                    if (category >= 16 || (kGripBladeMasks[kind] & (1u << category)) == 0)
                        g_MenuItemList.rows[i].value |= kRowRestricted;
                }
            a.step = kAssemblePartList;
        }
        return 0;
    }
    case kAssemblePartList: {
        UpdateMenuItemList();
        const int32_t r = PollMenuItemListChoice();
        if (r == kListOpen) return 0;
        // Set before the result is examined, so backing out of the list returns to the rows with
        // the parts unchanged.
        a.step = kAssembleRows;
        if (r == kListClose) return kLeaveMenu;
        if (r >= 0 && size_t(r) < g_ListedEntries.size()) {
            a.parts[size_t(a.row)] = g_ListedEntries[size_t(r)];
            if (a.row == 1)
                for (size_t g = 2; g < 5; ++g) a.parts[g] = 0;  // a new grip: its gem slots again
        }
        return 0;
    }
    default: {
        const Answer answer = PollAnswers();
        if (answer == Answer::Choosing) return 0;
        if (answer == Answer::Leave) return kLeaveMenu;
        if (answer == Answer::Back) {
            a.step = kAssembleRows;
            return 0;
        }
        // The result is a 0-based index, and one at or past kWeapons means no entry is free. The
        // chosen parts are kept in that case and the rows come back.
        const int32_t free = FindFreeContainerEntry(kKindWeapon, nullptr);
        if (free >= int32_t(Inventory::kWeapons)) {
            PlaySystemSfx7();
            a.step = kAssembleRows;
            return 0;
        }
        WeaponEntry& w = g_Inventory.weapons[size_t(free)];
        w = WeaponEntry{};
        // The entry's own number and the links in its parts are 1-based, while the container order
        // takes the 0-based index. With free = 4, the weapon is number 5 and 4 is appended to the
        // order.
        w.index = uint8_t(free + 1);
        w.bladeSlot = a.parts[0];
        w.gripSlot = a.parts[1];
        w.nameGlyphs[0] = kTextEnd;
        // The parts must point back at the new weapon as well. A blade or grip left at 0 would
        // still count as free and be offered for another weapon.
        g_Inventory.blades[a.parts[0] - 1u].assembledWeaponSlot = uint8_t(free + 1);
        g_Inventory.grips[a.parts[1] - 1u].assembledWeaponSlot = uint16_t(free + 1);
        for (size_t g = 0; g < 3; ++g)
            if (a.parts[2 + g] != 0) {
                w.gemSlots[g] = a.parts[2 + g];
                g_Inventory.gems[a.parts[2 + g] - 1u].equippedItemSlot = uint16_t(free + 1);
            }
        AppendContainerOrder(kKindWeapon, uint8_t(free));
        CloseOtherMenuWindows(40);
        g_MenuTextStaging[0] = 0;
        // Passes the new weapon's number on in the staging text, ahead of the hand-over to name
        // entry.
        g_MenuTextStaging[1] = uint8_t(free + 1);
        return kToNameEntry;
    }
    }
}

// Gem setting: a weapon or shield, then its gem slots; Circle on a slot picks a free
// gem (the same gem again empties the slot), Start writes the slots.
int32_t RunGemSettingScreen(int32_t begin) {
    PieceScreen& g = g_Piece;
    if (begin != 0) {
        g = {};
        return 0;
    }
    // A weapon's gem places come from its grip, a shield's from the shield itself, both capped at
    // three. A weapon without a valid grip has none. The lambda needs g.piece to be a valid entry
    // number.
    const auto slotCount = [&]() -> int32_t {
        if (g.kind == kKindWeapon) {
            const WeaponEntry& w = g_Inventory.weapons[size_t(g.piece - 1)];
            return w.gripSlot >= 1 && w.gripSlot <= Inventory::kGrips
                       ? std::min<int32_t>(g_Inventory.grips[w.gripSlot - 1u].gemCapacity, 3)
                       : 0;
        }
        return std::min<int32_t>(g_Inventory.shields[size_t(g.piece - 1)].base.gemCapacity, 3);
    };
    switch (g.step) {
    case kPieceOpenKinds:
    case kPieceKinds:
    case kPieceList: {
        int32_t result = 0;
        if (!StepPieceChoice(566, 47, result)) return result;
        const std::array<uint8_t, 4>& slots =
            g.kind == kKindWeapon ? g_Inventory.weapons[size_t(g.piece - 1)].gemSlots : g_Inventory.shields[size_t(g.piece - 1)].gemSlots;
        // Copies the slots into the record, and the edits are made on that copy. Leaving with
        // Cross or Triangle therefore changes nothing in the inventory. A number beyond the gem
        // container is read as empty.
        for (size_t k = 0; k < 3; ++k) g.parts[k] = slots[k] <= Inventory::kGems ? slots[k] : 0;
        g.row = 0;
        // The slot step is entered only with at least one slot, which also keeps the modulo in its
        // cursor movement from dividing by zero. A piece without slots goes back to a freshly
        // opened list.
        g.step = slotCount() > 0 ? kPieceSlots : kPieceList;
        if (g.step == kPieceSlots) ShowPieceInPanel(g.kind, g.piece);
        if (g.step == kPieceList) {
            PlaySystemSfx7();  // no gem slots
            OpenEntryList(g.kind, 47, CarriedEntries(g.kind));
        }
        return 0;
    }
    case kPieceSlots: {
        const int32_t slots = slotCount();
        if (Pressed(kPadTriangle)) return kLeaveMenu;
        if (Pressed(kPadCross)) {
            PlaySystemSfx6();
            HidePartRows();
            DrawEquipmentComparison(2);
            OpenEntryList(g.kind, 47, CarriedEntries(g.kind));
            g.step = kPieceList;
            return 0;
        }
        if ((g_Pads.repeat & (kPadUp | kPadDown)) != 0) {
            g.row = (g.row + ((g_Pads.repeat & kPadUp) != 0 ? slots - 1 : 1)) % slots;
            Audio::PlaySystemSfx4();
        }
        {
            const int32_t kinds[3] = {kKindGem, kKindGem, kKindGem};
            ShowPartRows(std::span(kinds, size_t(slots)), std::span(g.parts.data(), size_t(slots)), g.row);
        }
        if (Pressed(kPadCircle)) {
            std::vector<uint8_t> list;
            for (uint8_t e : CarriedEntries(kKindGem)) {
                // Gems in the working slots are listed even if the inventory still marks them as
                // mounted, because choosing such a gem again is how its slot is emptied.
                const bool chosen = std::find(g.parts.begin(), g.parts.begin() + 3, e) != g.parts.begin() + 3;
                if (g_Inventory.gems[e - 1u].equippedItemSlot == 0 || chosen) list.push_back(e);
            }
            OpenEntryList(kKindGem, 48, list);
            g.step = kPieceGemList;
            return 0;
        }
        if (!Pressed(kPadStart)) return 0;
        // Write the slots: gems taken out are mounted in nothing, gems put in in this piece.
        std::array<uint8_t, 4>& slotsOut =
            g.kind == kKindWeapon ? g_Inventory.weapons[size_t(g.piece - 1)].gemSlots : g_Inventory.shields[size_t(g.piece - 1)].gemSlots;
        // All old gems are released before any are mounted. In the other order, a gem that stays
        // in the piece would lose its link: moving gem 5 from slot 1 to slot 2 frees it here and
        // mounts it again below.
        for (uint8_t old : slotsOut)
            if (old >= 1 && old <= Inventory::kGems) g_Inventory.gems[old - 1u].equippedItemSlot = 0;
        // Weapons and shields share one number space in a gem's link, with shields offset by 128.
        // Weapon 3 is stored as 3 and shield 3 as 131.
        const uint16_t mount = uint16_t(g.piece + (g.kind == kKindShield ? 128 : 0));
        for (size_t k = 0; k < 3; ++k) {
            slotsOut[k] = k < size_t(slots) ? g.parts[k] : 0;
            if (slotsOut[k] != 0) g_Inventory.gems[slotsOut[k] - 1u].equippedItemSlot = mount;
        }
        Audio::PlaySystemSfx5();
        // A piece being worn is equipped again, and only after its slots are written, so that the
        // call is made on the entry with its new gems.
        if (g.kind == kKindWeapon && g_Inventory.weapons[size_t(g.piece - 1)].equipped != 0)
            EquipPlayerWeapon(&g_Inventory.weapons[size_t(g.piece - 1)]);
        if (g.kind == kKindShield && g_Inventory.shields[size_t(g.piece - 1)].equipped != 0)
            EquipPlayerShield(&g_Inventory.shields[size_t(g.piece - 1)]);
        CloseOtherMenuWindows(40);
        DrawEquipmentComparison(2);
        return 2;
    }
    default: {
        UpdateMenuItemList();
        const int32_t r = PollMenuItemListChoice();
        if (r == kListOpen) return 0;
        // Any end of the gem list leads back to the slots, so the step is set once, before the
        // result is told apart.
        g.step = kPieceSlots;
        if (r == kListClose) return kLeaveMenu;
        if (r < 0 || size_t(r) >= g_ListedEntries.size()) return 0;
        const uint8_t e = g_ListedEntries[size_t(r)];
        uint8_t& slot = g.parts[size_t(g.row)];
        if (slot == e) {
            slot = 0;
        } else {
            // Choosing a gem that sits in another slot moves it. With slots 5, 0, 0 and the cursor
            // on the second, choosing gem 5 gives 0, 5, 0.
            for (size_t k = 0; k < 3; ++k)
                if (g.parts[k] == e) g.parts[k] = 0;  // a gem sits in one slot only
            slot = e;
        }
        return 0;
    }
    }
}
void WorkshopCommon::ResetPieceScreen() { g_Piece = {}; }

}  // namespace OV::Game
