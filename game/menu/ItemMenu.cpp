/*
 * Runs one menu as a five-step machine kept in g_ItemMenu.step: ask for the item data, wait for
 * it, build the rows, poll the choice, then shut down. RunMiscItemMenu arms it with a nonzero mode
 * and advances it with 0. BuildList fills actions and entries in step with the list rows, so one
 * row number indexes them all. Cancelling, choosing and a failed allocation all go on to step 4,
 * where the item data is released. The choice leaves through g_SelectedItemStack and
 * g_MenuStatusBlock.
 */
#include "game/menu/ItemMenu.h"

#include "core/Log.h"
#include "game/base/ActionTable.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/OptionSettings.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/combat/Inventory.h"
#include "game/combat/ItemData.h"
#include "game/combat/ItemTexts.h"
#include "game/menu/FieldMenuTexts.h"
#include "game/menu/MenuDrive.h"
#include "game/menu/MenuFrame.h"
#include "game/sound/SfxVoiceGroups.h"
#include "game/ui/MenuLists.h"
#include "game/ui/MenuModuleData.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/MessageWindows.h"

#include <vector>

namespace OV::Game {

ItemMenuState g_ItemMenu{};

namespace {

using Audio::PlaySystemSfx6;
using Audio::PlaySystemSfx7;

constexpr uint32_t kItemListCode = 36 | 2u << 8 | 1u << 12;
constexpr uint32_t kWorkAreaBytes = 7424;
constexpr uint32_t kKeyItemFirst = 458;

bool Pressed(uint32_t mask) { return (g_Pads.pressed & mask) != 0; }

// Sets the window up at the right screen edge and lets the window code slide it to x 180. It
// passes on a null window, so callers must check before touching the result.
MenuWindow* SlideIn(int32_t n, int32_t y, std::span<const uint8_t> text) {
    MenuWindow* w = SetupMenuWindow(n, kMenuScreenRight, y, 140, 8, text);
    if (w != nullptr) {
        w->state = kWindowSlideX;
        w->targetX = 180;
        w->selected = 1;
    }
    return w;
}

void CloseAll() {
    CloseOtherMenuWindows(40);
    CloseMenuHelpWindow();
}

// Builds the rows of the carried misc items and opens the list (or the empty help).
void BuildList() {
    ItemMenuState& m = g_ItemMenu;
    CompactInventoryContainer(kKindItemStack);
    // The row texts live in a work area from the top of the heap while the list is built.
    void* work = GameHeapAllocTop(kWorkAreaBytes);
    if (work == nullptr) {
        Core::LogFormat(Core::LogLevel::Error, "menu", "no room in the game heap for the item menu; menu closed");
        PlaySystemSfx6();
        CloseAll();
        m.chosenRow = -1;
        m.step = 4;
        return;
    }
    std::vector<MenuListEntry> entries;
    std::vector<uint32_t> values;
    // One of the low three availability bits is enough to restrict every row; the rows are still
    // listed.
    const bool barred = (g_MenuDrive.availability & 7) != 0;
    m.count = 0;
    for (uint8_t index : g_InventoryOrder.misc) {
        // Order entries count from 1, with 0 for an empty place, hence the index - 1 below. The
        // limit of 64 matches the size of actions and entries.
        if (index == 0 || index > Inventory::kMisc || m.count >= 64) continue;
        const ItemStackEntry& stack = g_Inventory.misc[index - 1u];
        if (stack.definition == 0) continue;
        MenuListEntry e{};
        uint32_t value = ComposeMiscItemText(stack, e.name, e.description);
        int32_t action = 0;
        // Items from 458 on are always restricted and keep action 0.
        if (stack.definition >= kKeyItemFirst) {
            value |= kRowRestricted;
        } else {
            action = ItemMenuAction(stack.definition);
            if (barred || (GetActionUsability(0, action) & 2) != 0) value |= kRowRestricted;
        }
        m.actions[size_t(m.count)] = uint16_t(action);
        m.entries[size_t(m.count)] = index;
        entries.push_back(e);
        values.push_back(value);
        ++m.count;
    }
    if (m.count == 0) {
        ShowMenuHelpText(g_FieldMenuTexts.itemMenuEmpty);
        m.empty = 1;
    } else {
        m.empty = 0;
        const uint8_t option = g_OptionSettings.cursorMemory;
        // A menu that is not freshly started opens with cursor memory forced on. The player's own
        // setting was saved above and must be put back right after the list has opened.
        if (m.freshStart == 0) g_OptionSettings.cursorMemory = 1;
        OpenMenuList(m.count, kItemListCode, entries, values);
        g_OptionSettings.cursorMemory = option;
        m.freshStart = 0;
    }
    GameHeapFreeTop(work);
    m.step = 3;
}

}  // namespace

int32_t ItemMenuAction(uint32_t item) {
    int32_t action = ItemActionOf(item);
    // If an item carries action 110 and 111 and 112 are known but 113 is not, the result is 112.
    if (action >= 106 && action <= 133)
        for (int32_t level = 1; level <= 3; ++level) {
            if ((GetActionRecord(action + 1).knownFlags & kActionKnownBit) == 0) break;
            ++action;
        }
    return action;
}

namespace {

int32_t StepItemMenu() {
    ItemMenuState& m = g_ItemMenu;
    switch (m.step) {
    case 0:
        if (MenuWindow* w = SlideIn(0, 18, g_MenuModuleTables.texts[3])) w->restricted = (g_MenuDrive.availability & 7) != 0;
        LoadItemData(1);
        m.step = 1;
        return 0;
    case 1:
        // The data is polled only once the window has come to rest, because of the order of the
        // two tests.
        if (AreMenuWindowsIdle() && LoadItemData(0) != 0) {
            SlideIn(10, 34, m.title);
            m.step = 2;
        }
        return 0;
    case 2:
        BuildList();
        return 0;
    case 3:
        if (m.empty != 0) {
            if (Pressed(kPadCircle)) {
                PlaySystemSfx7();
            } else if (Pressed(kPadTriangle | kPadCross)) {
                PlaySystemSfx6();
                CloseAll();
                m.chosenRow = -1;
                m.step = 4;
            }
            return 0;
        }
        // A result outside the rows counts as a cancel: chosenRow stays -1 and no item is handed
        // over.
        if (const int32_t r = PollMenuListChoice(); r != kListOpen) {
            CloseAll();
            m.chosenRow = -1;
            if (r >= 0 && r < m.count) {
                m.chosenRow = r;
                const uint8_t index = m.entries[size_t(r)];
                g_SelectedItemStack = index;
                // The action goes in the low 16 bits and the item number in the high 16.
                g_MenuStatusBlock.value = m.actions[size_t(r)] | uint32_t(g_Inventory.misc[index - 1u].definition) << 16;
            }
            m.step = 4;
        }
        return 0;
    case 4:
        // Repeated each frame until both are done; followUp is set only after that, and only for a
        // real choice.
        if (!AreMenuWindowsIdle() || ReleaseItemData() == 0) return 0;
        if (m.chosenRow >= 0) g_MenuStatusBlock.followUp = 8;
        g_MenuDrive.state = kMenuClosed;
        g_MenuStatusBlock.status = 2;
        m.step = 0;
        return 1;
    default:
        m.step = 0;
        return 0;
    }
}

}  // namespace

int32_t RunMiscItemMenu(int32_t mode) {
    ItemMenuState& m = g_ItemMenu;
    if (mode != 0) {
        m.step = 0;
        m.chosenRow = -1;
        // Mode 2 leaves freshStart as it is, so a resumed menu keeps its cursor.
        if (mode == 1) m.freshStart = 1;
        ResetMenuHelpWindow();
        return 0;
    }
    const int32_t done = StepItemMenu();
    DrawMenuFrame();
    return done;
}

void InitItemMenuTitle() { g_ItemMenu.title = {22, 18, 28, 12, 231}; }

void ResetItemMenuState() {
    g_ItemMenu = {};
    // Clearing the state also wipes the title, so it has to be set again afterwards.
    InitItemMenuTitle();
}

}  // namespace OV::Game
