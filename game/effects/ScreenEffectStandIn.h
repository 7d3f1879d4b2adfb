#pragma once
// Stand-in for the scripted screen effect until it lands: its per-frame step,
// called at the end of the message windows' update, does nothing.

#include <cstdint>

namespace OV::Game {

struct ScreenEffectStandIn {
    int32_t updates = 0;
};
extern ScreenEffectStandIn g_ScreenEffectStandIn;

void UpdateScreenEffect();

void ResetScreenEffectStandInState();

}  // namespace OV::Game
