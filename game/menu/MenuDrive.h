#pragma once
// The in-game menu's drive: the pause menu (ten rows from which screens open) or a
// direct screen opened by the game, stepped once a frame by UpdateInGameMenu. Each
// screen is a step machine; its code and data come with a menu module read from the
// disc into the main module area (module 0) or the screen area behind it. The main
// loop reads the MenuStatusBlock: 1 while a menu is active, 2 once it closed.

#include "game/base/FileLoad.h"
#include "game/base/MenuDriveState.h"
#include "game/base/MenuStatus.h"
#include "game/field/MenuAvailability.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace OV::Game {

inline constexpr int32_t kMenuModuleCount = 16;
inline constexpr uint32_t kMenuMainModuleBytes = 30 * 2048;
inline constexpr uint32_t kMenuScreenAreaOffset = 36864;

// Start sector << 8 | sector count of each menu module.
extern const std::array<uint32_t, kMenuModuleCount> kMenuModuleTable;

// A row screen or direct screen: takes its step byte, nonzero when finished.
using MenuScreen = int32_t (*)(uint8_t* step);
// The screens of main-menu rows 1..10 and of the direct screens 0..15 (null: none).
extern std::array<MenuScreen, 11> g_MenuRowScreens;
extern std::array<MenuScreen, 16> g_MenuDirectScreens;
// The direct screen a menu opened on `screen` runs (screen 7: the container or, while the
// game-over flag is set, the game-over screen); null when there is none.
MenuScreen GetDirectMenuScreen(int32_t screen);

int32_t OpenInGameMenu(int32_t screen, int32_t mode);
int32_t OpenMenuShortcut(int32_t type);
void OpenLootMenu(const void* loot);
void OpenChestLootMenu(const void* contents);
void OpenContainerMenu(int32_t index);
void OpenAbilityLearnedMenu(int32_t artReached, int32_t abilityReached);
void OpenResultMenu();
void UpdateInGameMenu();
void ResumeInterruptedMenu();
// Back from a cancelled target choice: the command menu resumes where it was left, the
// command's action cleared, the field dimmed.
void OpenCommandMenu();
// Clears the menu's records and uploads its font and frame images (3 x 28,672 bytes
// from images; fewer than 77,568 bytes are refused).
void ResetMenuSystem(const uint8_t* images, size_t bytes);
int32_t UpdateMainMenu(int32_t mode);
int32_t LoadMenuModule(int32_t index);
void RunMenuSubScreen(uint8_t state);
// Builds the backdrop picture from the module's run-length table and uploads it.
void BuildMenuBackdrop();
// The in-game frame's step after the field is back from an event: when the player is
// still down, the game-over screen.
void OpenGameOverAfterEvent();

void ResetMenuDriveState();

}  // namespace OV::Game
