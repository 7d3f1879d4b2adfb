#pragma once
// The item detail screens of the storage lists: Square on a list row shows the
// item's equipment panels, a weapon's parts or a shield's gem slots, pages through
// the category with L1/R1 and walks a help cursor over the panel items. The storage
// module has its own handlers (other menus keep theirs under their own names).

#include <cstdint>
#include <span>

namespace OV::Game {

struct ItemDetailState {
    int32_t category = 0;
    uint8_t panelMode = 0;  // 1 while a detail screen runs, 2 while it closes
    uint8_t closeAll = 0;
    int32_t helpItem = 9, lastShown = -1;
    uint8_t cursorSlot = 0;
    int32_t titleWindow = 0, row = 0, step = 0, counter = 0;
};
extern ItemDetailState g_ItemDetail;

// Opening code: category | (row + 1) << 4 | title window << 12; 0 steps.
// 0 while running, -2 close everything, else 1.
int32_t RunItemDetailScreen(uint32_t code);
// The L1/R1 paging: the new row (the same when nothing pages).
int32_t PageDetailItem(int32_t category, int32_t row);
void ResetDetailHelpCursor();
bool IsDetailHelpItemAvailable(int32_t item);
void StepDetailHelpCursor();
std::span<const uint8_t> ComposeStorageWeaponText(int32_t index);
std::span<const uint8_t> ComposeStorageShieldText(int32_t index);
int32_t GetOrderListEntry(int32_t category, int32_t row);
uint16_t AddDifference(uint16_t a, uint16_t b, uint16_t c);
// Pieces of the handlers kept as routines of their own.
void OpenDetailTitle(int32_t window);
void ShowDetailPanels(int32_t window, int32_t pageMask);
void CloseDetailPanels(int32_t closeAll);
void SetStoragePanelsShown(int32_t value);

namespace StorageDetail {
int32_t RunWeaponDetail(int32_t arg);
int32_t RunBladeDetail(int32_t arg);
int32_t RunGripDetail(int32_t arg);
int32_t RunShieldDetail(int32_t arg);
int32_t RunArmorDetail(int32_t arg);
int32_t RunGemDetail(int32_t arg);
}  // namespace StorageDetail

void ResetItemDetailState();

}  // namespace OV::Game
