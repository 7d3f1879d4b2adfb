#include "game/effects/ScreenEffectStandIn.h"

namespace OV::Game {

ScreenEffectStandIn g_ScreenEffectStandIn;

void UpdateScreenEffect() { ++g_ScreenEffectStandIn.updates; }

void ResetScreenEffectStandInState() { g_ScreenEffectStandIn = ScreenEffectStandIn{}; }

}  // namespace OV::Game
