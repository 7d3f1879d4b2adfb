#include "game/menu/MenuServices.h"

#include "game/menu/MenuDrive.h"
#include "game/menu/MenuWindows.h"
#include "game/field/ModelTextures.h"

namespace OV::Game {

StatusScreenFlags g_StatusScreenFlags{};

void RaiseStatusRow(int32_t n) {
    CloseOtherMenuWindows(40);
    if (MenuWindow* title = GetMenuWindow(31)) {
        title->state = kWindowSlideY;
        title->targetX = 18;
    }
    if (MenuWindow* w = GetMenuWindow(n)) {
        w->state = kWindowSlideX;
        w->targetX = 155;
        w->selected = 1;
        w->label = nullptr;
    }
}

void SetStatusSlideFlags(uint8_t flag) {
    g_StatusScreenFlags.pageTitle = g_StatusScreenFlags.panel = g_StatusScreenFlags.label = flag;
}

void DrawStatusPageTabs(int32_t level, int32_t) {
    // The tabs' art is the status screens'; the framework draws the page hint once slid in.
    if (level >= 4) DrawPageHint(true);
}

void StartEquipmentDisplay(int32_t) { g_StatusScreenFlags.equipmentDisplay = true; }
void EndEquipmentDisplay() { g_StatusScreenFlags.equipmentDisplay = false; }

int32_t StepMenuCloseAll() {
    ++g_MenuDrive.closeCounter;
    CloseOtherMenuWindows(-1);
    return g_MenuDrive.closeCounter >= 5 ? 1 : 0;
}

int32_t FinishMenuScreen(uint32_t flags) {
    if ((flags & kMenuFromMainMenu) != 0) {
        g_MenuDrive.state = 0;
        UpdateMainMenu(1);
        return 0;
    }
    if (g_MenuDrive.noBackdrop == 0) ReleaseVramSlots(26, 3, 6);
    g_MenuDrive.state = kMenuCloseRequested;
    return 1;
}

void SetMenuHeaderShown(int32_t shown) { SetMenuWindowsHidden(shown == 0); }

void ResetMenuServicesState() { g_StatusScreenFlags = StatusScreenFlags{}; }

}  // namespace OV::Game
