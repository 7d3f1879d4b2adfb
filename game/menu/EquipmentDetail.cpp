#include "game/menu/EquipmentDetail.h"

namespace OV::Game {

EquipmentDetailState g_EquipmentDetail{};

int32_t RunItemDetailSubScreen(uint32_t) { return 1; }
void DrawItemKindIcons(int32_t, int32_t) {}
void SetItemDetailFlags(uint8_t value) { g_EquipmentDetail.displayFlags.fill(value); }
void PinItemDetailRow(int32_t) {}
void BeginItemDetail(int32_t, int32_t) {}
void EndItemDetail(int32_t) {}
void RememberItemListPosition(int32_t, int32_t) {}
int32_t CycleItemListPosition(int32_t, int32_t position) { return position; }
void ResetItemDetailSubScreens() {}

namespace EquipmentDetail {
int32_t RunWeaponDetail(int32_t) { return 1; }
int32_t RunBladeDetail(int32_t) { return 1; }
int32_t RunGripDetail(int32_t) { return 1; }
int32_t RunShieldDetail(int32_t) { return 1; }
int32_t RunArmourDetail(int32_t) { return 1; }
int32_t RunGemDetail(int32_t) { return 1; }
}  // namespace EquipmentDetail

void ResetEquipmentDetailState() { g_EquipmentDetail = {}; }

}  // namespace OV::Game
