#pragma once
// The room's mechanisms: moving platforms (room section 17), tile events such as traps
// and save points (section 8), container records that also serve as switches and
// levers (section 18), a small queue of delayed actions, and the loot queue.
// Channel "field.platform".

#include "game/base/ViewContext.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace OV::Game {

// One moving platform of section 17; platform i is collision layer i + 2.
struct MovingPlatform {
    uint32_t control;  // bits 0-7 room object, 9 disabled, 12-13 highlight objects, 14-15 resting position,
                       // 26 direction, 27-28 target position, 29-31 running move
    uint32_t motion;   // bit 0 waiting, 1-7 height step, 8-9 position asked for, 16-31 frame counter
    struct Position {
        int32_t x, y, z;  // world units x 4096
        uint16_t wait;    // frames
        uint16_t unused;
    };
    std::array<Position, 4> positions;
    struct Move {
        int32_t vx, vy, vz;  // per frame, x 4096
        uint32_t frames;
    };
    std::array<Move, 4> moves;
    uint32_t tileWord;
    std::array<uint32_t, 7> roomWords;
    int32_t x, y, z;  // current, x 4096
    uint8_t byte180;
    uint8_t flags;  // bit 6 arrived at the target
    uint16_t unused182;
};
static_assert(sizeof(MovingPlatform) == 184 && offsetof(MovingPlatform, positions) == 8 &&
              offsetof(MovingPlatform, moves) == 72 && offsetof(MovingPlatform, tileWord) == 136 &&
              offsetof(MovingPlatform, x) == 168 && offsetof(MovingPlatform, flags) == 181);
inline constexpr int32_t kMaxPlatforms = 4;
inline constexpr uint32_t kPlatformSectionBytes = kMaxPlatforms * sizeof(MovingPlatform);  // 736

// One tile event of the room (a trap, or a save point: kind 16).
struct TileEventRecord {
    int16_t tileX, tileZ, layer, kind;
    uint8_t unused[2];
    uint8_t state;  // 1 triggered
    uint8_t extra;
};
static_assert(sizeof(TileEventRecord) == 12 && offsetof(TileEventRecord, state) == 10);
inline constexpr int16_t kSavePointKind = 16;

// The top of an enabled moving platform: x, bobbed height, z and platform index.
struct PlatformTop {
    int16_t x, y, z, index;
};
static_assert(sizeof(PlatformTop) == 8);
inline constexpr int32_t kMaxPlatformTops = kMaxPlatforms;

// Delayed actions.
inline constexpr int32_t kDelayedFinishDoor = 1, kDelayedSwitch = 2, kDelayedStartDoor = 3;
inline constexpr int32_t kDelayedActionSlots = 8;
struct DelayedAction {
    int32_t kind;  // 0 free
    void* record;
};
struct DelayedActionQueue {
    std::array<DelayedAction, kDelayedActionSlots> entries;
    int32_t used;
};
extern DelayedActionQueue g_DelayedActions;

struct PlatformGlobals {
    int32_t paused;
    int32_t highlight;
    int32_t highlightTimer;
    std::array<uint8_t, kMaxPlatforms> bob;  // 0..7, 7 at rest
};
extern PlatformGlobals g_Platforms;

// Platforms.
MovingPlatform* GetMovingPlatforms(int32_t* count);
void StepMovingPlatforms();
void ResetPlatforms();
void PlacePlatform(int32_t index, int32_t position);
int32_t SetPlatformStep(int32_t index, int32_t step);
void ClearPlatformStep(int32_t index);
void SetPlatformEnabled(int32_t index, int32_t on);
const MovingPlatform::Position* GetPlatformPosition(int32_t index);
int32_t GetPlatformLink(int32_t index);
bool MovingPlatformExists(int32_t index);
int32_t PlatformBounceFrame(int32_t index);
int32_t ListActivePlatforms(PlatformTop* out);
void SetPlatformsPaused(int32_t flag);
void ShowPlatformHighlight();
void SetPlatformHighlight(int32_t frames);
void DrawPlatformShadows();

// Switches and delayed actions.
void ToggleRoomSwitch(RoomContainerRecord* record);
// 1 queued, 0 when the queue is full.
int32_t QueueDelayedAction(int32_t kind, void* record);
void StepDelayedActions();
void ClearDelayedActions();
void ToggleSwitchNow(RoomContainerRecord* record);
void RefreshSwitchTiles();
// The container's opened flag: script flag 960 + its number, or -1 (logged) when the
// room data names a flag outside the flags; such a container reads closed.
inline constexpr int32_t kContainerOpenedFlagBase = 960;
int32_t ContainerOpenedFlag(const RoomContainerRecord& record);
bool IsContainerOpened(const RoomContainerRecord& record);
RoomContainerRecord* FindContainerAt(int32_t x, int32_t z, int32_t layer);
RoomContainerRecord* GetRoomContainerRecords(int32_t* count);
void RestoreContainerRecords(const uint8_t* source, size_t bytes);

// Tile events.
TileEventRecord* FindTileEvent(int32_t x, int32_t z, int32_t layer);
// The tile event under a world point {x, y, z} is triggered and its navigation tile blocked.
void ActivateTileEventAt(const int16_t* point);
void SetTileEventState(TileEventRecord* record, int32_t state);
void MarkTileEventDone(void* record);
TileEventRecord* GetTileEventRecords(int32_t* count);
int32_t GetSavePointStateAtPlayer();
// The two event-disable flags: tile events below kind 16 are ignored while either is set.
extern std::array<uint8_t, 2> g_TileEventsDisabled;

// Loot.
struct LootRecord;
void PushLootRecord(LootRecord* record);
const void* GetLootQueueHead();
void ClearLootQueue();

void ResetMechanismsState();

}  // namespace OV::Game
