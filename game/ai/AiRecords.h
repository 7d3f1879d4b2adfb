#pragma once
// The enemy AI's records: the per-frame header through which all AI code reaches the
// current room (its state and grids are in base/RoomGrids.h, the per-actor AI states in
// base/AiActorState.h), the view of the room's AI section (room section 5) and the AI's globals.
//
// Packed tile word: tile x in bits 0-7, tile z in bits 16-23 (equal tiles compare under
// 0x00ff00ff). World x and z run 0..4095 over 32 tiles of 128 units; heights point
// down (a smaller value is higher ground). Everything here runs on the game fiber.

#include "game/base/AiActorState.h"
#include "game/base/RoomGrids.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace OV::Game {

inline constexpr uint32_t kPackedTileMask = 0x00ff00ff;

// ---------------------------------------------------------------------------------
// Room section 5 as it lies on the disc (little-endian; read through the accessors of
// RoomAi.h, since the section need not be aligned). Direction cells follow at 1,176:
// one byte per tile, row by row (index = z x grid width + x), bit d = a wall toward d.

struct RouteGateEntry {
    uint16_t nearTile;      // x bits 0-4, z bits 5-9
    uint16_t platformTile;  // the tile the platform stands on to serve the gate
};

struct RoomAiSection {
    std::array<uint32_t, 256> routeWords;  // index = from area + 16 x to area
    std::array<std::array<uint16_t, 8>, 4> patrolWaypoints;  // bit 15 present, x bits 0-4, z bits 5-9
    std::array<int16_t, 8> spawnWords;     // also the special points (bit 15 present)
    uint32_t roomAiWord;  // bit 20 room flag, 21-28 engaged cooldown, 29-31 engaged limit
    std::array<RouteGateEntry, 8> routeGates;
    std::array<uint8_t, 32> unread;
    std::array<uint8_t, 4> bounds;  // x max, z max, x min, z min
};
static_assert(sizeof(RoomAiSection) == 1176);
static_assert(offsetof(RoomAiSection, patrolWaypoints) == 1024 && offsetof(RoomAiSection, spawnWords) == 1088 &&
              offsetof(RoomAiSection, roomAiWord) == 1104 && offsetof(RoomAiSection, routeGates) == 1108 &&
              offsetof(RoomAiSection, unread) == 1140 && offsetof(RoomAiSection, bounds) == 1172);
inline constexpr uint32_t kRoomAiSectionHeadBytes = 1176;
inline constexpr uint32_t kRoomAiPatrolOffset = 1024, kRoomAiSpawnOffset = 1088, kRoomAiWordOffset = 1104,
                          kRoomAiGateOffset = 1108, kRoomAiBoundsOffset = 1172;

// ---------------------------------------------------------------------------------
// The per-frame header.

struct RoomAiHeader {
    std::array<AiActorState*, kAiActorCount> actorStates;  // copy of g_AiStateTable
    RoomAiState* room;
    GimmickOccupancyGrid* occupancy;
    NavTileGrid* navigation;
    const uint8_t* directionCells;  // section + 1,176; null without a section
    uint64_t directionCellBytes;    // section length - 1,176
    uint32_t lastCommandIntent;     // 0..17
    // Per plan; cleared together as one u32.
    uint8_t passableTested;  // bit d: direction d tested for passability
    uint8_t passable;        // bit d: direction d passable
    uint8_t blockerTested;   // bit d: direction d probed for a blocker
    uint8_t spareMask;
    uint32_t gridExtent;     // low byte width, next byte height
    std::array<uint8_t, 8> directionOffsets;  // copy of g_AiDirectionOffsets
    std::array<uint8_t, 8> blockerCache;      // per direction: 0 none, else blocker id + 1
    uint32_t spareWord;
    uint8_t* section;        // the room's AI section, null without one
    uint32_t randomAccumulator;
    uint32_t lastWorkReading;  // FrameWorkElapsed at the last budget check that passed
};
static_assert(offsetof(RoomAiHeader, passableTested) + 4 == offsetof(RoomAiHeader, gridExtent));

// ---------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------
// Globals (live for the process; the room teardown clears the pointers).

extern uint32_t g_AiActiveMask;
extern uint32_t g_AiRoundRobinCursor;
extern uint32_t g_AiFrameBudget;        // frame-work ticks (15,734 a second)
extern uint32_t g_AiActionCommitted;
extern uint32_t g_AiRandomAccumulator;  // saved with the game state
extern std::array<uint8_t, 8> g_AiDirectionOffsets;
extern std::array<uint8_t, 4> g_AiHesitationLengths;

extern uint8_t* g_RoomAiSection;
extern uint8_t* g_RoomAiPatrol;      // section + 1,024
extern uint8_t* g_RoomAiSpawnWords;  // section + 1,088
extern uint8_t* g_RoomAiRouteGates;  // section + 1,108
extern RoomAiHeader g_RoomAiHeader;

// Console-program defaults used until module data fills them: a budget that every
// actor fits in and the eight compass steps (0 north, counter-clockwise).
inline constexpr uint32_t kAiDefaultFrameBudget = 0x7fffffff;
// The heights the AI assumes for an actor whose own it does not know (eye offset above
// the feet, body height).
inline constexpr int16_t kAssumedEyeHeight = 64;
inline constexpr uint16_t kAssumedBodyHeight = 128;
inline constexpr std::array<uint8_t, 8> kAiCompassOffsets = {0x30, 0x33, 0x03, 0x13, 0x10, 0x11, 0x01, 0x31};
// Hesitation lengths by kind (1 look around, 2 turn back, 3 wait); byte 0 is unused.
inline constexpr std::array<uint8_t, 4> kAiDefaultHesitationLengths = {0, 60, 20, 20};

// Clears every AI record and global above (what ResetRoomAiBindings clears, plus the
// boot tables back to their defaults).
void ResetAiState();

}  // namespace OV::Game
