#pragma once
// The room's walkable ground: the collision grid (room section 1: a floor height
// per 32 x 32 sub-cell on two layers) and the tile words (room section 2: one
// 32-bit attribute word per 128 x 128 tile), and the height, tile and object
// queries that locomotion, the camera, the AI and scripts ask of them.
//
// World coordinates are 16-bit, heights grow downwards (a smaller y is higher);
// tile = coordinate / 128, sub-cell = coordinate / 32. Every query reads the
// current room's sections and answers "no data" (128, 0x8000, -3000, 0 or null)
// for anything outside them: the sections come from the disc and are bounded on
// every read.

#include "render/gte/GeometryTypes.h"

#include <cstddef>
#include <cstdint>

namespace OV::Game {

struct ObjectPosition;

// Section 1's header; two layers of D u16 tile descriptors and the 16-byte
// height patterns follow it.
struct RoomCollisionGrid {
    int16_t width;        // tiles, > 0
    int16_t height;       // tiles, > 0
    int16_t baseHeight;   // B
    int16_t descriptors;  // D per layer; room set-up stores width x height here
};
static_assert(sizeof(RoomCollisionGrid) == 8 && offsetof(RoomCollisionGrid, descriptors) == 6);

// One tile word, as it lies in the section (not necessarily 4-aligned).
struct RoomTileWord {
    uint8_t bytes[4];
};
static_assert(sizeof(RoomTileWord) == 4 && alignof(RoomTileWord) == 1);
uint32_t ReadTileWord(const RoomTileWord* word);
void WriteTileWord(RoomTileWord* word, uint32_t value);

// Tile word bits.
inline constexpr uint32_t kTileMaterialMask = 0x1F;
inline constexpr uint32_t kTileShapeShift = 10, kTileShapeMask = 0x1C00;
inline constexpr uint32_t kTileShapeBlocked = 5;
inline constexpr uint32_t kTileNoGround = 1u << 17;

inline constexpr uint8_t kGridNoData = 128;
inline constexpr uint16_t kFloorNoData = 0x8000;
inline constexpr int32_t kProbeBlocked = -3000;

// Grid and tile access.
uint8_t SampleCollisionGrid(int32_t subCellX, int32_t subCellZ, int32_t layer);
uint8_t SampleCollisionSection(const uint8_t* section, uint32_t size, int32_t subCellX, int32_t subCellZ,
                               int32_t layer);
RoomTileWord* GetTileWords();
uint32_t GetRoomGridExtent();
uint8_t* GetRoomCameraBoundsSection();
RoomTileWord* GetTileWord(int32_t tileX, int32_t tileZ, int32_t layer);
int32_t SetTileBlocked(int32_t tileX, int32_t tileZ, int32_t layer, int32_t on);
RoomTileWord* GetTileWordAtPosition(const Render::ShortVector& point, int32_t layer);
// The value of the tile word of a tile, 0 when there is none.
uint32_t GetTileWordValue(int32_t tileX, int32_t tileZ, int32_t layer);

// Heights (floor height values: bit 15 the sub-cell flag, bits 0-14 the height).
uint16_t GetFloorHeight(int32_t x, int32_t z);
uint16_t GetSmoothedFloorHeight(int32_t x, int32_t z);
uint16_t GetUpperFloorHeight(int32_t x, int32_t z);
int32_t GetUpperFloorOffset(int32_t x, int32_t z);
uint32_t GetFloorHeightPair(int32_t x, int32_t z);
int32_t GetSupportHeight(int32_t x, int32_t z);
int32_t ProbeTerrainStep(const Render::ShortVector& point, int32_t dx, int32_t dz, int32_t kind);
// The low 15 bits of a floor height value as a signed height.
inline int32_t FloorHeightToY(uint16_t value) { return ((value & 0x7FFF) ^ 0x4000) - 0x4000; }

// Set by the queries; callers read them right after the call.
extern uint32_t g_LastProbedTileWord;
extern int32_t g_LastGimmickSlot;
extern int32_t g_StandingPlatform;

// Objects on tiles.
int32_t FindLowestGimmickOnTile(int32_t tileX, int32_t tileZ);
int32_t FindGimmickTopAbove(int32_t tileX, int32_t tileZ, int32_t y);

struct ActorModel;
// The first actor model from firstSlot (1: the player's) standing on the tile, or
// riding a platform there, no more than 192 above y; null when none.
ActorModel* FindActorAtTile(int32_t tileX, int32_t tileZ, int32_t y, int32_t firstSlot);
// Bit 0 of bits: the model ignores the terrain; bit 1: it ignores other actors.
void SetActorScriptControlFlags(int32_t actor, int32_t bits);
int32_t GetActorScriptControlFlags(int32_t actor);

// Traces and volumes. A hit is {x, y, z, actor slot + 1 or 0 for ground and platforms}.
int32_t IsPointOutsideSolids(const Render::ShortVector* point, const Render::ShortVector* volumes, int32_t count);
Render::ShortVector* TraceSegment(const Render::ShortVector* start, const Render::ShortVector* end,
                                  Render::ShortVector* out, int32_t selfSlot);
[[noreturn]] void FatalSegmentTrace(const char* text);
// The first thing hit along the segment, skipping the actor in selfSlot: actor slot
// + 1 for an actor or crate, 0 for the ground or a moving platform, -1 for nothing; the
// hit point goes to hit (may be null).
int32_t CollectPlatformHits(const Render::ShortVector& from, const Render::ShortVector& to, Render::ShortVector* hit,
                            int32_t selfSlot);
// An empty routine that equipment and stat changes call.
void NoOpEquipmentHook();

// Direction 0..3 of a facing angle; the tile ahead of a position in that direction.
int32_t FacingDirection(int32_t angle);
int32_t GetFacingTile(const ObjectPosition& position, int32_t angle, int32_t tile[2]);

void ResetTerrainState();

}  // namespace OV::Game
