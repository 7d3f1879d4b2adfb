/*
 * Ends or hands over menu screens once their windows have come to rest, and picks the resets that
 * belong to a module index. The closing routines are polled: a 0 means call again next frame, and
 * the drive's state and the screen's step change only in the call that returns 1.
 */
#include "game/menu/MenuHelpers.h"

#include "core/Log.h"
#include "game/menu/AbilityScreens.h"
#include "game/menu/ActorStatusScreen.h"
#include "game/menu/EnemyViewer.h"
#include "game/menu/EquipmentDetail.h"
#include "game/menu/HelpBook.h"
#include "game/menu/InventoryList.h"
#include "game/menu/ItemMenu.h"
#include "game/menu/LootScreen.h"
#include "game/menu/MapScreen.h"
#include "game/menu/MenuDrive.h"
#include "game/menu/OptionsScreen.h"
#include "game/menu/RecordsScreen.h"
#include "game/menu/StatusScreen.h"
#include "game/menu/StorageScreen.h"
#include "game/menu/WeaponArtsScreen.h"
#include "game/menu/Workshop.h"
#include "game/ui/MenuDrawing.h"
#include "game/ui/MenuLists.h"

namespace OV::Game {

int32_t CloseMenuScreen(uint8_t& step) {
    // Both requests are repeated on each call while the windows are still moving, so they have to
    // bear repetition.
    CloseMenuHelpWindow();
    SetMenuHeaderMode(0);
    if (!AreMenuWindowsIdle()) return 0;
    step = 0;
    return 1;
}

int32_t LeaveMenuScreen(uint8_t& step, uint8_t state) {
    if (CloseMenuScreen(step) == 0) return 0;
    // Written only after the close has finished, because until then the drive must keep running
    // the screen that is closing.
    g_MenuDrive.state = state;
    return 1;
}

int32_t HandOverMenuScreen(uint8_t& step, uint16_t followUp, uint8_t state) {
    if (!AreMenuWindowsIdle()) return 0;
    g_MenuStatusBlock.followUp = followUp;
    // The current state has to be saved before the next line overwrites it. Unlike
    // CloseMenuScreen, this path leaves the help window and the header as they are.
    g_MenuDrive.savedState = g_MenuDrive.state;
    g_MenuDrive.state = state;
    step = 0;
    return 1;
}

void ResetMenuBaseModule() {
    // The framework's drawing state: backdrop, header, list and window flags.
    ResetMenuDrawState();
    g_MenuWindowDraw.hidden = false;
}

void ResetMenuModule(int32_t index) {
    // Each module's screens start from their module's initial state.
    switch (index) {
    // Only index 0 also clears the shared drawing state. Some resets serve two modules, such as
    // the discard reset for 0 and 4.
    case 0:
        ResetMenuBaseModule();
        InitItemMenuTitle();
        ResetInventoryDiscard();
        break;
    case 2: ResetWeaponArtsScreen(); break;
    case 3: ResetAbilityScreens(); break;
    case 4:
        InitStatusScreenState();
        ResetInventoryDiscard();
        ResetItemDetailSubScreens();
        break;
    case 5: ResetStatusScreen(); break;
    case 6: ResetMapScreenState(); break;
    case 8: ResetOptionsModuleState(); break;
    case 9:
        ResetRecordsScreenState();
        ResetEnemyViewerTables();
        break;
    case 10: ResetHelpBookModule(); break;
    case 13: ResetWorkshopModule(); break;
    case 12:
        ResetLootScreenState();
        InitStatusScreenState();
        break;
    case 14:
        ResetItemStorageScreen();
        ResetStorageMenuState();
        break;
    // Indexes with no case, such as 1, 7 and 11, reset nothing.
    default: break;
    }
}

}  // namespace OV::Game
