/*
 * Counts effect and surface calls and keeps the latest arguments of each; the model pointer is
 * ignored, so null is accepted, and a reset returns the last values to -1.
 */
#include "game/field/ActorSoundsStandIn.h"

namespace OV::Game {

ActorSoundsStandIn g_ActorSoundsStandIn;

void PlayActorSfx(ActorModel*, int32_t id, int32_t second) {
    ++g_ActorSoundsStandIn.sfxCalls;
    g_ActorSoundsStandIn.lastSfx = id;
    g_ActorSoundsStandIn.lastSecond = second;
}

void PlayActorSurfaceSound(int32_t kind, ActorModel*, int32_t event) {
    ++g_ActorSoundsStandIn.surfaceCalls;
    g_ActorSoundsStandIn.lastSurfaceKind = kind;
    g_ActorSoundsStandIn.lastSurfaceEvent = event;
}

void ResetActorSoundsStandInState() { g_ActorSoundsStandIn = ActorSoundsStandIn{}; }

}  // namespace OV::Game
