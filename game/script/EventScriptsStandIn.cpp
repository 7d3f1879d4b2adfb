#include "game/script/EventScriptsStandIn.h"

#include "core/Log.h"

#include <algorithm>

namespace OV::Game {

EventScriptsStandIn g_EventScriptsStandIn;

namespace {
bool FlagInRange(int32_t index, const char* what) {
    if (index >= 0 && index < kScriptFlagBytes) return true;
    Core::LogFormat(Core::LogLevel::Error, "event", "script flag {} outside 0..{}: {} refused", index,
                    kScriptFlagBytes - 1, what);
    return false;
}
}  // namespace

uint8_t GetScriptFlag(int32_t index) {
    return FlagInRange(index, "read") ? g_EventScriptsStandIn.flags[index] : 0;
}

void SetScriptFlag(int32_t index, int32_t value) {
    if (FlagInRange(index, "write")) g_EventScriptsStandIn.flags[index] = static_cast<uint8_t>(value);
}

void ClearLocalScriptFlags(int32_t) { std::fill(g_EventScriptsStandIn.flags + 64, g_EventScriptsStandIn.flags + 128, 0); }
void StepEventScripts() { ++g_EventScriptsStandIn.steps; }
int32_t EvaluateRoomTriggers(int32_t kind, int32_t) {
    ++g_EventScriptsStandIn.triggerCalls;
    g_EventScriptsStandIn.lastTriggerKind = kind;
    if (kind == 255) return g_EventScriptsStandIn.eventRunning;
    return g_EventScriptsStandIn.triggerResult;
}
int32_t GetCurrentEventKey() { return g_EventScriptsStandIn.eventRunning; }
void ReleasePendingEvent() {}
int32_t InstallRoomTriggers(const RoomTriggerSources&, int32_t newGame) {
    ++g_EventScriptsStandIn.triggerInstalls;
    g_EventScriptsStandIn.lastInstallNewGame = newGame;
    return g_EventScriptsStandIn.installResult;
}
void ReleaseRoomTriggers() { ++g_EventScriptsStandIn.triggerReleases; }
void RoomTriggerNoOp() {}
void ResetEventInterpreter() {}

void ResetEventScriptsStandInState() { g_EventScriptsStandIn = EventScriptsStandIn{}; }

}  // namespace OV::Game
