#pragma once
// Taking items from a container or from loot: the offered items are laid out in a
// staging block of Inventory layout, each offer gets a row, the rows are tested for
// room against the Inventory and the loot screen moves them over. The work area
// belongs to the loot screen, which allocates it and hands it in.

#include "game/combat/Inventory.h"

#include <cstdint>

namespace OV::Game {

struct PickupOfferRow {
    uint8_t kind;
    uint8_t slot;  // 0-based index in the staging block
    uint8_t reserved;
    uint8_t fits;
};

// The loot screen's block (9,088 bytes on the heap).
struct PickupWorkArea {
    Inventory staging;
    Inventory backup;
    std::array<PickupOfferRow, 351> rows;
    uint8_t rowCount;
    uint8_t cursor;    // 0..7
    uint8_t firstRow;  // first visible row; 8 rows are visible
    uint8_t reserved;
};
static_assert(sizeof(PickupWorkArea) == 9088 && offsetof(PickupWorkArea, rows) == 7680);

// A loot record as the loot queue keeps it: the link, the source word and the items.
// Its owner defines it; pickup reads only these two fields through the functions below.
const LootRecord* NextLootRecord(const LootRecord* record);

extern ItemPickupList g_ItemPickupList;
extern PickupWorkArea* g_PickupWork;                   // set by the loot screen while it is open
extern ContainerContents* g_DefaultPickupContents;    // offered when the source is null

// Staging into the work area's staging block; each answers the new slot, 0 when full.
int32_t StageBlade(const BladeEntry& part, uint8_t parent);
int32_t StageGrip(const GripEntry& part, uint16_t parent);
int32_t StageGem(const GemEntry& part, uint16_t parent);
int32_t StageArmor(const ArmorEntry& part);
int32_t StageShield(const ContainerContents::ShieldGroup& shield);
int32_t StageWeapon(const ContainerContents::WeaponGroup& weapon);
int32_t StageItemStack(const ContainerContents::StackGroup& stack);
bool HasStagingRoom(int32_t kind, int32_t n);

void BeginItemPickup(const LootRecord* source);
void OfferContainerContents(ContainerContents& contents);
// Offers the won pieces of one loot record, its state bytes serving as presence bytes.
void OfferLootRecord(LootRecord& record);
void AddPickupOffer(uint8_t* presence, int32_t kind, int32_t slot);
void AppendOfferRow(int32_t kind, int32_t slot);
bool CheckPickupCapacity(uint8_t* presence);
bool IsAvailableInRound(uint32_t presence);
void RefreshPickupFitFlags();
int32_t MatchesPickupFilter(uint32_t filter, const PickupOfferRow& row);
void ResetItemPickupList(const LootRecord* source);
void ClearItemPickupList();
// Nonzero when a further batch is offered: what did not fit comes round again.
int32_t CommitItemPickup();

void ResetItemPickupState();

}  // namespace OV::Game
