/*
 * Clears a group of text and table records directly and then runs the reset routine of each menu
 * unit in turn. Several of these routines, such as those of the ability, map and loot screens, are
 * also run by ResetMenuModule when their module loads, so what they clear has to suit both uses.
 */
#include "game/menu/MenuReset.h"

#include "game/base/OptionSettings.h"
#include "game/menu/AbilityScreens.h"
#include "game/menu/ActorStatusScreen.h"
#include "game/menu/ContainerScreen.h"
#include "game/menu/EnemyViewer.h"
#include "game/menu/EquipmentDetail.h"
#include "game/menu/EquipmentPages.h"
#include "game/menu/EquipmentPanels.h"
#include "game/menu/FieldMenuTexts.h"
#include "game/menu/HelpBook.h"
#include "game/menu/InventoryList.h"
#include "game/menu/ItemDetail.h"
#include "game/menu/ItemMenu.h"
#include "game/menu/LootScreen.h"
#include "game/menu/MapScreen.h"
#include "game/menu/MenuDrive.h"
#include "game/menu/MenuModelViewer.h"
#include "game/menu/MenuServices.h"
#include "game/menu/NameEntry.h"
#include "game/menu/OptionsScreen.h"
#include "game/menu/PostBattleScreens.h"
#include "game/menu/RecordsScreen.h"
#include "game/menu/SpellList.h"
#include "game/menu/StatusScreen.h"
#include "game/menu/StorageBlocks.h"
#include "game/menu/StorageScreen.h"
#include "game/menu/WeaponArtsScreen.h"
#include "game/menu/Workshop.h"
#include "game/ui/MenuDrawing.h"
#include "game/ui/MenuLists.h"
#include "game/ui/MenuText.h"
#include "game/ui/MenuWindows.h"

namespace OV::Game {

void ResetMenuState() {
    // The screens' own resets run at every load of their module and keep these.
    g_AbilityTables = {};
    g_AbilityTexts = {};
    g_ActorStatusTexts = {};
    g_EquipmentDetailFields = {};
    g_MapScreenTexts = {};
    g_RecordsScreenTexts = {};
    g_WeaponArtsTexts = {};
    ResetMenuWindowsState();
    ResetMenuTextState();
    ResetMenuFrameState();
    ResetMenuListsState();
    ResetMenuDriveState();
    // Drops a running camera zoom without putting its saved view back, so a caller that needs that
    // view must end the zoom first.
    ResetMenuServicesState();
    // This reset comes from game/base, so resetting the menu puts the option settings back as
    // well.
    ResetOptionSettings();
    ResetEquipmentPanelsState();
    ResetFieldMenuTextsState();
    ResetItemMenuState();
    ResetSpellListState();
    ResetAbilityScreens();
    ResetEquipmentPagesState();
    ResetStatusScreenState();
    ResetLootScreenState();
    ResetPostBattleScreensState();
    ResetStorageBlocksState();
    ResetItemStorageScreen();
    ResetItemDetailState();
    ResetMapScreenState();
    ResetWeaponArtsScreen();
    // Reaches outside the menu: if the viewer holds its entry of the actor model table, the
    // earlier model goes back there.
    ResetMenuModelViewerState();
    ResetStatusScreen();
    ResetEnemyViewerState();
    ResetRecordsScreenState();
    ResetInventoryListState();
    ResetEquipmentDetailState();
    ResetHelpBookState();
    ResetOptionsScreenState();
    ResetContainerScreenState();
    // Also empties the letter grid, the slide table and the shared text staging, which need
    // filling again before the name screen can run.
    ResetNameEntryState();
    ResetWorkshopState();
}

}  // namespace OV::Game
