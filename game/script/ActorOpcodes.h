#pragma once
// Actor opcodes: scripts spawn, release, show, move, turn, animate, light and equip
// the room's actors, read their positions into script flags and wait for them. The
// actor services do the work; the handlers decode operands, resolve actor references
// (only actor slots reach the services) and mark every actor they move or turn, so
// that its motion is reset when the event ends.

#include "content/ModuleData.h"
#include "game/script/EventScript.h"

#include <cstdint>
#include <span>

namespace OV::Game {

// Animation bank bases (by bank byte / 64) and stance words (battle-module tables).
extern uint8_t g_AnimationBankBases[4];
inline constexpr int32_t kStanceTableEntries = 121;
extern uint32_t g_StanceTable[kStanceTableEntries];

// For every occupied actor slot 1..16: display bit 0 set (on) or cleared; then all
// enemies paused or resumed.
void SetActorsHidden(int32_t on);

std::span<const EventOpcodeRow> ActorOpcodeRows();
// The console address of every handler and helper of the family.
std::span<const Content::ConsoleAddressRecord> ActorOpcodeAddressRows();

void ResetActorOpcodesState();

}  // namespace OV::Game
