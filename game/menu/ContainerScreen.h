#pragma once
// The container screen (direct screen 7, opened on a container): the player confirms,
// picks a save file whose item container is staged, exchanges items between the bag
// and that container (the storage screen, direct screen 14), and the changed container
// is written back into the same file, or the carried items are put back.

#include "game/base/InventoryRecords.h"
#include "game/menu/FieldMenuTexts.h"

#include <array>
#include <cstdint>

namespace OV::Game {

struct StorageBuffer;

// The container menu's five texts (module data; no known place in it): the opening
// question, the two answers, the title, the keep-changes question.
struct ContainerScreenTexts {
    MenuTextSpan question, firstAnswer, secondAnswer, title, keepQuestion;
};
extern ContainerScreenTexts g_ContainerScreenTexts;

struct ContainerScreenState {
    StorageBuffer* buffer = nullptr;  // the work buffer, steps 0..16
    uint8_t savedEmptyBit = 0;        // the container-empty bit on entry (0 or 1)
    // The carried items as they were before the exchange: the storage screen works on
    // the buffer's copy, so a discard puts these back.
    Inventory carried{};
    InventoryOrder carriedOrder{};
};
extern ContainerScreenState g_ContainerScreen;

// Called each frame with its step byte; 1 once finished and everything is released.
int32_t RunContainerScreen(uint8_t* step);

void ResetContainerScreenState();

}  // namespace OV::Game
