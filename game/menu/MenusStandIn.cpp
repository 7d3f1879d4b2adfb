/*
 * Answers menu calls from preset fields of g_MenusStandIn and records the calls in its counters
 * and last arguments.
 */
#include "game/menu/MenusStandIn.h"

namespace OV::Game {

MenusStandIn g_MenusStandIn;

int32_t OpenInGameMenu(int32_t, int32_t) {
    ++g_MenusStandIn.menuAsks;
    return g_MenusStandIn.acceptMenu;
}
int32_t OpenMenuShortcut(int32_t n) {
    g_MenusStandIn.lastShortcut = n;
    return g_MenusStandIn.shortcutResult;
}
void UpdateInGameMenu() {}
// Points into the global record, so later changes to the status show through a pointer already
// handed out.
const MenuStatusBlock* GetMenuStatusBlock() { return &g_MenusStandIn.status; }
void FreeMenuWindows() {}
void OpenContainerMenu(int32_t) { ++g_MenusStandIn.containerMenus; }
void OpenChestLootMenu(const void*) { ++g_MenusStandIn.lootMenus; }
void OpenLootMenu(const void*) { ++g_MenusStandIn.lootMenus; }

bool InfoMessagesEnabled() { return g_MenusStandIn.infoMessages; }
void ResetMenuSystem(const uint8_t* data, uint32_t bytes) {
    // Only the pointer is kept, so the block must outlive anyone who reads through it.
    g_MenusStandIn.resetData = data;
    g_MenusStandIn.resetBytes = bytes;
}

void ResetMenusStandInState() { g_MenusStandIn = MenusStandIn{}; }

}  // namespace OV::Game
