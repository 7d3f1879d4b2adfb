#pragma once
// Stand-in for the room mechanisms until they land: no platforms, no switches that
// move, an empty loot queue and delayed-action queue.

#include "game/field/ViewContext.h"

#include <cstdint>

namespace OV::Game {

struct MechanismsStandIn {
    const void* lootHead = nullptr;
    int32_t platformSteps = 0, switchToggles = 0, delayedClears = 0, tileEventsDone = 0;
};
extern MechanismsStandIn g_MechanismsStandIn;

void StepMovingPlatforms();
void ClearLootQueue();
const void* GetLootQueueHead();
void ToggleRoomSwitch(RoomContainerRecord* record);
void ClearDelayedActions();
void MarkTileEventDone(void* record);
// The room's container records (none without a room).
RoomContainerRecord* GetRoomContainerRecords(int32_t* count);

void ResetMechanismsStandInState();

}  // namespace OV::Game
