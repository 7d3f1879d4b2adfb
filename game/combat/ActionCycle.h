#pragma once
// The action's life cycle in the action mode: the targeted command is committed and
// resolved, its effect starts (or its results apply at once), and the action ends back
// in the field; with the hit and impact sounds the effect plays.

#include <cstdint>

namespace OV::Game {

// Set when the player's action effect starts.
inline constexpr int32_t kPlayerActionStartedFlagA = 183, kPlayerActionStartedFlagB = 185;

// Commits the targeted command: a cancelled command ends the action, or returns 1 when
// it goes back to the command menu (the caller opens it); else the targets are taken
// (kind 0 gathered, 1 under the cursor, 2 all listed) and the action resolves into the
// first ring slot (sub-mode 4).
int32_t BeginAction(int32_t kind);
void StartActionEffect();
void ApplyActionResults();
void EndAction(int32_t flag);
// The hit sound of an action id: 4 up to 140 and for 184-223, 6 for 141-183, 5 from 224.
int32_t ActionHitSound(int32_t actionId);
// Per hit target of the current action: sound 51 for impact kind 3, else the attacker's weapon-class pair.
void PlayActionImpactSounds(int32_t actor);

}  // namespace OV::Game
