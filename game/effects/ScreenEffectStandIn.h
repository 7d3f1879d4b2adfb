#pragma once
// Stand-in for the scripted screen effect until it lands: its per-frame step,
// called at the end of the message windows' update, does nothing; the owner token
// is a single byte (0 free, else the holder's id).

#include <cstdint>

namespace OV::Game {

struct ScreenEffectStandIn {
    int32_t updates = 0;
    uint8_t owner = 0;
};
extern ScreenEffectStandIn g_ScreenEffectStandIn;

void UpdateScreenEffect();
// 1 when the token was free (id now holds it), else 0.
int32_t ClaimScreenEffectOwner(int32_t id);
// 1 when id held the token (it is free again), else 0.
int32_t ReleaseScreenEffectOwner(int32_t id);

void ResetScreenEffectStandInState();

}  // namespace OV::Game
