#pragma once
// The hooks through which the field code meets the combat lab (test encounters).
// No lab can be active in this build, so each hook does what the game does without
// one: room placements and room scripts stay the room's own, and the field frame is
// only marked active.

#include <cstddef>
#include <cstdint>

namespace OV::Game {

// Room-load hook over the room's placement bytes; leaves them as they are.
void ApplyCombatLabPlacements(uint8_t* placements, size_t size);

// Clears the field-frame flag (session changes, room loads, host teardown).
void ClearFieldFrameActive();

// Called at the start of every field frame: marks the field frame active.
void CombatLabFieldFrame();

// Whether a field frame has started since the flag was last cleared.
bool FieldFrameActive();

// 1: the room's own event scripts are installed.
int32_t CombatLabKeepsRoomScripts();

// The room-trigger result used when a lab encounter replaces the room's scripts:
// no event starts.
int32_t LoadEmptyRoomScripts();

}  // namespace OV::Game
