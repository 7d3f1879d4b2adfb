#pragma once
// Stand-in for the room mechanisms until they land: no platforms, no switches that
// move, an empty loot queue and delayed-action queue.

#include "game/field/ViewContext.h"

#include <cstdint>

namespace OV::Game {

// One tile event of the room (a trap or a save point, kind 16).
struct TileEventRecord {
    int16_t tileX, tileZ, layer, kind;
    uint8_t unused[2];
    uint8_t state;
    uint8_t extra;
};
static_assert(sizeof(TileEventRecord) == 12);
inline constexpr int16_t kSavePointKind = 16;

// The top of an enabled moving platform: x, bobbed height, z and platform index.
struct PlatformTop {
    int16_t x, y, z, index;
};
static_assert(sizeof(PlatformTop) == 8);
inline constexpr int32_t kMaxPlatformTops = 4;

struct MechanismsStandIn {
    const void* lootHead = nullptr;
    TileEventRecord* tileEvent = nullptr;  // the event under any tile
    RoomContainerRecord* containers = nullptr;
    int32_t containerCount = 0;
    PlatformTop platformTops[4] = {};
    int32_t platformTopCount = 0;
    int32_t platformSteps = 0, switchToggles = 0, delayedClears = 0, tileEventsDone = 0;
    int32_t lootQueued = 0, lastLoot[4] = {};  // QueueLootRecord
};
extern MechanismsStandIn g_MechanismsStandIn;

void StepMovingPlatforms();
void ClearLootQueue();
const void* GetLootQueueHead();
void ToggleRoomSwitch(RoomContainerRecord* record);
void ClearDelayedActions();
// Room steps: the delayed switch actions each frame, the platforms' shadows, and the
// platforms placed at room entry.
void StepDelayedActions();
void DrawPlatformShadows();
void ResetPlatforms();
void MarkTileEventDone(void* record);
TileEventRecord* FindTileEvent(int32_t x, int32_t z, int32_t layer);
// The room's container records (none without a room).
RoomContainerRecord* GetRoomContainerRecords(int32_t* count);
// Sets a moving platform's step (-1 stops it) and whether a platform index exists.
void SetPlatformStep(int32_t platform, int32_t step);
bool MovingPlatformExists(int32_t platform);
// The landing-bob frame of a platform (0..7; 7 at rest).
int32_t PlatformBounceFrame(int32_t platform);
// Pushes a loot record on the loot queue (it becomes the head).
struct LootRecord;
void PushLootRecord(LootRecord* record);

// Writes the tops of the enabled platforms (at most four); returns their count.
int32_t ListActivePlatforms(PlatformTop* out);

// Scripts switch the platforms' alternate palette and pause them.
void SetPlatformHighlight(int32_t on);
// A loot record a script gives (its four operands).
void QueueLootRecord(int32_t item, int32_t count, int32_t second, int32_t flags);
void SetPlatformsPaused(int32_t on);

void ResetMechanismsStandInState();

}  // namespace OV::Game
