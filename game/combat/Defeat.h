#pragma once
// An actor's defeat: out of HP it leaves play, once counted it is tallied and leaves its
// loot; the acting actor's own result when its effect reaches it.

#include <cstdint>

namespace OV::Game {

// An actor's state byte while it waits on a combat action; the placement byte of an
// actor an event script spawned; the defeated byte once counted (the combat code tests its
// bit 7, everything else any non-zero value).
inline constexpr uint8_t kActorStateAwaitingAction = 8;
inline constexpr uint8_t kScriptActorPlacement = 128;
inline constexpr uint8_t kActorDefeatedBit = 0x80;

// An actor out of HP leaves play: its tile reservation is refreshed and, unless it is
// kept after defeat, it is paused and taken out of the AI. 1 for the player or an actor
// not defeated before (a new defeat), 0 for one with HP left, an empty slot or a repeat.
int32_t HandleZeroHpActor(int32_t actor);
// Marks the actor defeated once, tallies it and leaves its loot (script-spawned actors
// are not counted). The pose arguments are kept for the callers' shape.
void DefeatActor(int32_t skipPose, int32_t actor, int32_t playPose);
// The acting actor's own result when the effect reaches it (slot, or a position and
// its world point).
void ApplyActorResultOnEffectHit(int32_t slot, const int16_t* point);
// Actors held waiting on a combat action go back to idle.
void ReleaseHeldActorStates();

}  // namespace OV::Game
