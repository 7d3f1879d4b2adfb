#pragma once
// The loot screen (direct screen 12): the items found in a chest or left by a fight,
// with take one, take all and leave, the carried bag's fill in its "GADGET BAG" panel,
// and, for an item that does not fit, a look into the bag, taking a weapon or shield
// apart, or regrouping stacks. Nothing reaches the bag until the pickup is committed
// when the screen is left; the sub-screens work on the work area under backups.

#include "game/combat/ItemPickup.h"

#include <array>
#include <cstdint>

namespace OV::Game {

struct LootScreenState {
    // Panels: slide counters 0 arrived .. 10 off-screen, and their directions (1 in).
    uint8_t listSlide = 10, itemSlide = 10;
    uint8_t listIn = 0, itemIn = 0;
    uint8_t listActive = 0;
    uint8_t cursorIndicator = 0;  // cursor + 1 while active, 128 otherwise, 0 when idle
    uint8_t previousTop = 0;
    std::array<uint8_t, 8> fades{};
    uint8_t listStep = 0;
    uint8_t compactDelay = 0;
    int32_t takenCount = 0;
    uint8_t fromChest = 0;
    int32_t result = 0;
    // Sub-screens.
    uint8_t subStep = 0;
    uint8_t promptCursor = 0;
    uint8_t promptKind = 0;   // the no-room choice: 1 dismantle, 2 regroup, 0 bag view only
    uint8_t promptRows = 2;
    int32_t subEntry = 0;     // the found entry a sub-screen works on
    uint8_t subKind = 0;      // 1 bag view, 2 dismantle, 3 regroup
    uint8_t handSlot = 0;
    uint8_t viewHidHud = 0;
    int32_t viewHeading = 10;
    // Backups of the found list (its rows and count) while a sub-screen runs.
    std::array<PickupOfferRow, 176> backupRows{};
    int32_t backupCount = 0;
};
extern LootScreenState g_LootScreen;

inline constexpr int32_t kFoundListCapacity = 176;

int32_t RunLootScreen(uint8_t* step);
// Queues a script's loot record of items A and B (id 0: none) and opens the loot screen
// when the queue holds any.
void QueueLootRecord(int32_t itemA, int32_t countA, int32_t itemB, int32_t countB);
void DrawGadgetBagPanel(int32_t offset);
void DrawLootItemRows(int32_t offset);
void ShowLootItemHelp(int32_t entry);
// An entry starts it (its index + 1), 0 steps: 0 choosing, -1 cancelled, 1 bag view,
// 2 dismantle, 3 regroup.
int32_t RunLootNoRoomChoice(int32_t entry);
int32_t RunLootInventoryView(int32_t start);
int32_t RunLootDismantlePreview(int32_t start);
int32_t RunLootStackMerge(int32_t start);
int32_t RunLootFinishPrompt(int32_t start);
// Entries of category `kind` the found entry would add to the bag.
int32_t CountPickupEntryNeeds(int32_t kind, int32_t entry);

void ResetLootScreenState();

}  // namespace OV::Game
