/*
 * Runs the workshop's row list as a step machine: the step byte picks the step, and a chosen row
 * hands the following frames to one sub-screen until that returns nonzero. Sub-screens are called
 * with 1 to begin and with 0 on later frames. The helpers in WorkshopCommon also serve the
 * combining screens: they list carried entries, unequip or take apart pieces and ask a
 * three-answer question. A list choice is an index into g_ListedEntries, so it has meaning only
 * after OpenEntryList. Leaving either restores the menu state of the screen waiting behind or
 * closes the menu.
 */
#include "game/menu/Workshop.h"

#include "game/base/OptionSettings.h"
#include "game/base/Pads.h"
#include "game/base/RoomData.h"
#include "game/combat/CombatStats.h"
#include "game/combat/EquipParts.h"
#include "game/combat/Inventory.h"
#include "game/combat/ItemTexts.h"
#include "game/field/ModelLoader.h"
#include "game/menu/MenuDrive.h"
#include "game/menu/MenuHelpers.h"
#include "game/menu/MenuServices.h"
#include "game/menu/NameEntry.h"
#include "game/menu/WorkshopCommon.h"
#include "game/ui/MenuDrawing.h"
#include "game/ui/MenuLists.h"
#include "game/ui/MenuWindows.h"

#include <algorithm>
#include <vector>

