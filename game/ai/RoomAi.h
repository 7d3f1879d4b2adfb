#pragma once
// The room AI: the per-frame driver and header refresh, the room set-up that builds the
// navigation and occupancy grids from the room data (the field's marks in them are in
// field/TileOccupancy.h), the route availability of the moving platforms, and the room
// teardown.
//
// Consistency checks and bad room data are fatal: one line on channel "ai", then the
// process aborts.

#include "game/ai/AiRecords.h"

#include <cstdint>

namespace OV::Game {

struct Gimmick;

// Logs the message on "ai" and aborts.
[[noreturn]] void FatalAiError(const char* message);
[[noreturn]] void FatalAiErrorf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- Driver and header.
void UpdateRoomAi();
uint32_t RefreshRoomAiHeader();
RoomAiHeader* GetRoomAiHeader();
// The id the round robin takes after previous (mask: low 16 bits of the active mask).
uint32_t NextRoundRobinActor(uint32_t mask, uint32_t previous);
AiActorState* SetAiMoveSpeeds(int32_t actorId, int32_t walk, int32_t run);
uint8_t RefreshAiMoveCapability(AiActorState* state);
void TickAiActorCounters(AiActorState* state);
uint32_t StoreAiRandomAccumulator();

// ---- Set-up, grids and teardown.
void SetUpRoomAi();
int32_t BuildRoomAiState(RoomAiState* record);
void BuildSpecialTerrain();
void CheckRouteAvailability();
void RebuildRoomAi();
uint16_t RearrangeTileWordBits(uint32_t word);
// The tile's height for the occupancy grid (the highest of 17 floor samples, or the
// centre sample over a tile that is mostly no floor).
int32_t ComputeAiTileHeight(int32_t x, int32_t z);
int32_t FindDirectionCell(int32_t x, int32_t z, const uint8_t** out);
const uint8_t* GetDirectionCell(int32_t x, int32_t z);
int32_t IsNeighbourStepBlocked(uint32_t packedTile, int32_t direction);
bool HasNavigationState(int32_t actorId);
void TeardownRoomAi();
void ResetRoomAiBindings();
// The AI leaders after an actor joins the room's chain again.
void RefreshAiLeaders();
// Takes the actor out of the room's chain and the AI (disable 1) or back in; the room's
// actors plan again when the chain changed.
void SetActorEnabled(int32_t slot, int32_t disable);
// The room's base height (the AI's reference height); 0 without room AI.
int32_t GetRoomReferenceHeight();

// ---- The room's AI section (bounded reads; the section need not be aligned).
uint32_t GetRoomAiSectionLength();
uint32_t ReadRouteWord(int32_t index);
void WriteRouteWord(int32_t index, uint32_t word);
uint16_t ReadRouteGateWord(int32_t gate, int32_t which);  // which 0 near tile, 1 platform tile
uint16_t ReadPatrolWaypoint(int32_t row, int32_t index);
uint16_t ReadSpecialPoint(int32_t index);
uint32_t ReadRoomAiWord();

// ---- Small helpers shared by the movement code.
inline int32_t PackedTileX(uint32_t tile) { return static_cast<int32_t>(tile & 0xff); }
inline int32_t PackedTileZ(uint32_t tile) { return static_cast<int32_t>((tile >> 16) & 0xff); }
inline uint32_t PackTile(int32_t x, int32_t z) {
    return (static_cast<uint32_t>(x) & 0xff) | (static_cast<uint32_t>(z) & 0xff) << 16;
}
inline bool SameTile(uint32_t a, uint32_t b) { return ((a ^ b) & kPackedTileMask) == 0; }
// A direction byte's signed steps (each -2..1).
inline int32_t DirectionStepX(uint8_t offsets) { return (static_cast<int32_t>(offsets & 3) ^ 2) - 2; }
inline int32_t DirectionStepZ(uint8_t offsets) { return (static_cast<int32_t>((offsets >> 4) & 3) ^ 2) - 2; }

}  // namespace OV::Game
