/*
 * Keeps the arguments of the latest accepted call and a running count in one shared record, until
 * a reset.
 */
#include "game/field/TextureAnimationStandIn.h"

namespace OV::Game {

TextureAnimationStandIn g_TextureAnimationStandIn;

int32_t SetActorTextureAnimation(int32_t actor, int32_t channel, int32_t sequence, int32_t command) {
    // Refused calls leave the record untouched.
    if (channel > 1) return -1;
    TextureAnimationStandIn& s = g_TextureAnimationStandIn;
    ++s.calls;
    s.lastActor = actor;
    s.lastChannel = channel;
    s.lastSequence = sequence;
    s.lastCommand = command;
    return 0;
}

void ResetTextureAnimationStandInState() { g_TextureAnimationStandIn = TextureAnimationStandIn{}; }

}  // namespace OV::Game
