/*
 * Reads the item data block from the disc into the game heap in the background and fills the rank
 * scales. A caller starts the read, then polls until the answer is 1; the bytes behind g_ItemData
 * are complete from then on. Loading and releasing share the block pointer and the slot of the
 * pending read.
 */
#include "game/combat/ItemData.h"

#include "core/CrashHandler.h"
#include "core/Log.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"

#include <algorithm>
#include <cstdlib>

namespace OV::Game {

uint8_t* g_ItemData = nullptr;
int16_t g_ItemRankThresholds[11] = {};
int16_t g_ItemRankScale[3] = {};

namespace {
FileLoadSlot* g_ItemDataSlot = nullptr;  // the read in progress
}  // namespace

int32_t LoadItemData(int32_t start) {
    if (start != 0) {
        // A second start while a read is pending keeps the pending one.
        if (g_ItemDataSlot != nullptr) return 0;
        if (g_ItemData == nullptr) {
            g_ItemData = static_cast<uint8_t*>(GameHeapAllocTop(kItemDataBytes));
            if (g_ItemData == nullptr) {
                Core::FatalStop("heap", "item data: the game heap is full");
            }
        }
        g_ItemDataSlot = ClaimFileLoadSlot(FileLoadRequest{kItemDataSector, kItemDataBytes});
        QueueFileLoad(g_ItemDataSlot, g_ItemData);
        return 0;
    }
    // With no read pending this answers 1 even if nothing was loaded, so a 1 alone does not prove
    // that g_ItemData is set.
    if (g_ItemDataSlot == nullptr) return 1;
    if (g_ItemDataSlot->state != kFileLoadDone) return 0;
    ReleaseFileLoadSlot(g_ItemDataSlot);
    g_ItemDataSlot = nullptr;
    return 1;
}

int32_t ReleaseItemData() {
    if (g_ItemData == nullptr) return 1;
    if (g_ItemDataSlot != nullptr) {
        // The pending read still writes into the block, so it is not freed before the read is
        // done; the caller repeats the call while it gets 0.
        if (g_ItemDataSlot->state != kFileLoadDone) return 0;
        ReleaseFileLoadSlot(g_ItemDataSlot);
        g_ItemDataSlot = nullptr;
    }
    GameHeapFreeTop(g_ItemData);
    g_ItemData = nullptr;
    return 1;
}

void InitItemRankThresholds() {
    // Each scale ends in the largest int16_t, so no value lies above its last entry.
    static constexpr int16_t kThresholds[11] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 32767};
    static constexpr int16_t kScale[3] = {50, 95, 32767};
    g_ItemData = nullptr;
    std::copy(std::begin(kThresholds), std::end(kThresholds), g_ItemRankThresholds);
    std::copy(std::begin(kScale), std::end(kScale), g_ItemRankScale);
}

void ResetItemDataState() {
    g_ItemData = nullptr;
    g_ItemDataSlot = nullptr;
    std::fill(std::begin(g_ItemRankThresholds), std::end(g_ItemRankThresholds), int16_t{0});
    std::fill(std::begin(g_ItemRankScale), std::end(g_ItemRankScale), int16_t{0});
}

}  // namespace OV::Game