namespace OV::Game {

WorkshopTexts g_WorkshopTexts{};
WorkshopState g_Workshop{};

namespace WorkshopCommon {

bool Pressed(uint32_t mask) { return (g_Pads.pressed & mask) != 0; }

// The 1-based container entries behind the rows of the list opened last: choice r stands for
// g_ListedEntries[r]. OpenEntryList replaces it, so two such lists cannot be in use at once.
std::vector<uint8_t> g_ListedEntries;

// Entries are 1-based and must not be 0, since e - 1 indexes the container unchecked. A kind other
// than weapon, blade or shield is read as armour.
void OpenEntryList(int32_t kind, int32_t listNumber, const std::vector<uint8_t>& entries) {
    g_ListedEntries = entries;
    std::vector<MenuListEntry> rows;
    std::vector<uint32_t> values;
    for (uint8_t e : entries) {
        const size_t i = size_t(e - 1);
        MenuListEntry row{};
        switch (kind) {
        case kKindWeapon: row.name = ComposeWeaponEntryText(g_Inventory.weapons[i]); break;
        case kKindBlade: row.name = ItemNameText(g_Inventory.blades[i].definition); break;
        case kKindShield: row.name = ComposeShieldEntryText(g_Inventory.shields[i]); break;
        default: row.name = ComposeArmorEntryText(g_Inventory.armor[i]); break;
        }
        rows.push_back(row);
        values.push_back(0);
    }
    OpenMenuItemList(int32_t(rows.size()), listNumber, rows, values);
}

// Follows the container's order list rather than the slots, and drops zeros, numbers beyond the
// capacity and slots whose key is 0, so what remains can be indexed with e - 1.
std::vector<uint8_t> CarriedEntries(int32_t kind) {
    std::vector<uint8_t> out;
    for (uint8_t e : ContainerOrderList(kind))
        if (e != 0 && e <= ContainerCapacity(kind) && GetContainerEntryKey(kind, e - 1, nullptr) != 0) out.push_back(e);
    return out;
}

// Does nothing for an entry out of range or a piece that is not worn, so callers need not test
// first.
void UnequipPiece(int32_t kind, int32_t entry) {
    if (kind == kKindWeapon && entry >= 1 && entry <= int32_t(Inventory::kWeapons) &&
        g_Inventory.weapons[size_t(entry - 1)].equipped != 0) {
        ClearWeaponContainer();
        ReleaseEquipmentModel(0);
    } else if (kind == kKindShield && entry >= 1 && entry <= int32_t(Inventory::kShields) &&
               g_Inventory.shields[size_t(entry - 1)].equipped != 0) {
        ClearShieldContainer();
        ReleaseEquipmentModel(1);
    } else if (kind == kKindArmor && entry >= 1 && entry <= int32_t(Inventory::kArmor)) {
        ArmorEntry& a = g_Inventory.armor[size_t(entry - 1)];
        // limb is 1-based while EquipPlayerArmor counts from 0, so limb 3 is passed as 2. Another
        // nonzero limb, outside 1..kLimbCount, means the accessory.
        if (a.limb >= 1 && a.limb <= kLimbCount) EquipPlayerArmor(a.limb - 1, nullptr);
        else if (a.limb != 0) EquipPlayerAccessory(nullptr);
        a.limb = 0;
    }
}

// Blade, grip and gems stay in their containers and only lose their link to the weapon. Weapon 0,
// which an unmounted blade holds as its assembledWeaponSlot, returns at once.
void TakeWeaponApart(int32_t weapon) {
    if (weapon < 1 || weapon > int32_t(Inventory::kWeapons)) return;
    UnequipPiece(kKindWeapon, weapon);
    WeaponEntry& w = g_Inventory.weapons[size_t(weapon - 1)];
    if (w.bladeSlot >= 1 && w.bladeSlot <= Inventory::kBlades) g_Inventory.blades[w.bladeSlot - 1u].assembledWeaponSlot = 0;
    if (w.gripSlot >= 1 && w.gripSlot <= Inventory::kGrips) g_Inventory.grips[w.gripSlot - 1u].assembledWeaponSlot = 0;
    for (uint8_t g : w.gemSlots)
        if (g >= 1 && g <= Inventory::kGems) g_Inventory.gems[g - 1u].equippedItemSlot = 0;
    // Cleared only now, because the part numbers above were read from this entry. The entry's own
    // number is then written back.
    w = WeaponEntry{};
    w.index = uint8_t(weapon);
    CompactInventoryContainer(kKindWeapon);
}

// Cuts the link from both ends. A slot number outside 1..kGems is zeroed without touching a gem.
void FreeShieldGems(ShieldEntry& s) {
    for (uint8_t& g : s.gemSlots) {
        if (g >= 1 && g <= Inventory::kGems) g_Inventory.gems[g - 1u].equippedItemSlot = 0;
        g = 0;
    }
}

// Opens its list without OpenEntryList, so g_ListedEntries still describes the list shown before.
// PollAnswers must then be called each frame.
void OpenAnswers(MenuTextSpan question) {
    std::array<MenuListEntry, 3> answers{};
    for (size_t k = 0; k < 3; ++k) answers[k] = {g_WorkshopTexts.confirmAnswers[k], {}};
    const std::array<uint32_t, 3> values{};
    ShowMenuHelpText(question);
    OpenMenuItemList(3, 43, answers, values);
}

// Row 0 commits; row 2 or closing the list leaves the menu; row 1 and every other result go back.
Answer PollAnswers() {
    UpdateMenuItemList();
    const int32_t r = PollMenuItemListChoice();
    if (r == kListOpen) return Answer::Choosing;
    if (r == kListClose || r == 2) return Answer::Leave;
    return r == 0 ? Answer::Commit : Answer::Back;
}

}  // namespace WorkshopCommon

namespace {

using namespace WorkshopCommon;

// The workshop list's steps (the step byte the menu drive keeps).
enum WorkshopStep : uint8_t {
    kWorkshopOpen = 0,         // the first opening: the list's cursor memory is off
    kWorkshopReopen = 1,       // the title window again
    kWorkshopBuildList = 2,    // once the windows rest
    kWorkshopList = 3,
    kWorkshopSubScreen = 4,    // 4..9: the sub-screen of row 0..5
    kWorkshopBackToList = 10,
    kWorkshopLeaveMenu = 11,
};
// The list's rows, in the order of its sub-screens.
constexpr int32_t kAssembleRow = 0, kGemRow = 1, kDismantleRow = 2, kRenameRow = 3, kRepairRow = 4, kCombineRow = 5;

constexpr uint32_t kWorkshopListCode = 309;
constexpr int32_t kRenameListNumber = 42;
constexpr int32_t kNameEntryState = 8;

void CloseAll() {
    CloseOtherMenuWindows(40);
    CloseMenuHelpWindow();
}

}  // namespace

// Returns 0 while the list is open, kLeaveMenu to close the menu, 2 to go back to the workshop
// list, and kToNameEntry once a weapon is chosen.
int32_t RunRenameScreen(int32_t begin) {
    if (begin != 0) {
        OpenEntryList(kKindWeapon, kRenameListNumber, CarriedEntries(kKindWeapon));
        return 0;
    }
    UpdateMenuItemList();
    const int32_t r = PollMenuItemListChoice();
    if (r == kListOpen) return 0;
    if (r == kListClose) return kLeaveMenu;
    if (r < 0 || size_t(r) >= g_ListedEntries.size()) return 2;
    // The choice is left in the staging bytes for the menu state that follows: byte 1 is the
    // 1-based weapon entry.
    g_MenuTextStaging[0] = 1;
    g_MenuTextStaging[1] = g_ListedEntries[size_t(r)];
    return kToNameEntry;
}

namespace {

// Whether a screen opened the workshop and waits behind it (the status screen waits at
// its step 8): the saved state names a screen whose step byte is not 0. Opened directly,
// nothing waits, and the saved state is whatever an earlier screen left there.
bool OpenedFromAScreen() {
    // Only the low six bits name the state, so 0x48 is read as 8. State 13 is the workshop itself
    // and does not count as a screen behind it.
    const int32_t saved = g_MenuDrive.savedState & 63;
    return saved != 0 && saved != 13 && saved < kMenuClosing && g_MenuDrive.steps[size_t(saved & 15)] != 0;
}

// Leaves the workshop: back to the screen that opened it with the saved byte given (1:
// the player left the whole menu, so that screen closes too; 0: it goes on), or, with no
// screen behind it, the menu closes.
void LeaveWorkshop(uint8_t savedByte) {
    if (OpenedFromAScreen()) {
        // The state must be taken from savedState before savedState is overwritten with the byte
        // for the waiting screen.
        g_MenuDrive.state = g_MenuDrive.savedState;
        g_MenuDrive.savedState = savedByte;
        return;
    }
    g_MenuDrive.state = kMenuClosing;
    g_MenuDrive.savedState = 0;
}

}  // namespace

// Choosing row r takes the step from 3 to 4 + r, then 10, 1, 2 and 3 again; for repair, row 4, the
// running step is 8.
int32_t RunCombineScreen(uint8_t* stepByte) {
    uint8_t& step = *stepByte;
    WorkshopState& w = g_Workshop;
    using Sub = int32_t (*)(int32_t);
    // The row number indexes this table directly, so its order must match the row constants.
    static constexpr Sub kSubScreens[6] = {RunAssembleScreen, RunGemSettingScreen, RunDismantleScreen,
                                           RunRenameScreen,   RunRepairAll,        RunCombineFamilyMenu};
    switch (step) {
    case kWorkshopOpen:
    case kWorkshopReopen: {
        // Coming back from a sub-screen enters by kWorkshopReopen and leaves the flag alone, so
        // the remembered cursor is lost only on a real opening.
        if (step == kWorkshopOpen) w.firstOpening = true;
        for (int32_t k = 0; k < kKindCount; ++k) CompactInventoryContainer(k);
        SetMenuBackdropFade(2046, 128);
        MenuWindow* t = GetMenuWindow(0);
        // A sub-screen may have used window 0 elsewhere, as the family screen does at x 155. The
        // title then slides in anew; one already at 180 stays.
        if (t == nullptr || t->state == kWindowFree || t->x != 180) {
            if (MenuWindow* nw = SetupMenuWindow(0, kMenuScreenRight, 18, 140, 8, g_WorkshopTexts.rows[0])) {
                nw->state = kWindowSlideX;
                nw->targetX = 180;
                nw->selected = 1;
            }
        }
        step = kWorkshopBuildList;
        return 0;
    }
    case kWorkshopBuildList: {
        if (!AreMenuWindowsIdle()) return 0;
        // Capped because the kind indexes the seven kWorkshopMaterialMasks: an access of 9 becomes
        // 6.
        w.workshopKind = uint8_t(std::min(GetRoomContainerAccess() & 0xFF, 6));
        std::array<MenuListEntry, 6> rows{};
        std::array<uint32_t, 6> values{};
        for (size_t r = 0; r < 6; ++r) rows[r] = {g_WorkshopTexts.rows[r], g_WorkshopTexts.rowHelp[r]};
        // A restricted row stays in the list and shows its reason in place of its help text.
        const auto disable = [&](size_t r) {
            values[r] = kRowRestricted;
            rows[r].description = g_WorkshopTexts.rowReasons[r];
        };
        if (CountInventoryEntries(kKindWeapon, nullptr) == 0) disable(kRenameRow);
        if (CountInventoryEntries(kKindWeapon, nullptr) >= int32_t(Inventory::kWeapons)) disable(kAssembleRow);
        // Without a workbench at most gem setting, dismantling and renaming remain.
        if (w.workshopKind == 0) {
            disable(kAssembleRow);
            disable(kRepairRow);
            disable(kCombineRow);
        }
        // The option is off only around OpenMenuList, so the player's own setting is back before
        // anything else can read it.
        const uint8_t memory = g_OptionSettings.cursorMemory;
        if (w.firstOpening) g_OptionSettings.cursorMemory = 0;
        OpenMenuList(6, kWorkshopListCode, rows, values);
        g_OptionSettings.cursorMemory = memory;
        w.firstOpening = false;
        step = kWorkshopList;
        return 0;
    }
    case kWorkshopList: {
        const int32_t r = PollMenuListChoice();
        if (r == kListOpen) return 0;
        if (r == kListClose) {
            CloseAll();
            step = kWorkshopLeaveMenu;
            return 0;
        }
        // Cancel goes back to the waiting screen with byte 0, whereas closing passes through
        // kWorkshopLeaveMenu and hands it 1.
        if (r == kListCancel) {
            CloseAll();
            LeaveWorkshop(0);
            step = kWorkshopOpen;
            return 0;
        }
        const int32_t row = std::clamp(r, 0, 5);
        // r counts from the start of the list, the window bank from the first visible row: r 4
        // with top 1 is window 3.
        CloseMenuWindowBank(std::clamp(r - g_MenuList.top, 0, 9), g_MenuList.bank);
        // The result of the begin call is not looked at; polling starts on the next frame.
        kSubScreens[row](1);
        step = uint8_t(kWorkshopSubScreen + row);
        return 0;
    }
    case kWorkshopSubScreen + kAssembleRow:
    case kWorkshopSubScreen + kGemRow:
    case kWorkshopSubScreen + kDismantleRow:
    case kWorkshopSubScreen + kRenameRow:
    case kWorkshopSubScreen + kRepairRow:
    case kWorkshopSubScreen + kCombineRow: {
        const int32_t row = step - kWorkshopSubScreen;
        const int32_t r = kSubScreens[row](0);
        if (r == 0) return 0;
        if (r == kLeaveMenu) {
            CloseAll();
            step = kWorkshopLeaveMenu;
            return 0;
        }
        // The step still moves to kWorkshopBackToList, so the workshop resumes there and rebuilds
        // its list when it next runs.
        if (r == kToNameEntry && (row == kAssembleRow || row == kRenameRow)) {
            if (row == kAssembleRow) CloseMenuHelpWindow();
            g_MenuDrive.state = kNameEntryState;
        }
        step = kWorkshopBackToList;
        return 0;
    }
    case kWorkshopBackToList:
        ResetMenuHelpWindow();
        AdvanceWhenMenuWindowsIdle(step, kWorkshopReopen);
        return 0;
    case kWorkshopLeaveMenu:
        LeaveWorkshop(1);
        step = kWorkshopOpen;
        return 0;
    default: step = kWorkshopOpen; return 0;
    }
}

// The table is freed before the state is cleared, since the state holds the pointers to its memory
// and its load slot. Texts and listed entries are kept.
void ResetWorkshopModule() {
    WorkshopState& w = g_Workshop;
    FreeCombinationTable();
    w = {};
    ResetFamilyScreen();
    ResetPieceScreen();
}

// Also drops the texts and the listed entries. While the heap is still in use, ResetWorkshopModule
// is the one that gives the table's memory back.
void ResetWorkshopState() {
    // The heap may have been made afresh: the table is forgotten, not freed.
    g_Workshop = {};
    ResetFamilyScreen();
    ResetPieceScreen();
    g_WorkshopTexts = {};
    g_ListedEntries.clear();
}

}  // namespace OV::Game
