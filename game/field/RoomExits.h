#pragma once
// The field's hand-over to an event and its return; the room's transitions (room
// section 3: where the player leaves the room and which variant of the next room it
// shows); the room's doors (section 9) with their sound, mesh motion, linked door and
// tile blocking; and the map links a door records. Channel "field.doors".

#include <array>
#include <cstddef>
#include <cstdint>

namespace OV::Game {

// One transition of section 3, in the form of a room-change destination: zone and
// room, the tile key, the entry word, the entry-variant index and the exit's script
// flag condition.
struct TransitionRecord {
    uint8_t zone;
    uint8_t room;
    uint16_t tileKey;    // bits 0-4 tile x, 5-9 tile z, 10-12 layer
    uint32_t entryWord;  // tile x bits 8-12, facing 13-14, tile z 26-30
    uint8_t entryIndex;  // into the next room's entry-variant table
    uint8_t threshold;   // the flag's value from which the exit leads on
    uint16_t flagWord;   // low 10 bits: the script flag that opens the exit
};
static_assert(sizeof(TransitionRecord) == 12 && offsetof(TransitionRecord, tileKey) == 2 &&
              offsetof(TransitionRecord, entryIndex) == 8);

// One door of section 9.
struct DoorRecord {
    int16_t tileX;
    int16_t tileZ;
    int16_t layer;
    uint16_t side;       // 4-7: reachable from one neighbouring tile
    uint8_t lockKind;    // 0 open, 1 and 3 key, others sealed
    uint8_t meshMotion;  // room-mesh motion of its moving part
    uint8_t enabled;
    uint8_t sealState;   // 2 or 3 sealed until an effect opens it
    int16_t keyId;       // 458-464 also the map link of marker keyId - 458
    int16_t open;        // 1 open, 0 closed
    int16_t linkedDoor;  // -1 none
    uint8_t busy;
    uint8_t openingQueued;  // 8 when an opening is queued
};
static_assert(sizeof(DoorRecord) == 20 && offsetof(DoorRecord, lockKind) == 8 && offsetof(DoorRecord, keyId) == 12 &&
              offsetof(DoorRecord, open) == 14 && offsetof(DoorRecord, linkedDoor) == 16 && offsetof(DoorRecord, busy) == 18);

struct TransitionMatches {
    int32_t count;
    std::array<TransitionRecord*, 64> records;
};

// Map links: 23 entries of two map-scene room coordinate pairs, each marker's first
// entry, and a seen flag per entry.
inline constexpr int32_t kMapLinkCount = 23, kMapMarkerCount = 7;
struct MapLinkTables {
    std::array<std::array<uint8_t, 4>, kMapLinkCount> links;
    std::array<int16_t, kMapMarkerCount + 1> starts;
    std::array<uint8_t, kMapLinkCount> seen;
};
extern MapLinkTables g_MapLinks;


// Transitions and variants.
extern TransitionRecord g_SelectedTransition;
extern int16_t g_CurrentRoomVariant;
extern uint8_t g_RememberedRoomVariant;
void ClearTransitionRecord();
int32_t SelectEntryRoomVariant(const TransitionRecord* request);
int32_t GetEntryRoomVariant(int32_t entry);
int32_t RememberRoomVariant();
void ApplyRoomVariant(int32_t variant);
int32_t SelectTransitionAt(int32_t tileX, int32_t tileZ, int32_t layer);
const TransitionMatches* FindTransitionRecords(int32_t tileX, int32_t tileZ, int32_t layer);
// The tile the player left the room through (room changes from a tile).
struct TileLeftThrough {
    int32_t x, z, layer;
};
extern TileLeftThrough g_TileLeftThrough;
void RecordTileLeftThrough();

// Doors.
DoorRecord* FindDoorAt(int32_t tileX, int32_t tileZ, int32_t layer);
DoorRecord* GetDoorRecords(int32_t* count);
void ToggleDoorTiles(DoorRecord* door);
int32_t RequestDoorMotion(DoorRecord* door);
int32_t StartDoorMotion(DoorRecord* door);
int32_t FinishDoorMotion(DoorRecord* door);

// Map links.
int32_t MarkMapLinkForMarker(int32_t marker);
int32_t GetMapLinkByte(int32_t entry, int32_t byteIndex);
int32_t GetMapLinkFlag(int32_t a, int32_t b, int32_t marker);

void ResetRoomExitsState();

}  // namespace OV::Game
