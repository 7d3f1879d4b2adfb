#pragma once
// The room's tiles under and ahead of the actors: tile triggers, traps, exits and pits
// entered, the tile, door and container ahead probed and opened, and what an effect
// does to the room's tiles (a sealed exit or a locked container opened).

#include "game/base/Actor.h"

#include <cstdint>

namespace OV::Game {

struct DoorRecord;
struct RoomContainerRecord;

// Script flags of the doors' and containers' keys (438 + the key's item id).
inline constexpr int32_t kKeyFlagBase = 438;

// The tile the player was last seen entering, and where it stood then.
struct PlayerTileState {
    uint32_t packed;
    uint32_t moving;
    ObjectPosition position;
    int32_t stored;
};
extern PlayerTileState g_PlayerTile;

// Tile triggers, tile events, exits and pits under the player; 1 when the frame is taken.
int32_t CheckPlayerEnteredTile(int32_t actor, const ObjectPosition& position);
// The same for another actor: 3 a tile event started, 1 or 2 it fell into a pit (1: an
// event starts for it), 0 nothing.
int32_t CheckActorEnteredTile(int32_t actor, const ObjectPosition& position);

// The tile ahead of the actor: 1 when a room trigger examines it.
int32_t ExamineTileAhead(int32_t actor);
DoorRecord* FindDoorAhead(int32_t actor);
RoomContainerRecord* FindContainerAhead(int32_t actor);
// Opens the door (its key used up or its flag set); 1 when it cannot move now.
int32_t TryOpenDoorAhead(DoorRecord* exit);
void TryOpenContainer(RoomContainerRecord* record);
// The interaction of the tile-event or container mode starts (sub-mode 2).
void StartTileInteraction();
// Plays an interaction pose of the actor turned toward the container's tile centre.
void PoseTowardContainer(int32_t actor, const RoomContainerRecord* record, int32_t kind);

// The position's record word: kind in bits 4-8, an exit index in the low 4 bits; its
// world point {x, y, z} shows the banner when nothing opens (may be null).
void UnsealByEffect(uint32_t positionWord, const int16_t* point);

void ResetTileEventsState();

}  // namespace OV::Game
