#pragma once
// The detail view of one carried item that the inventory screens open: a dispatcher
// by item kind to six handlers (weapon, blade, grip, shield, armour, gem). Each pins
// the chosen row as a title, shows the comparison panel and the item's sub-rows, pages
// through the kind with L1/R1 and closes with Triangle or Cross. The kind icons of
// the inventory screens are drawn here too. The storage screens keep their own
// handlers (StorageDetail).

#include <array>
#include <cstdint>

namespace OV::Game {

struct EquipmentDetailState {
    int32_t kind = -1;
    uint8_t openWord = 0;       // 1 open, 2 closing, 0 closed
    uint8_t triangle = 0;       // closed with Triangle
    uint8_t detailState = 0;    // the menu's detail state
    std::array<uint8_t, 3> displayFlags{1, 1, 1};
    // The running handler.
    int32_t rowWindow = 0, position = 0, counter = 0, state = 0;
    uint8_t cursorOff = 0;  // the menu's cursor is off the list: the panel's cursor left its heading
    int32_t helpField = 9;  // the comparison panel's cursor field (9 its heading)
    uint8_t fieldCursorMode = 0;  // 1: an armour piece other than type 7 (its own field set)
    std::array<char, 8> gemSlotLine{};
};
extern EquipmentDetailState g_EquipmentDetail;

// request: bits 0-3 kind, 4-11 position + 1, 12-19 the chosen row's window; 0 steps.
// 0 while running, -2 closed with Triangle, else the handler's result.
int32_t RunItemDetailSubScreen(uint32_t request);
void DrawItemKindIcons(int32_t window, int32_t mode);
// The x left of which the pop-up title (window 31) carries kind k's icon in the
// inventory list's column (kinds 1, 5 and 6); 0 for a kind that is always drawn lit.
int32_t KindIconTitleThreshold(int32_t kind);
void SetItemDetailFlags(uint8_t value);
void PinItemDetailRow(int32_t window);
void BeginItemDetail(int32_t window, int32_t panelMode);
void EndItemDetail(int32_t sound);
void RememberItemListPosition(int32_t kind, int32_t position);
int32_t CycleItemListPosition(int32_t kind, int32_t position);
void ResetItemDetailSubScreens();

namespace EquipmentDetail {
// arg: bits 0-7 position + 1, 8-15 the row window; 0 steps; nonzero once closed.
int32_t RunWeaponDetail(int32_t arg);
int32_t RunBladeDetail(int32_t arg);
int32_t RunGripDetail(int32_t arg);
int32_t RunShieldDetail(int32_t arg);
int32_t RunArmourDetail(int32_t arg);
int32_t RunGemDetail(int32_t arg);
}  // namespace EquipmentDetail

void ResetEquipmentDetailState();

}  // namespace OV::Game
