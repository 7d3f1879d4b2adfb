/*
 * Answers the field's exit and door calls from one shared record, g_DoorsStandIn: its counters
 * tally the event and door calls, its exit pointers feed the lookups, and the event calls switch
 * the in-game mode directly.
 */
#include "game/field/DoorsStandIn.h"

#include "game/field/InGameModes.h"

namespace OV::Game {

DoorsStandIn g_DoorsStandIn;

void BeginEventMode() {
    ++g_DoorsStandIn.eventModes;
    g_InGameMode = kModeEvent;
    g_InGameSubMode = 1;
}
void HandFieldToEvent() { g_InGameSubMode = 2; }
void EndEventStep() {
    ++g_DoorsStandIn.eventEnds;
    g_InGameMode = kModeFreeMovement;
    g_InGameSubMode = 0;
}
ExitRecord* FindExitOnTile(int32_t, int32_t, int32_t) { return g_DoorsStandIn.doorAhead; }
ExitRecord* GetExitsOnTile(int32_t, int32_t, int32_t, int32_t* count) {
    *count = g_DoorsStandIn.exitCount;
    return g_DoorsStandIn.exits;
}
void OpenDoor(ExitRecord* exit) {
    // The call is counted even when the exit is null.
    ++g_DoorsStandIn.doorsOpened;
    if (exit != nullptr) exit->open = 1;
}
ExitRecord* GetRoomExit(int32_t index) {
    // With the default count of 0 every index gives null.
    return index >= 0 && index < g_DoorsStandIn.exitCount ? &g_DoorsStandIn.exits[index] : nullptr;
}
int32_t GetRoomExitCount() { return g_DoorsStandIn.exitCount; }
bool ExitSealCheckPasses(const ExitRecord*) { return true; }

void ResetDoorsStandInState() { g_DoorsStandIn = DoorsStandIn{}; }

}  // namespace OV::Game
