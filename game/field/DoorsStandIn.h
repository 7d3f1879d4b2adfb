#pragma once
// Stand-in for room exits and doors until they land: a room without exits or doors;
// event mode starts and ends at once.

#include <cstdint>

namespace OV::Game {

// The door fields the field's interaction reads.
struct ExitRecord {
    uint16_t word;     // low 10 bits: the script flag that opens the exit
    uint8_t threshold; // the flag's value from which the exit leads on
    uint8_t zoneChange;
    uint8_t zone, room;
    uint8_t lockKind;  // 0 open, 1 and 3 key, others sealed
    uint8_t state;     // 2 or 3 sealed
    uint16_t keyId;
    uint8_t busy;
    uint8_t open;
};

struct DoorsStandIn {
    ExitRecord* doorAhead = nullptr;
    ExitRecord* exits = nullptr;
    int32_t exitCount = 0;
    int32_t eventModes = 0, doorsOpened = 0, eventEnds = 0;
};
extern DoorsStandIn g_DoorsStandIn;

void BeginEventMode();
void HandFieldToEvent();
void EndEventStep();
ExitRecord* FindExitOnTile(int32_t x, int32_t z, int32_t layer);
// The room exits on a tile, first to last (none without a room).
ExitRecord* GetExitsOnTile(int32_t x, int32_t z, int32_t layer, int32_t* count);
void OpenDoor(ExitRecord* exit);
// The exits of the room (index = the low 4 bits of a sealed position's word).
ExitRecord* GetRoomExit(int32_t index);
int32_t GetRoomExitCount();
bool ExitSealCheckPasses(const ExitRecord* exit);

void ResetDoorsStandInState();

}  // namespace OV::Game
