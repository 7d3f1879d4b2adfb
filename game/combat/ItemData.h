#pragma once
// The item data block the item texts come from (names, text table, item records),
// read from the disc into the game heap while a menu or the loot screen needs it,
// and the rank scales of the item summaries.

#include <cstdint>

namespace OV::Game {

inline constexpr uint32_t kItemDataBytes = 0xB000;
inline constexpr uint32_t kItemDataSector = 85321;
inline constexpr uint32_t kItemDataTextOffset = 12288;
inline constexpr uint32_t kItemDataRecordsOffset = 40960;

extern uint8_t* g_ItemData;  // null while nothing is loaded
extern int16_t g_ItemRankThresholds[11];
extern int16_t g_ItemRankScale[3];

// start 1: allocate and queue the read (answers 0); start 0: poll, 1 when nothing is
// pending or the read is done.
int32_t LoadItemData(int32_t start);
// 1 when released (or nothing was loaded), 0 while the read is still pending.
int32_t ReleaseItemData();
void InitItemRankThresholds();

void ResetItemDataState();

}  // namespace OV::Game
