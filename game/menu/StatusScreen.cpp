/*
 * Runs the player's status screen as a step machine, advanced by one call at a time through a step
 * byte that the caller owns. Steps 3 to 5 prepare and run the inventory list, step 6 hands control
 * to RunStatusPages for the equipment slots, and steps 7 to 13 leave the screen or come back to
 * it. RunStatusPages keeps its own step in g_StatusScreen and calls the equipment pages through a
 * function table that InitStatusScreenState must have filled first. DrawStatusPass ends each call
 * that keeps the screen running and eases the title, tabs and label in or out according to
 * g_StatusScreenFlags.
 */
#include "game/menu/StatusScreen.h"

#include "game/base/InGameState.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/combat/Inventory.h"
#include "game/combat/ItemData.h"
#include "game/combat/ItemTexts.h"
#include "game/menu/EquipmentPages.h"
#include "game/menu/EquipmentPanels.h"
#include "game/menu/FieldMenuTexts.h"
#include "game/menu/InventoryList.h"
#include "game/menu/MenuDrive.h"
#include "game/menu/MenuServices.h"
#include "game/screens/BattleHud.h"
#include "game/sound/SfxVoiceGroups.h"
#include "game/ui/HudPrimitives.h"
#include "game/ui/MenuDrawing.h"
#include "game/ui/MenuLists.h"
#include "game/ui/MenuModuleData.h"
#include "game/ui/MenuText.h"
#include "game/ui/MenuWindows.h"

#include <algorithm>
#include <vector>

