#pragma once
// Stand-in for the actor models' texture animations until they land: the calls are
// recorded, nothing animates.

#include <cstdint>

namespace OV::Game {

struct TextureAnimationStandIn {
    int32_t calls = 0;
    int32_t lastActor = -1, lastChannel = -1, lastSequence = -1, lastCommand = -1;
};
extern TextureAnimationStandIn g_TextureAnimationStandIn;

// (actor, channel, sequence, command: 1 play, 2 pause toggle, 0 stop); -1 for a channel above 1.
int32_t SetActorTextureAnimation(int32_t actor, int32_t channel, int32_t sequence, int32_t command);

void ResetTextureAnimationStandInState();

}  // namespace OV::Game
