#pragma once
// The item storage screen (direct screen 14): the top menu that picks a side, and
// the list screen that browses one side's block by category, marks entries to move,
// offers an action list per entry (move, go to the holder, discard, sort) and on
// leaving moves everything marked into the other side. The container screen owns the
// storage buffer and reads the follow-up code this screen leaves.

#include <array>
#include <cstdint>

namespace OV::Game {

struct StorageScreenState {
    uint8_t side = 0;  // 1 browsing the container, 2 the bag
    int32_t result = 0;
    int32_t delay = 0;
    uint8_t topCursor = 0, topStep = 0, topBlink = 0;
    // The list screen.
    uint8_t listStep = 0;
    uint8_t view = 1;  // 0 the selection, 1..7 the categories
    std::array<uint8_t, 8> rememberedCursor{}, rememberedTop{};
    uint8_t firstBuild = 1;
    int32_t rowCount = 0;
    std::array<uint16_t, 256> rowEntries{};  // 0-based entries (the selection: reference words)
    int32_t marked = -1;
    int32_t actionEntry = 0;
    std::array<uint8_t, 5> actionCodes{};
    int32_t actionCount = 0;
    // The sort menu and the discard dialog.
    int32_t sortCategory = 0;
    uint32_t discardCode = 0;
    uint8_t discardStep = 0;
    int32_t amount = 0, amountStep = 1;
};
extern StorageScreenState g_StorageScreen;

inline constexpr uint8_t kStorageViews = 8;

int32_t RunItemStorageScreen(uint8_t* step);
int32_t RunStorageTopMenu(int32_t reset);
int32_t RunInventoryListScreen(int32_t open);
int32_t RunDiscardDialog(uint32_t code);
int32_t RunSortMenu(int32_t open);
void DrawStorageCounts();
// The button icons bar, slid in by slide 0..4; mode 1 while the list takes input.
void DrawStorageButtonHints(int32_t slide, int32_t mode);
// The list's side heading and the destination's counts with the selection.
void DrawStorageListPanel();
void DrawCountOfCapacity(int32_t capacity, int32_t x, int32_t y, int32_t count, int32_t selected);
void PrepareBagBlock();
void StoreBagBlock();
void ResetItemStorageScreen();
void ResetStorageMenuState();

}  // namespace OV::Game
