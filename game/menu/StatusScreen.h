#pragma once
// The status screen of main-menu row 4: the player's status summary and inventory
// pages (drawn by the status screens' inventory list) while the camera zooms onto
// the player, and the equipment slot list, which opens the equipment page of a slot.

#include <array>
#include <cstdint>

namespace OV::Game {

using EquipPage = int32_t (*)(int32_t n);

struct StatusScreenState {
    uint8_t pageTitleCounter = 0, panelLevel = 0;
    uint8_t labelMode = 0, labelCounter = 0;
    uint8_t tabMode = 0;
    uint8_t resume = 0;
    int8_t closeDelay = 0;
    uint8_t slotStep = 0;
    int32_t chosenSlot = 0;
    uint8_t currentPage = 0;
    std::array<EquipPage, 4> pages{};
    std::array<char, 8> slotLabels{};
};
extern StatusScreenState g_StatusScreen;

inline constexpr uint32_t kStatusFollowUpUse = 8;

int32_t RunStatusScreen(uint8_t* step);
// Start nonzero: starts the slot list; 0 steps: 0 running, -1 back, -2 close the menu.
int32_t RunStatusPages(int32_t start);
int32_t DispatchEquipPage(int32_t n);
void InitStatusScreenState();
void ResetMenuZoomPhase();

void ResetStatusScreenState();

}  // namespace OV::Game
