#pragma once
// The field's marks in the room's tile grids: tiles reserved by an actor and released,
// tiles a mechanism or crate blocks, gimmicks counted on their tiles, and the room
// event bits of the platforms the player rides. Without room AI (no grids) they do
// nothing; a tile off the 32 x 32 grid is fatal (one line on channel "ai").

#include <cstdint>

namespace OV::Game {

struct Gimmick;

void ReserveNavTile(int32_t x, int32_t z);
void ReleaseTileReservation(int32_t x, int32_t z);
void MarkNavTileBlocked(int32_t x, int32_t z);
void AddGimmickOccupancy(const Gimmick* gimmick);
void RemoveGimmickOccupancy(const Gimmick* gimmick);
void AdjustGimmickOccupancy(const Gimmick* gimmick, uint16_t delta);
// Bit n (0..7) of the room's event mask; 31 clears (Set) or sets (Clear) all eight.
void SetRoomAiEventBit(int32_t n);
void ClearRoomAiEventBit(int32_t n);
// The end of an actor's platform contact: an actor on a platform command (11 or 14) with a
// layer in its reserved tile clears that layer's event bit unless its model stands on a
// platform. Nothing without the actor and its AI state; either alone is fatal.
void ReleaseActorContact(int32_t actorId);

}  // namespace OV::Game
