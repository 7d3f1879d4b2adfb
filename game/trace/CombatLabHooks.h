#pragma once
// The hooks through which the field code meets the combat lab (test encounters).
// Outside a lab session each hook does what the game does without one: room
// placements and room scripts stay the room's own, and the field frame is only
// marked active.

#include <cstddef>
#include <cstdint>
#include <string>

namespace OV::Game {

enum class DoorCheckStatus : int32_t { Ready = 0, Retry = 1, FlagUnmet = 2, Invalid = 3 };

struct DoorCheckResult {
    DoorCheckStatus status = DoorCheckStatus::Invalid;
    std::string message;
};

// Room-load hook over the room's enemy table, before it is copied to the game heap.
// In a lab session in the staged room it points the table at the lab's placements.
void ApplyCombatLabPlacements(const uint8_t** table, uint32_t* size);

// Clears the field-frame flag (session changes, room loads, host teardown).
void ClearFieldFrameActive();

// Called at the start of every field frame: marks the field frame active and, in a
// lab session, runs the session's per-frame work.
void CombatLabFieldFrame();

// Whether a field frame has started since the flag was last cleared.
bool FieldFrameActive();

// Whether a lab session runs, and whether its last field frame had the player's
// actor in slot 0 (what lab adjustments and the lab's observations need).
bool CombatLabActive();
bool CombatLabPlayerInField();

// 1: the room's own event scripts are installed; 0: LoadEmptyRoomScripts is used.
int32_t CombatLabKeepsRoomScripts();

// Installs an empty trigger program (no event starts, script flags 32..63 cleared)
// and returns the trigger installer's result.
int32_t LoadEmptyRoomScripts();

// Door tests of a lab session: checks one door of the current room's transition
// table against the room's own flag rules; queueing takes it on the next frame.
DoorCheckResult CheckDoorRequest(uint32_t index);
DoorCheckResult QueueDoorTest(int32_t index);

}  // namespace OV::Game