namespace OV::Game {

StatusScreenState g_StatusScreen{};

namespace {

constexpr uint32_t kSlotListCode = 0x19134;
constexpr int32_t kHudOffset = 0x200000;
// Indexed by page - 1 and shown as the maximum beside the entry count in the page title.
constexpr int32_t kCapacities[7] = {8, 16, 16, 8, 16, 48, 64};
constexpr uint8_t kSlotLabelCodes[8] = {'x', 'y', 'i', 'j', 'h', 'm', 'k', 'z'};

bool Pressed(uint32_t mask) { return (g_Pads.pressed & mask) != 0; }

void CommonEnding() {
    SetHudHidden(0);
    g_HudState.slideOffset = 0;
    RunMenuCameraZoom(2);
}

// The table is read backwards as the counter rises: counter 1 reads entry 10 and counter 10 reads
// entry 1. The clamp keeps the index within 0 to 16.
int32_t SlideStep(int32_t counter) {
    return g_MenuModuleTables.slideSteps[size_t(std::clamp(11 - counter, 0, 16))];
}

void DrawStatusPass() {
    StatusScreenState& s = g_StatusScreen;
    StatusScreenFlags& f = g_StatusScreenFlags;
    // Page title: window 31 with the status list's page.
    int32_t e = 0;
    bool titleShown = true;
    if (f.pageTitle != 0) {
        if (s.pageTitleCounter < 10) ++s.pageTitleCounter;
        e = SlideStep(s.pageTitleCounter);
    } else {
        if (s.pageTitleCounter > 0) --s.pageTitleCounter;
        // Sliding out is linear: counter 9 gives an offset of 32, counter 1 gives 288, and at 0
        // the title is no longer drawn.
        e = 320 - 32 * s.pageTitleCounter;
        titleShown = s.pageTitleCounter != 0;
    }
    // The inventory title is held back while tabMode is nonzero, because the slot list uses window
    // 31 for its own heading.
    if (titleShown && s.tabMode == 0) {
        const uint8_t page = g_InventoryList.kind;
        // Pages 1 to 7 use texts 0 to 6. Page 0 wraps to text 7 and, having no list of its own,
        // gets no count.
        const int32_t p = (page - 1) & 7;
        if (MenuWindow* w = SetupMenuWindow(31, 180 + e, 34, 140, 8, g_FieldMenuTexts.statusTexts[size_t(p)])) {
            w->selected = 1;
            if (page >= 1 && page <= 7) {
                w->number = uint16_t(CountInventoryEntries(page - 1, nullptr));
                w->maximum = uint16_t(kCapacities[page - 1]);
            }
        }
    }
    RunMenuCameraZoom(0);
    if (f.panel != 0) s.panelLevel = uint8_t(std::min(s.panelLevel + 1, 4));
    else if (s.panelLevel > 0) --s.panelLevel;
    DrawStatusPageTabs(s.panelLevel, s.tabMode);
    int32_t m = 0;
    if (f.label != 0) {
        if (s.labelCounter < 10) ++s.labelCounter;
        m = SlideStep(s.labelCounter);
    } else {
        if (s.labelCounter > 0) --s.labelCounter;
        m = 320 - 32 * s.labelCounter;
        if (s.labelCounter == 0) return;
    }
    DrawMenuShadeLines(16 - m, 38, 88, 10);
    DrawMenuMarker(1, 8 - m, 36, nullptr);
    // The flag's value also sets the brightness: 1 gives 0x404040, 2 or more gives 0x808080, and
    // 0, while sliding out, gives 0x202020.
    DrawAsciiText("STATUS", PackScreenXY(28 - m, 38), 0x202020u << std::min<int32_t>(f.label, 2), nullptr);
}

// All eight rows start with the placeholder texts, and a row is replaced only when something is
// equipped there, so an empty slot still has a row to choose.
void BuildSlotList() {
    Inventory& v = g_Inventory;
    std::vector<MenuListEntry> entries(8, MenuListEntry{g_FieldMenuTexts.statusTexts[20], g_FieldMenuTexts.statusTexts[21]});
    std::vector<uint32_t> values(8, 0);
    for (const WeaponEntry& w : v.weapons)
        if (w.bladeSlot != 0 && w.equipped != 0) {
            entries[0] = {ComposeWeaponEntryText(w), {}};
            break;
        }
    for (const ShieldEntry& sh : v.shields)
        if (sh.base.definition != 0 && sh.equipped != 0) {
            entries[1] = {ComposeShieldEntryText(sh), {}};
            break;
        }
    for (int32_t row = 2; row < 8; ++row) {
        // Rows 2 to 6 look for limbs 1 to 5, while the last row looks for limb 7; limb 6 has no
        // row.
        const int32_t slot = row == 7 ? 7 : row - 1;
        for (const ArmorEntry& a : v.armor)
            if (a.definition != 0 && a.limb == slot) {
                entries[size_t(row)] = {ComposeArmorEntryText(a), {}};
                break;
            }
    }
    // The row's label letter is packed into bits 9 to 15 of its value: 'x' is 0x78, which becomes
    // 0xF000.
    for (size_t r = 0; r < 8; ++r) values[r] |= uint32_t(kSlotLabelCodes[r] & 0x7F) << 9;
    OpenMenuList(8, kSlotListCode, entries, values);
}

void TitleOfSelectedSlot() {
    const int32_t row = std::clamp(GetMenuListSelection(), 0, 7);
    if (MenuWindow* w = SetupMenuWindow(31, 180, 18, 140, 8, g_FieldMenuTexts.statusTexts[size_t(12 + row)]))
        w->selected = 1;
}

}  // namespace

// Takes the slot number counted from 1, as in chosenSlot, or 0 to step the page already open.
// Numbers 3 to 7 go to the armor page as 1 to 5. currentPage is not changed here, so a later call
// with 0 still steps the page that was current before.
int32_t DispatchEquipPage(int32_t n) {
    StatusScreenState& s = g_StatusScreen;
    if (n == 8) return s.pages[3](8);
    if (n == 0) return s.pages[s.currentPage & 3](0);
    if (n == 1 || n == 2) return s.pages[size_t(n)](n);
    return s.pages[0](n - 2);
}

// Steps 0 to 2 bring in the heading and poll the list, step 3 leaves, and steps 4 and 5 open and
// run a slot's page. The waits for idle windows keep a new window from being set up while the old
// ones are still moving.
int32_t RunStatusPages(int32_t start) {
    StatusScreenState& s = g_StatusScreen;
    if (start != 0) {
        CloseOtherMenuWindows(40);
        s.tabMode = 1;
        s.slotStep = 0;
        return 0;
    }
    switch (s.slotStep) {
    case 0:
        if (!AreMenuWindowsIdle()) return 0;
        if (MenuWindow* w = SetupMenuWindow(31, kMenuScreenRight, 18, 126, 8, g_FieldMenuTexts.slotListHeading)) {
            w->selected = 1;
            w->state = kWindowSlideX;
            w->targetX = 180;
        }
        s.slotStep = 1;
        return 0;
    case 1:
        if (!AreMenuWindowsIdle()) return 0;
        s.tabMode = 1;
        BuildSlotList();
        TitleOfSelectedSlot();
        s.slotStep = 2;
        return 0;
    case 2: {
        if (Pressed(kPadSquare)) Audio::PlaySystemSfx7();
        const int32_t c = PollMenuListChoice();
        if (c == kListOpen) {
            TitleOfSelectedSlot();
            return 0;
        }
        if (c >= 0) {
            s.chosenSlot = c + 1;
            RaiseStatusRow(c + 10);
            s.slotStep = 4;
        } else {
            // The negative answer is kept in tabMode across the closing step: -1 becomes 0, -2
            // becomes 1 and -3 becomes 2. Step 3 then turns 2 into the answer -2 at once, and the
            // others into -1 once the windows are idle.
            s.tabMode = uint8_t(-c - 1);
            CloseOtherMenuWindows(40);
            s.slotStep = 3;
        }
        return 0;
    }
    case 3:
        if (s.tabMode == 2) return -2;
        return AreMenuWindowsIdle() ? -1 : 0;
    case 4: {
        if (!AreMenuWindowsIdle()) return 0;
        const int32_t row = s.chosenSlot - 1;
        g_MenuCameraZoom.phase = 1;
        PinMenuWindowAsTitle(row + 10);
        g_StatusScreenFlags.panel = 0;
        g_StatusScreenFlags.label = 0;
        // currentPage must be set along with the start call, since step 5 uses it to find the page
        // to step. For example, row 4 starts the armor page with 3.
        if (row == 0) s.currentPage = 1, s.pages[1](1);
        else if (row == 1) s.currentPage = 2, s.pages[2](2);
        else if (row == 7) s.currentPage = 3, s.pages[3](8);
        else s.currentPage = 0, s.pages[0](row - 1);
        s.slotStep = 5;
        return 0;
    }
    case 5: {
        const int32_t d = s.pages[s.currentPage & 3](0);
        if (d == 0) return 0;
        if (d == -2) {
            // Step 3 reads this 2 on the next call and answers -2, so a page's request to close
            // the menu passes through to RunStatusScreen.
            s.tabMode = 2;
            s.slotStep = 3;
            return 0;
        }
        // Any other nonzero answer means back to the slot list: the zoom, panel and label that
        // step 4 switched off are restored, and step 0 builds the list anew, which picks up
        // changed equipment.
        g_MenuCameraZoom.phase = 0;
        g_StatusScreenFlags.panel = 1;
        g_StatusScreenFlags.label = 1;
        s.tabMode = 2;
        s.slotStep = 0;
        return 0;
    }
    default:
        s.slotStep = 0;
        return 0;
    }
}

// Returns 1 on the call that ends the screen, with the step byte back at 0, and 0 on all others. A
// step byte without a case of its own, such as 0, only moves on to step 3, so the setup begins one
// call later.
int32_t RunStatusScreen(uint8_t* stepByte) {
    uint8_t& step = *stepByte;
    StatusScreenState& s = g_StatusScreen;
    switch (step) {
    case 3:
        // Everything down to the idle test repeats on each call until the windows are idle, so the
        // counters stay at 0 until the list starts.
        SetStatusSlideFlags(0);
        LoadComparisonActor(16);
        s.pageTitleCounter = s.panelLevel = s.labelCounter = s.tabMode = 0;
        if (g_ItemData == nullptr) LoadItemData(1);
        if (!AreMenuWindowsIdle()) break;
        SetRoomSceneVisible(0);
        ResetMenuHelpWindow();
        SetHudHidden(1);
        g_HudState.slideOffset = kHudOffset;
        RunMenuCameraZoom(1);
        // Mode 1 is the plain start. Mode 2 is used after step 13 has set resume, which is then
        // cleared so that it counts only once.
        RunInventoryListScreenVariant(s.resume + 1);
        s.resume = 0;
        step = 4;
        [[fallthrough]];
    case 4:
        if (LoadItemData(0) == 0) break;
        step = 5;
        [[fallthrough]];
    case 5: {
        // The list's answer picks the way on: 0 still running, 1 the equipment slots, 2 a
        // hand-over to menu state 13, 3 closing with a follow-up, -2 closing the menu, and
        // anything else going back.
        const int32_t r = RunInventoryListScreenVariant(0);
        if (r == 0) break;
        if (r == 1) {
            CloseOtherMenuWindows(40);
            s.tabMode = 1;
            s.slotStep = 0;
            g_MenuModuleTables.pageHintRunning = 0;
            step = 6;
        } else if (r == 2) {
            g_MenuCameraZoom.phase = 3;
            CloseOtherMenuWindows(40);
            SetStatusSlideFlags(0);
            step = 7;
        } else if (r == 3) {
            SetStatusSlideFlags(0);
            CloseOtherMenuWindows(40);
            SetRoomSceneVisible(1);
            // Notes step 13 as the place to come back to; that step makes the next start use the
            // list's mode 2.
            g_MenuDrive.resumeStep = 13;
            CommonEnding();
            step = 12;
        } else if (r == -2) {
            step = 10;
        } else {
            SetStatusSlideFlags(0);
            CloseOtherMenuWindows(40);
            SetRoomSceneVisible(1);
            CommonEnding();
            step = 9;
        }
        break;
    }
    case 6: {
        const int32_t c = RunStatusPages(0);
        if (c == 0) break;
        if (c == -2) {
            g_StatusScreenFlags.pageTitle = 0;
            s.pageTitleCounter = 0;
            step = 10;
        } else {
            g_StatusScreenFlags.panel = 1;
            g_StatusScreenFlags.label = 1;
            s.tabMode = 0;
            RunInventoryListScreenVariant(1);
            step = 5;
        }
        break;
    }
    case 7:
        if (!AreMenuWindowsIdle()) break;
        RunMenuCameraZoom(2);
        step = 8;
        g_MenuDrive.savedState = g_MenuDrive.state;
        g_MenuDrive.state = 13;
        g_MenuDrive.availability |= kAvailabilityDirect;
        break;
    case 8:
        // A nonzero savedState closes the screen through step 11. Zero brings the inventory list
        // back once the windows are idle.
        if (g_MenuDrive.savedState != 0) {
            SetMenuBackdropLayer(-4, 128);
            SetRoomSceneVisible(1);
            SetStatusSlideFlags(0);
            CloseOtherMenuWindows(40);
            SetHudHidden(0);
            g_HudState.slideOffset = 0;
            s.closeDelay = 10;
            step = 11;
        } else if (AreMenuWindowsIdle()) {
            SetStatusSlideFlags(0);
            s.pageTitleCounter = s.panelLevel = s.labelCounter = s.tabMode = 0;
            RunMenuCameraZoom(1);
            RunInventoryListScreenVariant(1);
            step = 5;
        }
        break;
    case 9:
        SetMenuBackdropDim(false);
        CloseMenuHelpWindow();
        SetMenuHeaderMode(0);
        // The item data is released only after the windows are idle, and the step repeats until
        // the release reports success.
        if (AreMenuWindowsIdle() && ReleaseItemData() != 0) {
            step = 0;
            return 1;
        }
        break;
    case 10:
        SetRoomSceneVisible(1);
        SetStatusSlideFlags(0);
        CloseOtherMenuWindows(40);
        CommonEnding();
        s.closeDelay = 10;
        step = 11;
        break;
    case 11:
        SetMenuBackdropDim(false);
        CloseMenuHelpWindow();
        SetMenuHeaderMode(0);
        // A delay of 10 uses up ten calls, so the release is first tried on the eleventh.
        if (s.closeDelay > 0) {
            --s.closeDelay;
            break;
        }
        if (AreMenuWindowsIdle() && ReleaseItemData() != 0) {
            g_MenuDrive.state = 4;
            step = 0;
            return 1;
        }
        break;
    case 12:
        SetMenuBackdropDim(false);
        CloseMenuHelpWindow();
        SetMenuHeaderMode(0);
        // This way out waits for the backdrop level to reach 0 before the follow-up is posted, and
        // saves the menu state before it is overwritten with 4.
        if (g_MenuDraw.backdropLevel == 0 && ReleaseItemData() != 0) {
            g_MenuStatusBlock.followUp = kStatusFollowUpUse;
            g_MenuDrive.savedState = g_MenuDrive.state;
            g_MenuDrive.state = 4;
            step = 0;
            return 1;
        }
        break;
    case 13:
        s.resume = 1;
        step = 0;
        break;
    default:
        step = 3;
        break;
    }
    DrawStatusPass();
    return 0;
}

void InitStatusScreenState() {
    StatusScreenState& s = g_StatusScreen;
    ResetMenuZoomPhase();
    g_EquipChoiceList.pulse = 0;
    g_ArmorKindBySlot = {0, 5, 5, 2, 3, 4, 6, 7};
    // The order must match the page indices in RunStatusPages and DispatchEquipPage: 0 armor, 1
    // weapon, 2 shield, 3 accessory.
    s.pages = {RunArmorPage, RunWeaponPage, RunShieldPage, RunAccessoryPage};
    std::copy(std::begin(kSlotLabelCodes), std::end(kSlotLabelCodes), s.slotLabels.begin());
    s.resume = 0;
}

void ResetMenuZoomPhase() {
    g_MenuCameraZoom.phase = 0;
    g_MenuCameraZoom.counter = 0;
}

void ResetStatusScreenState() {
    // Clearing also empties the page table, so it has to be filled again before any page can be
    // called.
    g_StatusScreen = {};
    InitStatusScreenState();
}

}  // namespace OV::Game
