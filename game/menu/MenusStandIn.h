#pragma once
// Stand-in for the menus until they land: the command menu refuses to open, so the
// field never leaves free movement for it.

#include <cstdint>

namespace OV::Game {

struct MenuStatusBlock {
    uint16_t status;    // 1 while a menu is active, 2 when it closed
    uint16_t followUp;  // something was taken (containers)
    uint32_t value;
};
static_assert(sizeof(MenuStatusBlock) == 8);

struct MenusStandIn {
    int32_t acceptMenu = 0;     // OpenInGameMenu's answer
    bool infoMessages = true;
    int32_t shortcutResult = 0;
    MenuStatusBlock status{};
    int32_t menuAsks = 0, lastShortcut = 0, containerMenus = 0, lootMenus = 0;
    const uint8_t* resetData = nullptr;  // ResetMenuSystem's block
    uint32_t resetBytes = 0;
};
extern MenusStandIn g_MenusStandIn;

int32_t OpenInGameMenu(int32_t a, int32_t b);
int32_t OpenMenuShortcut(int32_t n);
void UpdateInGameMenu();
const MenuStatusBlock* GetMenuStatusBlock();
void FreeMenuWindows();
void OpenContainerMenu(int32_t index);
void OpenChestLootMenu(const void* contents);
void OpenLootMenu(const void* loot);
// The option that shows the battle info messages.
bool InfoMessagesEnabled();
// Clears the menu globals and uploads the menu font and frames from the common battle data.
void ResetMenuSystem(const uint8_t* data, uint32_t bytes);

void ResetMenusStandInState();

}  // namespace OV::Game
