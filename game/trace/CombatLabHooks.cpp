#include "game/trace/CombatLabHooks.h"

namespace OV::Game {
namespace {

// Written and read on the game fiber only.
bool g_FieldFrameActive = false;

}  // namespace

void ApplyCombatLabPlacements(const uint8_t**, uint32_t*) {}

void ClearFieldFrameActive() { g_FieldFrameActive = false; }

void CombatLabFieldFrame() { g_FieldFrameActive = true; }

bool FieldFrameActive() { return g_FieldFrameActive; }

int32_t CombatLabKeepsRoomScripts() { return 1; }

int32_t LoadEmptyRoomScripts() { return 0; }

DoorCheckResult CheckDoorRequest(uint32_t) { return {DoorCheckStatus::Invalid, "original-room session required"}; }

DoorCheckResult QueueDoorTest(int32_t index) { return CheckDoorRequest(static_cast<uint32_t>(index)); }

}  // namespace OV::Game
