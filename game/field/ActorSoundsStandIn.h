#pragma once
// Stand-in for the actor sounds of the walking code until they land: each call is
// recorded and plays nothing.

#include <cstdint>

namespace OV::Game {

struct ActorModel;

struct ActorSoundsStandIn {
    int32_t sfxCalls = 0, lastSfx = -1, lastSecond = -1;
    int32_t surfaceCalls = 0, lastSurfaceKind = -1, lastSurfaceEvent = -1;
};
extern ActorSoundsStandIn g_ActorSoundsStandIn;

// Plays effect id (and a second id when non-zero) at the actor's pan and volume.
void PlayActorSfx(ActorModel* model, int32_t id, int32_t second);
// The footstep of the surface under the actor for an animation event.
void PlayActorSurfaceSound(int32_t kind, ActorModel* model, int32_t event);

void ResetActorSoundsStandInState();

}  // namespace OV::Game
