#pragma once
// The room's tile grids and the state that holds them: one navigation cell and one
// occupancy word per tile of the 32 x 32 room, inside the room's AI state (4,184 bytes
// from the bottom of the game heap at room entry). The room AI builds them at room
// entry and plans on them; the field marks blocked tiles, reservations, gimmicks on
// their tiles and the platform event bits in them.

#include <array>
#include <cstddef>
#include <cstdint>

namespace OV::Game {

struct Actor;
struct AiActorState;

inline constexpr int kAiGridSize = 32;

// Navigation cell bits (one u16 per tile).
inline constexpr uint16_t kNavAreaMask = 0x000f;       // bits 0-3: the navigation area
inline constexpr uint16_t kNavClassMask = 0x001f;      // bits 0-4: tile word bits 23-27
inline constexpr uint16_t kNavScriptedOnly = 0x0010;   // bit 4: only scripted navigation enters
inline constexpr uint16_t kNavGap = 0x0020;            // bit 5: tile word bit 17
inline constexpr uint16_t kNavClosed = 0x0040;         // bit 6: tile word bit 28
inline constexpr uint16_t kNavReserved = 0x0080;       // bit 7: reserved by an actor
inline constexpr uint16_t kNavTileEvent0 = 0x0100;     // bits 8-9: tile events
inline constexpr uint16_t kNavBlocked = 0x0400;        // bit 10: blocked by a mechanism or crate
inline constexpr uint16_t kNavWallGround = 0x0800;     // bit 11: tile word bit 31
inline constexpr uint16_t kNavWallAir = 0x1000;        // bit 12: tile word bit 30
inline constexpr uint16_t kNavRelationBit = 0x2000;    // bit 13: tile word bit 29
inline constexpr uint16_t kNavNoTile = 0x8000;         // bit 15: no tile word (whole cell 0x8000)

struct NavTileGrid {
    std::array<std::array<uint16_t, kAiGridSize>, kAiGridSize> cells;  // [z][x]
};
static_assert(sizeof(NavTileGrid) == 2048);

// Occupancy / height word: bits 0-9 height / 64, bits 10-12 (10-15) gimmicks on the
// tile (each adds 1,024), bit 13 the special-terrain fill mark.
inline constexpr uint16_t kOccupancyHeightMask = 0x03ff;
inline constexpr uint16_t kOccupancyGimmickUnit = 0x0400;
inline constexpr uint16_t kOccupancyGimmickMask = 0x1c00;
inline constexpr uint16_t kOccupancyFilled = 0x2000;

struct GimmickOccupancyGrid {
    std::array<std::array<uint16_t, kAiGridSize>, kAiGridSize> cells;  // [z][x]
};
static_assert(sizeof(GimmickOccupancyGrid) == 2048);

// The room's AI state.
struct RoomAiState {
    std::array<uint8_t, 4> bounds;  // AI area: x max, z max, x min, z min
    uint32_t gridExtent;            // width | height << 8
    uint8_t engagedCooldown;        // engaged-action cooldown, default 150
    uint8_t roomFlag;
    uint8_t engagedLimit;           // 0..7
    uint8_t eventMask;              // room AI event bits (bits 2..5 lock the platforms' gates)
    uint16_t engagedMask;           // bit n = actor n engaged
    uint8_t engagedCount;
    uint8_t spare15;
    uint16_t aiClock;               // frame counter, up to 0xfffe
    uint16_t spare18;
    int32_t baseHeight;             // -64 x the room's environment level; the flyers' ceiling
    uint32_t decisionCounter;       // cleared each frame
    uint32_t spare28;
    AiActorState* engagementHead;
    AiActorState* engagementCursor;
    std::array<Actor*, 4> specialActors;
    std::array<uint8_t, 8> spare80;
    NavTileGrid navigation;
    GimmickOccupancyGrid occupancy;
};
static_assert(sizeof(RoomAiState) == 4184);
static_assert(offsetof(RoomAiState, gridExtent) == 4 && offsetof(RoomAiState, engagedCooldown) == 8 &&
              offsetof(RoomAiState, navigation) == 88 && offsetof(RoomAiState, occupancy) == 2136);
inline constexpr uint32_t kRoomAiStateBytes = sizeof(RoomAiState);

// The current room's state and its two grids (null without room AI; the room AI's
// set-up and teardown set them).
extern RoomAiState* g_RoomAiState;
extern NavTileGrid* g_NavTileGrid;
extern GimmickOccupancyGrid* g_GimmickOccupancyGrid;

}  // namespace OV::Game
