#pragma once
// The save screens' resources: one buffer from the bottom of the game heap that first
// stages the page image (uploaded to VRAM) and then holds the card workspace, the icon
// file with the screens' text block, the card slot summaries and the card directory;
// and the save block that a card image keeps (placement, learned actions, player).

#include "game/base/SaveBlock.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace OV::Game::Save {

inline constexpr uint32_t kSaveScreenBufferBytes = 114688;
inline constexpr uint32_t kSaveScreenImageSector = 85144;
inline constexpr uint32_t kSaveIconFileSector = 85200;
inline constexpr uint32_t kSaveIconFileBytes = 8192;
inline constexpr uint32_t kCardImageBytes = 23552;

// Regions of the buffer after the page image has been uploaded.
inline constexpr uint32_t kCardBuildOffset = 0, kCardReadOffset = 23552, kIconFileOffset = 70656,
                          kSaveTextBlockOffset = 74752, kCardSummaryOffset = 78848, kCardDirectoryOffset = 79488;
inline constexpr uint32_t kCardSummaryBytes = 640, kCardDirectoryBytes = 720;
static_assert(kIconFileOffset + 4096 == kSaveTextBlockOffset && kSaveTextBlockOffset + 4096 == kCardSummaryOffset &&
              kCardSummaryOffset + kCardSummaryBytes == kCardDirectoryOffset &&
              kCardDirectoryOffset + kCardDirectoryBytes <= kSaveScreenBufferBytes &&
              kCardReadOffset + kCardImageBytes <= kIconFileOffset);

struct SaveScreenResources {
    uint8_t* buffer;        // the card workspace; null when not held
    uint8_t* iconFile;
    uint8_t* summaries;
    uint8_t* directory;
    int32_t step;           // 0, 1 or 2
    void* loadSlot;         // the file-load slot of the current read
    uint8_t inGame;
    uint8_t loaded;         // 1 once the icon file is in
};

extern SaveScreenResources g_SaveScreenResources;

// The learned actions a card image keeps, one bit per action, action 0 in bit 7 of
// byte 0 (the save block's placement and player are game/field's SaveBlock).
struct SaveBlock {
    std::array<uint8_t, 32> learnedActions;
};
static_assert(sizeof(SaveBlock) == 32);
extern SaveBlock g_SaveBlock;
// The current room's placement record and the 16-bit value kept before it.
extern SaveBlockPlacement g_RoomPlacementRecord;
extern uint16_t g_RoomPlacementWord;

// Start non-zero: 0. Then one call a frame: 0 while loading, 1 when loaded, -1 when the
// game heap has no room for the buffer (logged; the caller leaves as on cancel).
int32_t LoadSaveScreenResources(int32_t start, int32_t inGame);
int32_t LoadSaveScreenResourcesInGame(int32_t start);
int32_t LoadSaveScreenResourcesAtTitle(int32_t start);
void FreeSaveScreenResourcesInGame();
void FreeSaveScreenResourcesAtTitle();
// The held text block of the resources (GameText; offsets are checked by the readers).
const uint8_t* SaveScreenTextBlock();
// Text n of the text block (its first u16 words give each start in u16 units); null
// when no block is held or the start lies outside it.
const uint8_t* SaveScreenText(int32_t n, size_t* bytesLeft = nullptr);

void CollectSaveState();
void MarkGameLoaded();

void ResetSaveScreenResourcesState();

}  // namespace OV::Game::Save
