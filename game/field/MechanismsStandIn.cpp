/*
 * Answers the room-mechanism calls from one plain record, g_MechanismsStandIn, and simulates no
 * mechanism. Some calls only bump a counter or keep their last arguments, others hand back the
 * pointers and counts put in the record, and a few do nothing or return a fixed value. The loot
 * queue is a real linked list whose head lives in the record.
 */
#include "game/field/MechanismsStandIn.h"

#include "game/field/Actor.h"

namespace OV::Game {

MechanismsStandIn g_MechanismsStandIn;

void StepMovingPlatforms() { ++g_MechanismsStandIn.platformSteps; }
void ClearLootQueue() { g_MechanismsStandIn.lootHead = nullptr; }
const void* GetLootQueueHead() { return g_MechanismsStandIn.lootHead; }
void ToggleRoomSwitch(RoomContainerRecord*) { ++g_MechanismsStandIn.switchToggles; }
void ClearDelayedActions() { ++g_MechanismsStandIn.delayedClears; }
void MarkTileEventDone(void*) { ++g_MechanismsStandIn.tileEventsDone; }
TileEventRecord* FindTileEvent(int32_t, int32_t, int32_t) { return g_MechanismsStandIn.tileEvent; }
RoomContainerRecord* GetRoomContainerRecords(int32_t* count) {
    if (count != nullptr) *count = g_MechanismsStandIn.containerCount;
    return g_MechanismsStandIn.containers;
}
void SetPlatformStep(int32_t, int32_t) {}
bool MovingPlatformExists(int32_t) { return false; }
int32_t PlatformBounceFrame(int32_t) { return 7; }
// The record must not be null; it is linked in, not copied, so it has to outlive its place in the
// queue.
void PushLootRecord(LootRecord* record) {
    record->next = static_cast<LootRecord*>(const_cast<void*>(g_MechanismsStandIn.lootHead));
    g_MechanismsStandIn.lootHead = record;
}

void StepDelayedActions() {}
void DrawPlatformShadows() {}
void ResetPlatforms() {}
// A count of 6 copies four tops and returns 4, so out needs room for kMaxPlatformTops entries.
int32_t ListActivePlatforms(PlatformTop* out) {
    const int32_t count = g_MechanismsStandIn.platformTopCount;
    for (int32_t i = 0; i < count && i < kMaxPlatformTops; ++i) out[i] = g_MechanismsStandIn.platformTops[i];
    return count < kMaxPlatformTops ? count : kMaxPlatformTops;
}

void SetPlatformHighlight(int32_t) {}
// Notes the request only; the list behind lootHead stays as it was.
void QueueLootRecord(int32_t item, int32_t count, int32_t second, int32_t flags) {
    MechanismsStandIn& m = g_MechanismsStandIn;
    ++m.lootQueued;
    m.lastLoot[0] = item, m.lastLoot[1] = count, m.lastLoot[2] = second, m.lastLoot[3] = flags;
}
void SetPlatformsPaused(int32_t) {}

void ResetMechanismsStandInState() { g_MechanismsStandIn = MechanismsStandIn{}; }

}  // namespace OV::Game
