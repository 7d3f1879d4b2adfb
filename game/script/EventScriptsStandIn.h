#pragma once
// Stand-in for the event-script interpreter until it lands: the script flags (which
// bound their index), a step that runs nothing and room triggers that start no event.

#include <cstdint>

namespace OV::Game {

inline constexpr int32_t kScriptFlagBytes = 1088;

struct EventScriptsStandIn {
    uint8_t flags[kScriptFlagBytes] = {};
    int32_t triggerResult = 0;  // what EvaluateRoomTriggers answers
    int32_t eventRunning = 0;
    int32_t steps = 0, triggerCalls = 0, lastTriggerKind = -1;
    int32_t installResult = 0;  // what InstallRoomTriggers answers (non-zero: an event started)
    int32_t triggerInstalls = 0, triggerReleases = 0, lastInstallNewGame = -1;
};
extern EventScriptsStandIn g_EventScriptsStandIn;

// Indices outside the flag bytes are logged; the read gives 0 and the write is dropped.
uint8_t GetScriptFlag(int32_t index);
void SetScriptFlag(int32_t index, int32_t value);
// Clears the zone-local flags at a zone entry; loadedGame is 1 when a loaded game starts.
void ClearLocalScriptFlags(int32_t loadedGame = 0);
void StepEventScripts();
int32_t EvaluateRoomTriggers(int32_t kind, int32_t argument = 0);
int32_t GetCurrentEventKey();
void ReleasePendingEvent();
// The room file's trigger program and its two event tables, {bytes, size} each.
struct RoomTriggerSources {
    const uint8_t* program;
    uint32_t programBytes;
    const uint8_t* localEvents;
    uint32_t localEventBytes;
    const uint8_t* thirdEvents;
    int16_t thirdEventBytes;
};
// Installs the room's triggers; non-zero when the trigger program itself started an event.
int32_t InstallRoomTriggers(const RoomTriggerSources& sources, int32_t newGame);
void ReleaseRoomTriggers();
void RoomTriggerNoOp();
void ResetEventInterpreter();

void ResetEventScriptsStandInState();

}  // namespace OV::Game
