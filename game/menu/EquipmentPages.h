#pragma once
// The equipment pages of the status screen: the weapon, shield, armour (slots 1..5)
// and accessory pages, each with the equipment panels of the highlighted entry and
// the choice list of the equipped entry (row 0) and the slot's unequipped candidates.
// A weapon or shield change also swaps the player's model.

#include "game/ui/MenuLists.h"
#include "game/ui/MenuWindows.h"

#include <array>
#include <cstdint>
#include <span>

namespace OV::Game {

struct EquipChoiceList {
    MenuListRow* rows = nullptr;  // count rows from the top of the game heap; null once ended
    uint8_t count = 0;
    uint8_t top = 0;
    int32_t cursor = 0;           // 0..5 while open, then the result (row, -2 cross, -3 triangle)
    uint8_t reveal = 0;           // 1..5 revealing, 16 revealed, 17 active
    uint8_t selectedEntry = 0;    // the selected row's container index (1-based)
    uint8_t pulse = 0;
};
extern EquipChoiceList g_EquipChoiceList;

struct EquipPageState {
    uint8_t step = 0;
    int32_t result = 0;
    uint8_t oldEntry = 0;
    uint8_t slot = 0;  // armour slot 1..5
    int32_t category = 0, modelId = 0, material = 0;
};
// Weapon, shield, armour and accessory pages.
extern std::array<EquipPageState, 4> g_EquipPages;

struct ModelSwapState {
    uint8_t step = 0;
};
extern ModelSwapState g_ModelSwap;

// The armour kind each armour slot takes (slots 1..5; entry 7 the accessory).
extern std::array<uint8_t, 8> g_ArmorKindBySlot;
// Weapon categories that leave no hand for a shield.
extern const std::array<uint8_t, 5> kShieldExcludingCategories;

MenuWindow* OpenEquipChoiceList(int32_t count, std::span<const MenuListEntry> entries, std::span<const uint32_t> values);
void UpdateEquipChoiceList(int32_t sound);
int32_t PollEquipChoiceList();

int32_t RunArmorPage(int32_t n);
int32_t RunWeaponPage(int32_t n);
int32_t RunShieldPage(int32_t n);
int32_t RunAccessoryPage(int32_t n);

// 1 while busy, 0 when done. Category 0 the shield, else a weapon category (10 none).
int32_t SwapPlayerEquipmentModel(int32_t category, int32_t modelId, int32_t material);
int32_t WeaponCategoryExcludesShield(int32_t category);
bool IsShieldExcludingCategory(int32_t category);
void QueueEquipmentModelLoad(int32_t modelId, int32_t material);

void ResetEquipmentPagesState();

}  // namespace OV::Game
